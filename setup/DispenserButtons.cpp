/*
 * Helpers for the dispenser button pages. They turn button records into display rows and choice
 * lists, change a record when a brand, cocktail, pour style or clear is applied, plan a solenoid
 * move, and convert amounts and text. Null pumps are shown numbered after the real pumps, as pump
 * + pumpCount. The readers check node and index ranges and return empty results instead of
 * indexing out of range.
 */
#include "setup/DispenserButtons.h"

#include "platform/Cp1252.h"
#include "platform/DecimalText.h"
#include "store/VolumeConversions.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsNode(int node) { return node >= 0 && node < kNodesPerSystem; }

// Ids above maxId are refused without a lookup; all others go to FindById.
template <class R>
const R* Valid(const std::vector<R*>& index, int32_t maxId, int32_t id)
{
    return id <= maxId ? FindById(index, id) : nullptr;
}

// Button numbers are 1-based and must lie within both the declared count and the stored records.
const ButtonRecord* ButtonAt(const CustomerTables& t, int pod, int32_t button)
{
    if (!IsNode(pod) || button < 1 || button > t.buttonCount[pod] || size_t(button) > t.buttons[pod].size())
        return nullptr;
    return &t.buttons[pod][size_t(button) - 1];
}

bool ValidBrand(const CustomerTables& t, int32_t brand) { return Valid(t.brandById, t.brandMaxId, brand) != nullptr; }

} // namespace

// A cocktail, or a nullPump other than 0 or 1 with its pump in range, gives an invalid brand. A
// null pump is shown after the real pumps: with 8 pumps, null pump 2 shows as 10. Only null pumps
// get a Spout or NullPump mark here.
ButtonBrand BrandOfButton(const CustomerTables& t, int pop, const ButtonRecord& b)
{
    ButtonBrand brand;
    if (!IsNode(pop) || b.pourStyle == -1)
        return brand;
    if (b.nullPump == 0 && b.pump >= 1 && b.pump <= t.pumpCount[pop]) {
        brand.valid = true;
        brand.label = t.GetPumpLabel(pop, b.pump, false);
        brand.shownPump = b.pump;
    } else if (b.nullPump == 1 && b.pump >= 1 && b.pump <= t.nullPumpCount[pop]) {
        brand.valid = true;
        brand.label = t.GetPumpLabel(pop, b.pump, true);
        brand.shownPump = b.pump + t.pumpCount[pop];
        brand.mark = IsSpoutMarked(t, pop, b) ? PumpMark::Spout : PumpMark::NullPump;
    }
    return brand;
}

bool IsSpoutMarked(const CustomerTables& t, int pop, const ButtonRecord& b)
{
    return IsNode(pop) && b.nullPump == 1 && b.pump >= 1 && b.pump <= t.nullPumpCount[pop] &&
           size_t(b.pump) <= t.nullPumps[pop].size() && t.nullPumps[pop][size_t(b.pump) - 1].spoutMarker != 0;
}

// Fills columns 0..7 of a grid row. A missing button shows only its number. A cocktail shows "-"
// for pump and solenoid and COCKTAIL with id -1 as its pour style.
ButtonRowView DispenserButtonRow(const CustomerTables& t, int pop, int pod, int button)
{
    ButtonRowView row;
    row.text[0] = QString::number(button);
    row.id[0] = button;
    const ButtonRecord* b = ButtonAt(t, pod, button);
    if (!b)
        return row;
    if (b->pourStyle == -1) {
        row.cocktail = true;
        if (const RecipeRecord* r = Valid(t.recipeById[pod], t.recipeMaxId[pod], b->recipe)) {
            row.text[1] = FromCp1252(RecordText(r->name));
            row.text[2] = "-";
        }
        row.text[3] = "-";
        row.text[6] = "COCKTAIL";
        row.id[6] = -1;
    } else {
        const ButtonBrand brand = BrandOfButton(t, pop, *b);
        if (brand.valid) {
            row.text[1] = brand.label;
            row.text[2] = QString::number(brand.shownPump);
            row.id[2] = brand.shownPump;
            row.mark = brand.mark;
        }
        row.text[3] = QString::number(b->solenoid);
        if (const PourStyleRecord* s = Valid(t.pourStyleById, t.pourStyleMaxId, b->pourStyle)) {
            row.text[6] = FromCp1252(RecordText(s->name));
            row.id[6] = b->pourStyle;
        }
    }
    row.text[4] = QString::number(b->basePlu);
    row.text[5] = QString::number(b->subOffset);
    if (const ButtonGroupRecord* g = Valid(t.buttonGroupById, t.buttonGroupMaxId, b->buttonGroup)) {
        row.text[7] = FromCp1252(RecordText(g->name));
        row.id[7] = b->buttonGroup;
    }
    return row;
}

// Lists only the pumps whose brand is valid, numbered the way BrandOfButton shows them.
std::vector<DispenserListRow> DispenserBrandRows(const CustomerTables& t, int pop, bool withPumps, bool withoutPumps)
{
    std::vector<DispenserListRow> rows;
    if (!IsNode(pop))
        return rows;
    auto add = [&](const std::vector<PumpRecord>& table, int32_t count, bool nullPump) {
        for (int32_t n = 1; n <= count && size_t(n) <= table.size(); ++n) {
            const PumpRecord& p = table[size_t(n) - 1];
            if (!ValidBrand(t, p.brand))
                continue;
            DispenserListRow row;
            row.number = nullPump ? n + t.pumpCount[pop] : n;
            row.id = p.brand;
            row.name = t.GetPumpLabel(pop, n, nullPump);
            row.mark = !nullPump ? PumpMark::Pump : p.spoutMarker ? PumpMark::Spout : PumpMark::NullPump;
            rows.push_back(row);
        }
    };
    if (withPumps)
        add(t.pumps[pop], t.pumpCount[pop], false);
    if (withoutPumps)
        add(t.nullPumps[pop], t.nullPumpCount[pop], true);
    return rows;
}

// One row per solenoid from 1 to the button count; a free solenoid has an empty name, and a
// spout-marked one shows SPOUTRIX.
std::vector<DispenserListRow> DispenserSolenoidRows(const CustomerTables& t, int pop, int pod)
{
    std::vector<DispenserListRow> rows;
    if (!IsNode(pod))
        return rows;
    const auto& bySolenoid = t.buttonBySolenoid[pod];
    for (int32_t s = 1; s <= t.buttonCount[pod]; ++s) {
        DispenserListRow row;
        row.number = s;
        if (size_t(s) <= bySolenoid.size() && bySolenoid[size_t(s) - 1]) {
            const ButtonRecord& b = *bySolenoid[size_t(s) - 1];
            const ButtonBrand brand = BrandOfButton(t, pop, b);
            row.mark = brand.mark;
            if (brand.mark == PumpMark::Spout)
                row.name = "SPOUTRIX";
            else if (brand.valid)
                row.name = brand.label;
        }
        rows.push_back(row);
    }
    return rows;
}

// Turns a cocktail into a brand button with pour style 0. A shown number above pumpCount is a null
// pump: shown 10 with 8 pumps stores null pump 2.
void AssignBrandToRecord(ButtonRecord& b, int32_t shownPump, int32_t pumpCount)
{
    b.recipe = 0;
    if (shownPump > pumpCount) {
        b.nullPump = 1;
        b.pump = shownPump - pumpCount;
    } else {
        b.nullPump = 0;
        b.pump = shownPump;
    }
    if (b.pourStyle == -1)
        b.pourStyle = 0;
}

void AssignCocktailToRecord(ButtonRecord& b, int32_t recipe)
{
    b.pourStyle = -1;
    b.recipe = recipe;
    b.pump = 0;
    b.solenoid = 0;
}

// Leaving a cocktail clears its pump and solenoid; a brand button keeps them.
void AssignPourStyleToRecord(ButtonRecord& b, int32_t pourStyle)
{
    if (b.pourStyle == -1) {
        b.pump = 0;
        b.solenoid = 0;
    }
    b.pourStyle = pourStyle;
}

void ClearFromRecord(ButtonRecord& b, int32_t subPage, int gridCol)
{
    const bool cocktail = b.pourStyle == -1;
    switch (subPage) {
    case subPageBrands:
        b.recipe = b.pump = b.nullPump = 0;
        if (cocktail)
            b.pourStyle = 0;
        break;
    case subPageSolenoids:
        if (!cocktail)
            b.solenoid = 0;
        break;
    // Setting pour style 0 here also makes a cocktail an ordinary button.
    case subPageCocktails: b.pourStyle = b.recipe = b.pump = b.solenoid = 0; break;
    case subPagePourStyles: AssignPourStyleToRecord(b, 0); break;
    case subPageButtonGroups: b.buttonGroup = 0; break;
    case subPagePluOffsets:
        if (gridCol == 4)
            b.basePlu = 0;
        else if (gridCol == 5)
            b.subOffset = 0;
        break;
    default: break;
    }
}

// Only plans; the tables are not changed. If the solenoid is held by another spout-marked button,
// the spout is touched. A non-spout button then needs a question, and every other button on that
// solenoid is freed. A plain holder is simply freed.
SolenoidAssignment PlanSolenoidAssignment(const CustomerTables& t, int pop, int pod, int32_t button, int32_t solenoid)
{
    SolenoidAssignment plan;
    const ButtonRecord* b = ButtonAt(t, pod, button);
    if (!b)
        return plan;
    if (b->pourStyle == -1) {
        plan.cocktail = true;
        return plan;
    }
    const bool spout = IsSpoutMarked(t, pop, *b);
    const auto& bySolenoid = t.buttonBySolenoid[pod];
    const ButtonRecord* user =
        solenoid >= 1 && size_t(solenoid) <= bySolenoid.size() ? bySolenoid[size_t(solenoid) - 1] : nullptr;
    if (user && user != b && IsSpoutMarked(t, pop, *user)) {
        plan.spoutTouched = true;
        if (!spout) {
            plan.asks = true;
            for (const ButtonRecord& other : t.buttons[pod])
                if (other.solenoid == solenoid && other.number != button)
                    plan.freed.push_back(other.number);
        }
    } else if (user && user != b) {
        plan.freed.push_back(user->number);
    }
    if (spout)
        plan.spoutTouched = true;
    return plan;
}

bool PluNumberingFits(int64_t start, int64_t count)
{
    // The last number, start + count - 1, must not pass kPluWordLimit: start 100 with count 5 ends
    // at 104. A count of 0 or less needs only a start of 0 or more.
    return start >= 0 && (count <= 0 || start + count - 1 <= kPluWordLimit);
}

QString IngredientText(const QString& label, int32_t button) { return label + " (BTN #" + QString::number(button) + ")"; }

int32_t IngredientButtonFromText(const QString& text)
{
    const QString marker = "(BTN #";
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0 || text.isEmpty())
        return 0;
    // Takes the text after the last marker, less its final character, so "Rum (BTN #12)" gives
    // "12". Text that is not a number gives 0.
    const QString number = text.left(text.size() - 1).mid(at + marker.size());
    bool ok = false;
    const int32_t value = number.toInt(&ok);
    return ok ? value : 0;
}

std::vector<IngredientChoice> IngredientChoices(const CustomerTables& t, int pop, int pod)
{
    std::vector<IngredientChoice> choices;
    if (!IsNode(pod))
        return choices;
    for (int32_t n = 1; n <= t.buttonCount[pod] && size_t(n) <= t.buttons[pod].size(); ++n) {
        const ButtonBrand brand = BrandOfButton(t, pop, t.buttons[pod][size_t(n) - 1]);
        if (brand.valid)
            choices.push_back({IngredientText(brand.label, n), n});
    }
    // Sorted by text; the stable sort keeps button order among equal texts.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const IngredientChoice& a, const IngredientChoice& b) { return a.text < b.text; });
    return choices;
}

// Shifts the later of the 5 slots up one and clears the last, amounts for all 3 sizes included.
void RemoveIngredient(RecipeRecord& r, int index)
{
    if (index < 0 || index >= 5)
        return;
    for (int i = index; i < 4; ++i) {
        r.ingredientButtons[i] = r.ingredientButtons[i + 1];
        for (int s = 0; s < 3; ++s)
            r.amounts[i][s] = r.amounts[i + 1][s];
    }
    r.ingredientButtons[4] = 0;
    for (int s = 0; s < 3; ++s)
        r.amounts[4][s] = 0;
}

std::vector<const RecipeRecord*> CocktailListOrder(CustomerTables& t, int pod, bool byName)
{
    if (!IsNode(pod))
        return {};
    std::vector<const RecipeRecord*> list = CustomerTables::RecordsInIdOrder(t.RecipeTable(pod));
    // A stable sort keeps id order among equal names.
    if (byName)
        std::stable_sort(list.begin(), list.end(), [](const RecipeRecord* a, const RecipeRecord* b) {
            return RecordText(a->name) < RecordText(b->name);
        });
    return list;
}

QString ListAmountText(double ml, uint8_t measurement, uint8_t system)
{
    // Millilitres are truncated to whole numbers, so 29.9 shows as 29; ounces show two decimals.
    if (measurement == measurementMillilitres)
        return QString::number(int64_t(std::trunc(ml)));
    return QString::number(MillilitresToOunces(ml, system), 'f', 2);
}

QString DetailAmountText(double ml, uint8_t measurement, uint8_t system)
{
    return QString::number(measurement == measurementMillilitres ? ml : MillilitresToOunces(ml, system), 'f', 2);
}

DecimalRange PourAmountRange(uint8_t measurement)
{
    if (measurement == measurementMillilitres)
        return {0, 9999999, 0, true};
    // Two places for ounces, whole numbers for millilitres.
    return {0, 99999.99, 2};
}

float AmountFromText(const QString& text, uint8_t measurement, uint8_t system)
{
    const RangedDecimal typed = ParseRangedDecimal(text, PourAmountRange(measurement));
    // Unparsable or out-of-range text gives 0. The result is always in millilitres.
    if (!typed)
        return 0;
    return float(measurement == measurementMillilitres ? typed.value : OuncesToMillilitres(typed.value, system));
}

std::string StoredName(const QString& text, size_t width)
{
    std::string bytes = ToCp1252(text);
    // Cut to width in CP1252 bytes, not characters.
    if (bytes.size() > width)
        bytes.resize(width);
    return bytes;
}
