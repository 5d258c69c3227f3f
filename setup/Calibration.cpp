/*
 * Calibrates a POD's pour times against amounts measured by hand. CalibrationRows fills the
 * measuring grid from the selected POD's buttons. CalibrationFactorsFor turns the typed amounts
 * into a factor and a skip flag per button. RunCalibration then asks the host, opens the link, and
 * either reads the current times or derives them into the live copy. ComputeNewPourTimes turns
 * those times into new ones in the setup copy, which are written to the POD before
 * TakeCalibrationBases records the bases. The live times must be current before the computation,
 * and the skip map it widens is the one the write and the bases use.
 */
#include "setup/Calibration.h"

#include "link/CommRequest.h"
#include "link/OnlineData.h"
#include "platform/Cp1252.h"
#include "setup/DispenserButtons.h"
#include "store/VolumeConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Zero for a node that is not working; otherwise the smaller of the declared count and the stored
// records, kept within 0..kMaxOutputs, so that every per-button index stays in bounds. For
// example, a count of 12 with 10 records gives 10.
int ButtonCount(const CustomerTables& tables, int pod)
{
    if (!SystemModel::IsWorkingNode(pod))
        return 0;
    return std::clamp(std::min(tables.buttonCount[pod], int(tables.buttons[pod].size())), 0, kMaxOutputs);
}

// Ids outside 1..pourStyleMaxId are refused without a lookup, so the 0 of a cleared button and the
// -1 of a cocktail never count as a pour style.
const PourStyleRecord* ValidPourStyle(const CustomerTables& tables, int32_t id)
{
    return id >= 1 && id <= tables.pourStyleMaxId ? FindById(tables.pourStyleById, id) : nullptr;
}

// Only a cocktail button (pour style -1) whose recipe id lies in 1..recipeMaxId of the POD can
// have a recipe.
const RecipeRecord* ValidRecipe(const CustomerTables& tables, int pod, const ButtonRecord& button)
{
    if (button.pourStyle != -1 || button.recipe < 1 || button.recipe > tables.recipeMaxId[pod])
        return nullptr;
    return FindById(tables.recipeById[pod], button.recipe);
}

// Ratio of pour size k to pour size 1 of a pour style, as float32.
float SizeRatio(const PourStyleRecord& style, int k)
{
    // Size 1 is always 1, even when its amount is 0. A non-positive or NaN amount gives 0. For
    // example, amounts {30, 45, 60} give 1.5 for k = 1 and 2.0 for k = 2.
    if (k == 0)
        return 1.0f;
    if (!(style.amounts[k] > 0) || !(style.amounts[0] > 0))
        return 0.0f;
    return float(double(style.amounts[k]) / double(style.amounts[0]));
}

// Truncation toward zero of a product worked out in extended precision, kept inside int32 so
// that a corrupt amount cannot overflow; the range check after it refuses such a time.
int32_t Trunc(long double value)
{
    const long double t = std::trunc(value);
    // A NaN fails both comparisons and comes out as the int32 maximum, which any range check then
    // refuses. For example, 1.9 gives 1 and -1.9 gives -1.
    if (!(t < (long double)std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (!(t > (long double)std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

QString AmountText(float millilitres, bool useOunces, uint8_t measurementSystem)
{
    // The stored amount is in millilitres and is converted only when ounces are shown; both units
    // show two decimals.
    const double v = useOunces ? MillilitresToOunces(millilitres, measurementSystem) : double(millilitres);
    return QString::number(v, 'f', 2);
}

} // namespace

std::vector<CalibrationRow> CalibrationRows(const SystemModel& model, const CustomerTables& tables, int pourSize,
                                            bool useOunces)
{
    std::vector<CalibrationRow> rows;
    const int pod = model.selectedPod, pop = model.selectedPop;
    // An unselected POD or POP, or a pour size outside 0..kPourSizes-1, gives no rows.
    if (!SystemModel::IsWorkingNode(pod) || !SystemModel::IsWorkingNode(pop) || pourSize < 0 || pourSize >= kPourSizes)
        return rows;
    const int count = ButtonCount(tables, pod);
    for (int b = 0; b < count; ++b) {
        const ButtonRecord& B = tables.buttons[pod][size_t(b)];
        CalibrationRow row;
        row.button = b + 1;
        row.cells[calibButton] = QString::number(b + 1);
        // A cocktail row keeps pump 0 and an empty Set cell, so CalibrationFactorsFor never
        // measures it.
        if (B.pourStyle == -1) {
            const RecipeRecord* recipe = ValidRecipe(tables, pod, B);
            if (!recipe)
                continue;
            row.cells[calibPump] = B.pump == 0 ? QStringLiteral("-") : QString::number(B.pump);
            row.cells[calibBrand] = FromCp1252(RecordText(recipe->name));
            rows.push_back(row);
            continue;
        }
        const PourStyleRecord* style = ValidPourStyle(tables, B.pourStyle);
        const bool nullPump = B.nullPump != 0;
        // A null-pump button is checked against the POP's null-pump count, not its pump count.
        const int pumps = nullPump ? tables.nullPumpCount[pop] : tables.pumpCount[pop];
        // A button with no valid pour style or an out-of-range pump gets no row, so row numbers
        // can skip, but row.button keeps the true number.
        if (!style || B.pump < 1 || B.pump > pumps)
            continue;
        row.pump = B.pump;
        row.cells[calibPump] = nullPump ? QStringLiteral("None") : QString::number(B.pump);
        row.cells[calibBrand] = tables.GetPumpLabel(pop, B.pump, nullPump);
        row.cells[calibSet] = AmountText(style->amounts[pourSize], useOunces, model.measurementSystem);
        rows.push_back(row);
    }
    return rows;
}

const PourStyleRecord* MeasurablePourStyle(const CustomerTables& tables, int pod, int button, int pourSize)
{
    if (button < 1 || button > ButtonCount(tables, pod) || pourSize < 0 || pourSize >= kPourSizes)
        return nullptr;
    const PourStyleRecord* style = ValidPourStyle(tables, tables.buttons[pod][size_t(button) - 1].pourStyle);
    // A set amount of 0 would give factor 0 and stop the button; the ratios divide by size 1.
    if (!style || !(style->amounts[pourSize] > 0) || !(style->amounts[0] > 0))
        return nullptr;
    return style;
}

DecimalRange MeasuredAmountRange(bool useOunces)
{
    // What a pour amount may be, to the two places the "Set" column shows.
    DecimalRange range = PourAmountRange(useOunces ? measurementOunces : measurementMillilitres);
    range.decimals = 2;
    range.cuts = false;
    return range;
}

bool IsExtremeFactor(float factor) { return factor > 3.0 || (factor != 0 && factor < 0.33); }

// A row is measured only if its pump is above 0, its button is in range, its cell is non-empty and
// nonzero, and its pour style is measurable. Every other button keeps skip 1 and factor 0. The
// factor is the set amount over the measured one: set 30 ml and measured 25 ml give 1.2,
// lengthening the times by a fifth.
CalibrationFactors CalibrationFactorsFor(const CustomerTables& tables, int pod, int pourSize, bool useOunces,
                                         uint8_t measurementSystem, const std::vector<MeasuredRow>& rows)
{
    CalibrationFactors out;
    for (const MeasuredRow& row : rows) {
        const int n = row.button;
        if (row.pump <= 0 || n < 1 || n > kMaxOutputs)
            continue;
        const QString text = row.poured.trimmed();
        if (text.isEmpty())
            continue;
        const DecimalRange range = MeasuredAmountRange(useOunces);
        const RangedDecimal typed = ParseRangedDecimal(text, range);
        // The first bad cell stops the whole pass; the refusal text is set, and the caller does
        // nothing with the factors.
        if (!typed) {
            out.refusal = typed.fault == RangedDecimal::Fault::outOfRange
                              ? QStringLiteral("The measured amount of button %1 must be %2.").arg(n).arg(RangeWords(range))
                              : QStringLiteral("The measured amount of button %1 is not a valid amount.").arg(n);
            return out;
        }
        // Converted to millilitres to match the stored set amounts.
        const float measured = float(useOunces ? OuncesToMillilitres(typed.value, measurementSystem) : typed.value);
        // A measured 0 leaves the button skipped, which also keeps the division below from
        // dividing by zero.
        if (measured == 0)
            continue;
        const PourStyleRecord* style = MeasurablePourStyle(tables, pod, n, pourSize);
        if (!style)
            continue;
        // The factor is indexed by the 1-based button, the skip map by the 0-based index.
        out.factor[size_t(n)] = float(double(style->amounts[pourSize]) / double(measured));
        out.skip[size_t(n) - 1] = 0;
        if (IsExtremeFactor(out.factor[size_t(n)]))
            out.extreme = true;
    }
    return out;
}

// Used in place of reading the times from the POD. A POD that is not working has a count of 0, so
// nothing is changed.
void DeriveCurrentPourTimes(SystemModel& model, const CustomerTables& tables, int system, int pod,
                            const std::array<uint8_t, kMaxOutputs>& skip)
{
    if (!SystemModel::IsValidSystem(system))
        return;
    const int count = ButtonCount(tables, pod);
    NodeRecord& live = model.liveSystems[system].nodes[pod];
    for (int b = 0; b < count; ++b) {
        if (skip[size_t(b)] != 0)
            continue;
        // Points at item A's times for the three pour sizes.
        int32_t* t = live.pourTimes[b][0];
        const PourStyleRecord* style = ValidPourStyle(tables, tables.buttons[pod][size_t(b)].pourStyle);
        if (!style) {
            // A button with no valid pour style gets zero times.
            t[0] = t[1] = t[2] = 0;
            continue;
        }
        int32_t& base = model.basePourTimes[system][pod][b];
        // A base of -1 or 0 means none yet. It is made from the size-1 amount times
        // kUncalibratedTimePerMl and stored back, so later derivations reuse it.
        if (base == -1 || base == 0)
            base = Trunc((long double)style->amounts[0] * (long double)kUncalibratedTimePerMl);
        t[0] = base;
        // The other sizes scale by their amount ratio: a base of 600 with amounts {30, 45, 60}
        // gives 900 and 1200.
        t[1] = Trunc((long double)base * (long double)SizeRatio(*style, 1));
        t[2] = Trunc((long double)base * (long double)SizeRatio(*style, 2));
    }
}

bool ComputeNewPourTimes(SystemModel& model, const CustomerTables& tables, int system, int pod,
                         const CalibrationFactors& factors, std::array<uint8_t, kMaxOutputs>& skip, int& badButton)
{
    badButton = 0;
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod))
        return false;
    const int count = ButtonCount(tables, pod);
    const NodeRecord& live = model.liveSystems[system].nodes[pod];
    NodeRecord& setup = model.systems[system].nodes[pod];
    // Worked out aside, so that a refused time leaves the setup copy as it was.
    static_assert(sizeof setup.pourTimes == sizeof(int32_t) * kMaxOutputs * kItemsPerButton * kPourSizes);
    // Works on a flat copy; the static_assert guarantees the array is laid out contiguously.
    std::vector<int32_t> times(&setup.pourTimes[0][0][0], &setup.pourTimes[0][0][0] + kMaxOutputs * kItemsPerButton * kPourSizes);
    auto at = [&times](int b, int v, int k) -> int32_t& { return times[size_t((b * kItemsPerButton + v) * kPourSizes + k)]; };
    // The unskipped cocktails go to a separate map, so a refusal leaves the caller's skip map
    // unchanged.
    std::array<uint8_t, kMaxOutputs> newSkip = skip;
    auto inRange = [](int32_t t) { return t >= 0 && t <= kCalibrationMaxTime; };

    for (int n = 1; n <= count; ++n) {
        if (skip[size_t(n) - 1] != 0)
            continue;
        const PourStyleRecord* style = ValidPourStyle(tables, tables.buttons[pod][size_t(n) - 1].pourStyle);
        if (!style)
            continue;
        // The live time must already have been read or derived.
        const long double T = live.pourTimes[n - 1][0][0];
        const long double factor = factors.factor[size_t(n)];
        for (int k = 0; k < kPourSizes; ++k) {
            int32_t& t = at(n - 1, 0, k);
            t = Trunc(T * (long double)SizeRatio(*style, k) * factor);
            if (!inRange(t)) {
                badButton = n;
                return false;
            }
        }
        for (int c = 0; c < count; ++c) {
            const RecipeRecord* recipe = ValidRecipe(tables, pod, tables.buttons[pod][size_t(c)]);
            if (!recipe)
                continue;
            for (int v = 0; v < kItemsPerButton; ++v) {
                if (recipe->ingredientButtons[v] != n)
                    continue;
                newSkip[size_t(c)] = 0;
                for (int k = 0; k < kPourSizes; ++k) {
                    const float amount = recipe->amounts[v][k];
                    // An ingredient amount of 0 gives a time of 0 for that size.
                    const float e = amount != 0 ? float(double(amount) / double(style->amounts[0])) : 0.0f;
                    int32_t& t = at(c, v, k);
                    t = Trunc(T * (long double)e * factor);
                    if (!inRange(t)) {
                        badButton = n;
                        return false;
                    }
                }
            }
        }
    }
    // Reached only when every time is in range.
    std::copy(times.begin(), times.end(), &setup.pourTimes[0][0][0]);
    skip = newSkip;
    return true;
}

void TakeCalibrationBases(SystemModel& model, const CustomerTables& tables, int system, int pod,
                          const std::array<uint8_t, kMaxOutputs>& skip)
{
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod))
        return;
    const int count = ButtonCount(tables, pod);
    int32_t* base = model.basePourTimes[system][pod];
    for (int b = 0; b < kMaxOutputs; ++b) {
        // Buttons past the count and valid cocktails get -1, meaning no base. Unskipped buttons
        // take the live item A size-1 time, and skipped ones keep their old base.
        if (b >= count || ValidRecipe(tables, pod, tables.buttons[pod][size_t(b)]))
            base[b] = -1;
        else if (skip[size_t(b)] == 0)
            base[b] = model.liveSystems[system].nodes[pod].pourTimes[b][0][0];
    }
}

// The order is: confirm, work out the factors, open the link, switch system if a black box is set,
// read status, check that the node is a POD, read node status, then read or derive the times,
// compute, write, take the bases and save. Every early return after the link opens leaves it open.
CalibrationEnd RunCalibration(SystemModel& model, const CustomerTables& tables, CalibrationHost& host,
                              const CalibrationInput& input)
{
    const int s = model.currentSystem, p = model.selectedPod;
    if (!SystemModel::IsValidSystem(s) || !SystemModel::IsWorkingNode(p))
        return CalibrationEnd::declined;
    BuildStationImage(model, tables);
    const QString number = QString::number(p + 1);
    if (!host.Ask("Are you sure POD #" + number + " is what you want to calibrate?", "Calibrate POD #" + number + "?",
                  false))
        return CalibrationEnd::declined;

    CalibrationFactors factors = CalibrationFactorsFor(tables, p, input.pourSize, input.useOunces,
                                                       model.measurementSystem, input.rows);
    if (!factors.refusal.isEmpty()) {
        host.Tell(factors.refusal, "Calibration", false);
        return CalibrationEnd::refused;
    }
    if (factors.extreme) {
        const QString unit = input.useOunces ? "OUNCES and not milliliters" : "MILLILITERS and not ounces";
        if (!host.Ask("Some of the values you entered are drastically different from the set values!\r\n\r\nBe sure "
                      "you entered your data in " +
                          unit + ".\r\n\r\nAre you sure you want to continue?",
                      "Extreme calibration values entered!  Continue anyway?", true))
            return CalibrationEnd::declined;
    }

    // Closed first, so the link is opened afresh with this system's port and baud rate.
    host.CloseCommLink();
    const SystemRecord& system = model.systems[s];
    if (host.OpenCommLink(system.comPort, system.baudRate) != 0 || !host.LinkUp()) {
        host.CloseCommLink();
        host.LinkFailed();
        return CalibrationEnd::linkNotOpened;
    }
    const int count = ButtonCount(tables, p);
    // True when the host returns 0; it covers the POD's buttons from index 0 up to the count.
    auto run = [&](uint32_t ops, uint8_t words, const uint8_t* skip) {
        return host.RunCommOperation(s, p, 0, count, ops, words, skip) == 0;
    };
    // The status is read on every system: opening the link has emptied its live node slots.
    if (system.blackBoxAddress != 0 && !run(commOpSwitchSystem, 0, nullptr))
        return CalibrationEnd::requestFailed;
    if (!run(commOpReadStatus, 0, nullptr))
        return CalibrationEnd::requestFailed;
    // The slot type is the one the status read has just filled.
    if (model.liveSystems[s].nodeSlots[p].type != kNodePod) {
        host.Tell("Node #" + number +
                      " is not a POD on the live system!\r\nYou need to make sure your setup matches your hardware "
                      "configuration.\r\n\r\nCalibration aborted!",
                  "Node #" + number + " is not a POD node!", true);
        return CalibrationEnd::notAPod;
    }
    if (!run(commOpReadNodeStatus, 0, nullptr))
        return CalibrationEnd::requestFailed;
    if (input.readFirst) {
        // Reads only the words of item A's size-1 time, and only for buttons the skip map leaves
        // in.
        if (!run(commOpReadPourTimes, kCalibrationReadWords, factors.skip.data()))
            return CalibrationEnd::requestFailed;
    } else {
        DeriveCurrentPourTimes(model, tables, s, p, factors.skip);
    }
    int bad = 0;
    if (!ComputeNewPourTimes(model, tables, s, p, factors, factors.skip, bad)) {
        host.Tell(QStringLiteral("The pour time computed for button %1 is out of range.").arg(bad), "Calibration",
                  false);
        return CalibrationEnd::refused;
    }
    // The skip map now also lets through the cocktails that use a measured button.
    if (!run(commOpWritePourTimes, 0, factors.skip.data()))
        return CalibrationEnd::requestFailed;
    TakeCalibrationBases(model, tables, s, p, factors.skip);
    host.SavePourTimes();
    host.CloseCommLink();
    return CalibrationEnd::done;
}
