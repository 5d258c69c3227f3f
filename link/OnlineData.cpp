/*
 * Derives what the Online page shows and checks from the setup tables and the model.
 * PourTimeForAmount turns an amount into a pour time using a POD button's calibration base.
 * BuildStationImage uses it to fill the selected POD's valve connects, pour times and PLUs in the
 * setup copy. OnlineViewRows lays out the live copy as table rows, naming buttons from the setup
 * tables unless in live data mode, and the Verify functions compare the live copy with the setup
 * copy. All of these read the model's current system, selected POD or selected POP, so those must
 * be set first.
 */
#include "link/OnlineData.h"

#include "link/CommRequest.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const ButtonRecord* ButtonAt(const CustomerTables& tables, int pod, int b)
{
    // Both the stored button count and the vector's length bound b, so a count larger than the
    // loaded table gives null instead of reading past it.
    if (!SystemModel::IsWorkingNode(pod) || b < 0 || b >= tables.buttonCount[pod] ||
        size_t(b) >= tables.buttons[pod].size())
        return nullptr;
    return &tables.buttons[pod][size_t(b)];
}

const RecipeRecord* RecipeOf(const CustomerTables& tables, int pod, const ButtonRecord& button)
{
    // Recipe ids are 1-based and bounded by the POD's recipeMaxId before the lookup.
    if (button.recipe < 1 || button.recipe > tables.recipeMaxId[pod])
        return nullptr;
    return FindById(tables.recipeById[pod], button.recipe);
}

const PourStyleRecord* PourStyleOf(const CustomerTables& tables, int32_t id)
{
    if (id < 1 || id > tables.pourStyleMaxId)
        return nullptr;
    return FindById(tables.pourStyleById, id);
}

// The pump or NULL-pump label of the selected POP for a brand button, else empty.
QString BrandName(const SystemModel& model, const CustomerTables& tables, const ButtonRecord& button)
{
    // Pump labels belong to the selected POP, so nothing can be named without one.
    const int pop = model.selectedPop;
    if (!SystemModel::IsWorkingNode(pop))
        return QString();
    const int p = button.pump;
    // nullPump picks which pump count p is checked against and which label set is read.
    if (button.nullPump == 0 && p >= 1 && p <= tables.pumpCount[pop])
        return tables.GetPumpLabel(pop, p, false);
    if (button.nullPump != 0 && p >= 1 && p <= tables.nullPumpCount[pop])
        return tables.GetPumpLabel(pop, p, true);
    return QString();
}

// Button number e of a cocktail's ingredient, or 0 when the item has none.
int IngredientButton(const CustomerTables& tables, int pod, const RecipeRecord& recipe, int item)
{
    const int e = recipe.ingredientButtons[item];
    // e is 1-based; outside 1..buttonCount it counts as no ingredient.
    return e >= 1 && e <= tables.buttonCount[pod] ? e : 0;
}

QString Num(int32_t v) { return QString::number(v); }

} // namespace

int32_t PourTimeForAmount(const SystemModel& model, const CustomerTables& tables, int32_t system, int32_t pod,
                          int32_t button, float amount)
{
    // A NaN or non-positive amount, a negative button or an invalid system gives time 0.
    if (button < 0 || !(amount > 0) || !SystemModel::IsValidSystem(system))
        return 0;
    const ButtonRecord* b = ButtonAt(tables, pod, button);
    // Buttons at kMaxOutputs or beyond have no base slot, so they also give 0.
    if (!b || button >= kMaxOutputs)
        return 0;
    const PourStyleRecord* style = PourStyleOf(tables, b->pourStyle);
    if (!style)
        return 0;
    // Worked example: with base 500 and a size-1 amount of 30, amount 45 gives 45 × 500 / 30 = 750
    // and amount 30 gives exactly 500. An uncalibrated amount is multiplied by
    // kUncalibratedTimePerMl and truncated.
    const int32_t base = model.basePourTimes[system][pod][button];
    // A pour style whose first size is no amount cannot carry a calibration.
    const bool calibrated = base != -1 && base != 0 && style->amounts[0] > 0;
    // Multiplied before it is divided, so that the size-1 amount gives the base itself: the
    // factor's rounding error would truncate it to one below, and each import and write
    // would wear the base down.
    const double t = calibrated ? std::trunc(double(amount) * double(base) / double(style->amounts[0]))
                                : std::trunc(double(amount) * kUncalibratedTimePerMl);
    // Times outside the int32 range are clamped to its ends instead of overflowing the cast; a NaN
    // also ends up at the maximum.
    if (!(t < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    if (!(t > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

void BuildStationImage(SystemModel& model, const CustomerTables& tables)
{
    const int pod = model.selectedPod, pop = model.selectedPop;
    // Both the selected POD and the selected POP must be node indexes; only the current system's
    // setup copy is written.
    if (pod < 0 || pod >= kNodesPerSystem || pop < 0 || pop >= kNodesPerSystem)
        return;
    const int s = model.currentSystem;
    if (!SystemModel::IsValidSystem(s))
        return;
    NodeRecord& node = model.systems[s].nodes[pod];
    // The POD's 1-based connected POP is stored 0-based in the valve connects, so 0 gives -1.
    const int32_t popIndex = node.connectedPop - 1;
    const int count = std::min(tables.buttonCount[pod], int(tables.buttons[pod].size()));
    // Buttons beyond the loaded count or kMaxOutputs keep whatever they held.
    const int n = std::min(count, kMaxOutputs);
    for (int b = 0; b < n; ++b) {
        const ButtonRecord& B = tables.buttons[pod][size_t(b)];
        // A pour style of -1 marks a cocktail, each of whose items is fed by an ingredient button
        // named in the recipe.
        if (B.pourStyle == -1) {
            const RecipeRecord* R = RecipeOf(tables, pod, B);
            for (int j = 0; j < kItemsPerButton; ++j) {
                ValveConnectRecord& vc = node.valveConnects[b][j];
                const ButtonRecord* E = nullptr;
                if (R) {
                    const int e = R->ingredientButtons[j];
                    // The ingredient is used only when its button is in range and has a pour
                    // style, a solenoid and a pump; otherwise the item is cleared below.
                    if (e > 0 && e <= count) {
                        const ButtonRecord& cand = tables.buttons[pod][size_t(e) - 1];
                        if (cand.pourStyle > 0 && cand.solenoid > 0 && cand.pump > 0)
                            E = &cand;
                    }
                }
                if (E) {
                    // A null pump within the POP's null-pump count has no air valve (-1);
                    // otherwise the 1-based pump becomes the 0-based air valve, just as the
                    // solenoid becomes the liquid valve.
                    vc.airValve = (E->nullPump != 0 && E->pump <= tables.nullPumpCount[pop]) ? -1 : E->pump - 1;
                    vc.liquidValve = E->solenoid - 1;
                    const int e = R->ingredientButtons[j];
                    // Each size uses the ingredient button's own base (index e - 1) with the
                    // recipe's amount for this item.
                    for (int sz = 0; sz < kPourSizes; ++sz)
                        node.pourTimes[b][j][sz] = PourTimeForAmount(model, tables, s, pod, e - 1, R->amounts[j][sz]);
                } else {
                    vc.airValve = -1;
                    vc.liquidValve = -1;
                    for (int sz = 0; sz < kPourSizes; ++sz)
                        node.pourTimes[b][j][sz] = 0;
                }
                // Cocktail items carry the POP even when they are cleared.
                vc.pop = popIndex;
            }
        } else {
            ValveConnectRecord& a = node.valveConnects[b][0];
            const PourStyleRecord* P = PourStyleOf(tables, B.pourStyle);
            // A brand button pours only with a valid style, a solenoid and a pump; its own base
            // and the style's amounts give the times.
            if (P && B.solenoid > 0 && B.pump > 0) {
                a.airValve = (B.nullPump != 0 && B.pump <= tables.nullPumpCount[pop]) ? -1 : B.pump - 1;
                a.liquidValve = B.solenoid - 1;
                for (int sz = 0; sz < kPourSizes; ++sz)
                    node.pourTimes[b][0][sz] = PourTimeForAmount(model, tables, s, pod, b, P->amounts[sz]);
            } else {
                // Without a valid style the raw pump and solenoid still map to valves, but every
                // time is 0.
                a.airValve = B.pump - 1;
                a.liquidValve = B.solenoid - 1;
                for (int sz = 0; sz < kPourSizes; ++sz)
                    node.pourTimes[b][0][sz] = 0;
            }
            // A button with neither a pump nor a solenoid gets all three fields set to 0 instead
            // of pointing at the POP.
            if (B.pump > 0 || B.solenoid > 0)
                a.pop = popIndex;
            else
                a = {0, 0, 0};
            // A brand button uses only item A, so the other items are cleared.
            for (int j = 1; j < kItemsPerButton; ++j) {
                node.valveConnects[b][j] = {0, 0, 0};
                for (int sz = 0; sz < kPourSizes; ++sz)
                    node.pourTimes[b][j][sz] = 0;
            }
        }
        node.pluTable[b] = {B.basePlu, B.subOffset};
    }
    // Both read counts record how many buttons the image now holds.
    node.valveConnectsRead = n;
    node.pourTimesRead = n;
    // The POP's first null pump follows its normal pumps: 12 pumps give 13.
    model.systems[s].nodes[pop].firstNullPump = tables.pumpCount[pop] + 1;
    // In the customer-support view the setup copy of the whole system, image included, replaces
    // the live copy.
    if (model.viewType == viewTypeCustomerSupport)
        model.liveSystems[s] = model.systems[s];
}

uint32_t OnlineViewBits(int view)
{
    switch (view) {
    // The status view reads both system and node status; an unknown view reads nothing.
    case kOnlineSystemStatus: return commOpReadStatus | commOpReadNodeStatus;
    case kOnlinePLUs: return commOpReadPLUs;
    case kOnlinePourTimes: return commOpReadPourTimes;
    case kOnlineValveConnects: return commOpReadValveConnects;
    case kOnlineNumberOfPours: return commOpReadTallies;
    default: return 0;
    }
}

int OnlineViewGroupSize(int view)
{
    switch (view) {
    case kOnlinePLUs:
    // Buttons per range choice: 32 for PLUs and pour counts and 8 for the views with a row per
    // item; any other view gets 0, which gives no ranges.
    case kOnlineNumberOfPours: return 32;
    case kOnlinePourTimes:
    case kOnlineValveConnects: return 8;
    default: return 0;
    }
}

QStringList ButtonRangeItems(int buttons, int group)
{
    QStringList items;
    // A group below 1 would never advance, so it gives no items.
    if (group < 1)
        return items;
    int first = 0;
    do {
        // The last range stops at buttons: 17 buttons in groups of 8 give "1 - 8", "9 - 16" and
        // then "17" alone, since a one-button range shows only its number.
        const int last = std::min(first + group, buttons);
        items << (last == first + 1 ? Num(last) : QStringLiteral("%1 - %2").arg(first + 1).arg(last));
        first += group;
    } while (first < buttons);
    return items;
}

QString OnlineItemName(const SystemModel& model, const CustomerTables& tables, int b)
{
    // The name comes from the setup tables of the selected POD; a button missing there gives an
    // empty name.
    const ButtonRecord* B = ButtonAt(tables, model.selectedPod, b);
    if (!B)
        return QString();
    if (B->pourStyle == -1) {
        const RecipeRecord* R = RecipeOf(tables, model.selectedPod, *B);
        return R ? FromCp1252(RecordText(R->name)) : QString();
    }
    return BrandName(model, tables, *B);
}

std::vector<OnlineRow> OnlineViewRows(const SystemModel& model, const CustomerTables& tables, int view, int first,
                                      int count, bool liveDataMode)
{
    std::vector<OnlineRow> rows;
    const int pod = model.selectedPod, s = model.currentSystem;
    if (!SystemModel::IsWorkingNode(pod) || !SystemModel::IsValidSystem(s))
        return rows;
    const NodeRecord& live = model.liveSystems[s].nodes[pod];
    // The values come from the live copy only; first..first+count-1 is clipped to
    // 0..kMaxOutputs-1.
    const int end = std::min(first + count, kMaxOutputs);
    for (int b = std::max(first, 0); b < end; ++b) {
        const QString btn = Num(b + 1);
        // In live data mode no setup button or name is looked up, so every button is laid out as
        // an unnamed one.
        const ButtonRecord* B = liveDataMode ? nullptr : ButtonAt(tables, pod, b);
        const QString name = liveDataMode ? QString() : OnlineItemName(model, tables, b);
        if (view == kOnlinePLUs) {
            // The PLU and pour-count views give one row per button, with item 0.
            rows.push_back({{btn, name, Num(live.pluTable[b].basePlu), Num(live.pluTable[b].subOffset)}, b + 1, 0});
            continue;
        }
        if (view == kOnlineNumberOfPours) {
            const int32_t* t = live.tallies[b];
            rows.push_back({{btn, name, Num(t[0]), Num(t[1]), Num(t[2])}, b + 1, 0});
            continue;
        }
        const bool pour = view == kOnlinePourTimes;
        if (!pour && view != kOnlineValveConnects)
            continue;
        // Pour-time rows hold button, name, ingredient and three sizes; valve-connect rows add the
        // item letter before the ingredient and then show air valve, POP and liquid valve.
        const int width = pour ? 6 : 7;
        const RecipeRecord* R = (B && B->pourStyle == -1) ? RecipeOf(tables, pod, *B) : nullptr;
        for (int i = 0; i < kItemsPerButton; ++i) {
            // Each button gives one row per item, and each row is tagged with the 1-based button
            // and item.
            OnlineRow row{QStringList(width, QString()), b + 1, i + 1};
            const QString itm(QChar('A' + i));
            auto values = [&](int at, int item) {
                if (pour) {
                    for (int sz = 0; sz < kPourSizes; ++sz)
                        row.cells[at + sz] = Num(live.pourTimes[b][item][sz]);
                } else {
                    const ValveConnectRecord& vc = live.valveConnects[b][item];
                    // Valve fields are shown 1-based, so -1 reads as 0.
                    row.cells[at] = Num(vc.airValve + 1);
                    row.cells[at + 1] = Num(vc.pop + 1);
                    row.cells[at + 2] = Num(vc.liquidValve + 1);
                }
            };
            const int valuesAt = pour ? 3 : 4;
            const int ingredientsAt = pour ? 2 : 3;
            // Without a setup button every item shows its raw values.
            if (!B) {
                if (!pour)
                    row.cells[2] = itm;
                values(valuesAt, i);
            } else if (B->pourStyle == -1) {
                // A cocktail without a recipe leaves its rows blank except for the button number;
                // an item without an ingredient button shows no values.
                if (R) {
                    if (i == 0)
                        row.cells[1] = name;
                    if (!pour)
                        row.cells[2] = itm;
                    if (const int e = IngredientButton(tables, pod, *R, i)) {
                        row.cells[ingredientsAt] = BrandName(model, tables, tables.buttons[pod][size_t(e) - 1]);
                        values(valuesAt, i);
                    }
                }
            } else if (!name.isEmpty() && i == 0) {
                // A named brand button fills only item A, with "-" for item and ingredient; a
                // brand whose name is empty, for lack of a selected POP or of a pump in range,
                // shows no values.
                row.cells[1] = name;
                if (!pour)
                    row.cells[2] = "-";
                row.cells[ingredientsAt] = "-";
                values(valuesAt, 0);
            }
            // The button number appears only on a button's first row.
            if (i == 0)
                row.cells[0] = btn;
            rows.push_back(row);
        }
    }
    return rows;
}

const char* const kOnlineNotReadMessage = "The POD data could not be read, cannot verify data!";
const char* const kOnlinePodNotReadMessage = "The POD data could not be read!";

QString VerifyOnlineDataText(const SystemModel& model, const CustomerTables& tables, int first, int count, int view)
{
    if (view != kOnlinePLUs && view != kOnlinePourTimes && view != kOnlineValveConnects)
        return QString();
    const int pod = model.selectedPod, s = model.currentSystem;
    if (!SystemModel::IsWorkingNode(pod) || !SystemModel::IsValidSystem(s))
        return QString();
    // The setup buttons end before the range does, so there is nothing to compare against.
    if (first + count > tables.buttonCount[pod])
        return QStringLiteral("The POD data has a more buttons than the database, cannot verify data!");
    const NodeRecord& live = model.liveSystems[s].nodes[pod];
    const NodeRecord& setup = model.systems[s].nodes[pod];
    // Only buttons 0..kMaxOutputs-1 are compared, and the first button that differs ends the
    // check.
    for (int b = std::max(first, 0); b < first + count && b < kMaxOutputs; ++b) {
        bool same = true;
        if (view == kOnlinePLUs) {
            same = live.pluTable[b].basePlu == setup.pluTable[b].basePlu &&
                   live.pluTable[b].subOffset == setup.pluTable[b].subOffset;
        } else {
            // The size loop also indexes the three valve fields, in the order air valve, POP,
            // liquid valve.
            for (int i = 0; i < kItemsPerButton && same; ++i)
                for (int sz = 0; sz < kPourSizes && same; ++sz) {
                    if (view == kOnlinePourTimes) {
                        same = live.pourTimes[b][i][sz] == setup.pourTimes[b][i][sz];
                    } else {
                        const ValveConnectRecord& l = live.valveConnects[b][i];
                        const ValveConnectRecord& u = setup.valveConnects[b][i];
                        const int32_t lv[3] = {l.airValve, l.pop, l.liquidValve};
                        const int32_t uv[3] = {u.airValve, u.pop, u.liquidValve};
                        same = lv[sz] == uv[sz];
                    }
                }
        }
        if (!same) {
            if (view == kOnlinePLUs)
                return QStringLiteral("The PLU data in the POD does not match the database!");
            if (view == kOnlinePourTimes)
                return QStringLiteral("The Pour Time data in the POD does not match the database!");
            return QStringLiteral("The Valve Connect data in the POD does not match the database!");
        }
    }
    return QString();
}

QString VerifySystemStatusText(const SystemModel& model)
{
    const int s = model.currentSystem;
    if (!SystemModel::IsValidSystem(s))
        return QString();
    const SystemRecord& live = model.liveSystems[s];
    const SystemRecord& setup = model.systems[s];
    bool anyPop = false;
    // Without a POP among the live slots nothing else is checked.
    for (const NodeSlotRecord& slot : live.nodeSlots)
        anyPop = anyPop || slot.type == kNodePop;
    if (!anyPop)
        return QStringLiteral("There is no POP on the system!  Make sure you don't have a POD where a POP should be, "
                              "and that no nodes are offline.");
    QString text;
    for (int i = 0; i < kNodesPerSystem; ++i) {
        const char lt = live.nodeSlots[i].type, st = setup.nodeSlots[i].type;
        // A live slot of a different type fails at once; an empty live slot where the setup copy
        // has a node only notes that nodes are offline, and the check goes on.
        if (lt != st) {
            if (lt != kNodeEmpty)
                return QStringLiteral("Node locations and/or types do not match the database for this system!");
            text = QStringLiteral("Some nodes appear to be offline.");
        }
        const NodeRecord& l = live.nodes[i];
        const NodeRecord& u = setup.nodes[i];
        // Counts are checked by the live slot's type, so an offline slot compares nothing.
        if (lt == kNodePop) {
            if (l.outputCount != u.outputCount)
                return QStringLiteral("Pump max does not match the database for one or more POP nodes.");
            // First NULL is compared only for a POP with fewer than 128 outputs in the setup copy.
            if (u.outputCount < 128 && l.firstNullPump != u.firstNullPump)
                return QStringLiteral("First NULL does not match the database for one or more POP nodes.");
        } else if (lt == kNodePod && l.outputCount != u.outputCount) {
            return QStringLiteral("Button max does not match the database for one or more POD nodes.");
        }
    }
    // The offline note is returned only when no later slot fails.
    return text;
}

bool ParseStatusNumber(const QString& text, int min, int max, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Bounds are inclusive; on failure value is left as it was.
    if (!ok || v < min || v > max)
        return false;
    value = v;
    return true;
}

int PumpDelayWriteValue(int milliseconds)
{
    // Milliseconds are counted in steps of 32 and sent as one less than the step count: 100 ms
    // gives 3 steps, written as 2, and anything under 32 ms writes 0.
    int v = milliseconds / 32;
    return v > 0 ? v - 1 : v;
}
