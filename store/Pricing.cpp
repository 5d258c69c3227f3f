/*
 * Works out costs and prices from the loaded CustomerTables and writes price edits back. The
 * lookups ButtonBottle, ButtonRecipe and LoadedPourStyle turn a button's numbers into records,
 * with bounds checks, and PricingRowFigures uses them to fill the three pour-size figures of a
 * prices-grid row for the prices, cost or cost-percent view. ParseAdjustRule and AdjustRuleText
 * read and show a level's auto-adjust rule, and FollowRegular applies one. The edit functions
 * build a PriceTablesEdit and pass it to SaveAndReload, which reloads the tables it touched
 * whether or not the save worked. A REGULAR price also carries every other level's price of the
 * same style along with it.
 */
#include "store/Pricing.h"

#include "platform/Cp1252.h"
#include "platform/DecimalText.h"
#include "store/VolumeConversions.h"

#include <algorithm>
#include <cmath>

const SizeRecord* MatchingSizeDefinition(const CustomerTables& tables, float bottleSize)
{
    // Both sizes are cut to whole millilitres, so a bottle of 750.4 matches a definition of 750.9
    // but not one of 751.0.
    const float whole = std::trunc(bottleSize);
    for (const SizeRecord& s : tables.sizes)
        if (std::trunc(s.size) == whole)
            return &s;
    return nullptr;
}

double CostPerOunce(const PumpRecord& bottle, uint8_t measurementSystem)
{
    // The negated test also catches NaN, and 0 or less, before any division.
    if (!(bottle.bottleSize > 0))
        return 0;
    const double ounces = MillilitresToOunces(bottle.bottleSize, measurementSystem);
    // The converted ounces are checked again, so a conversion that yields 0 or less gives 0
    // instead of dividing by it.
    return ounces > 0 ? bottle.bottleCost / ounces : 0;
}

DecimalRange BottleSizeRange(double millilitresPerUnit)
{
    DecimalRange range{0, kMaxBottleMillilitres, 1};
    // Example: a unit of 1000 ml gives 99999.9 / 1000 * 10 = 999.999, floored to 999, so the
    // maximum is 99.9 units, or 99900 ml. The 1e-6 keeps a quotient that floating error leaves
    // just under a whole tenth from losing that tenth.
    if (millilitresPerUnit > 0 && millilitresPerUnit != 1)
        // Cut down, so that the largest size the cell takes is no more millilitres than the bound.
        range.max = std::floor(kMaxBottleMillilitres / millilitresPerUnit * 10 + 1e-6) / 10;
    return range;
}

QString SizeConversionText(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    // Rounding to seven significant digits first drops float noise, so 2.0000000001 is formatted
    // as 2.
    const double rounded = QString::number(amount, 'g', 7).toDouble();
    // From 1e7 upward the exponent form is used, so fixed notation does not print long digit runs.
    if (std::fabs(rounded) >= 1e7)
        return QString::number(rounded, 'E', 6);
    return QString::number(rounded, 'f', 1);
}

// ---- Buttons ---------------------------------------------------------------------------------

const PumpRecord* ButtonBottle(const CustomerTables& tables, int pop, const ButtonRecord& button)
{
    if (!SystemModel::IsWorkingNode(pop))
        return nullptr;
    const bool nullPump = button.nullPump != 0;
    const std::vector<PumpRecord>& list = nullPump ? tables.nullPumps[pop] : tables.pumps[pop];
    const int32_t count = nullPump ? tables.nullPumpCount[pop] : tables.pumpCount[pop];
    // Pump numbers are 1-based and are checked against both the loaded count and the vector's
    // size. Pump 3 with a count of 5 but only 2 records loaded gives null.
    if (button.pump < 1 || button.pump > count || size_t(button.pump) > list.size())
        return nullptr;
    return &list[size_t(button.pump) - 1];
}

const RecipeRecord* ButtonRecipe(const CustomerTables& tables, int pod, const ButtonRecord& button)
{
    // Recipe numbers are looked up by id, not by position, after the 1..recipeMaxId check.
    if (!SystemModel::IsWorkingNode(pod) || button.recipe < 1 || button.recipe > tables.recipeMaxId[pod])
        return nullptr;
    return FindById(tables.recipeById[pod], button.recipe);
}

const PourStyleRecord* LoadedPourStyle(const CustomerTables& tables, int32_t id)
{
    return id >= 1 && id <= tables.pourStyleMaxId ? FindById(tables.pourStyleById, id) : nullptr;
}

bool HasPricingRow(const CustomerTables& tables, int pop, int pod, const ButtonRecord& button)
{
    // A pour style of -1 makes the button a cocktail, priced from the POD's recipe; any other
    // value makes it a brand button, priced from the POP's pump.
    if (button.pourStyle == -1)
        return ButtonRecipe(tables, pod, button) != nullptr;
    return ButtonBottle(tables, pop, button) != nullptr;
}

namespace {

// A cocktail's cost per pour size, or its cost percentage of `price` when one is given; the
// sums are kept in single precision as they always were.
PricingFigures CocktailFigures(const CustomerTables& tables, int pop, int pod, const RecipeRecord& recipe,
                               const PriceRecord* price)
{
    PricingFigures out;
    out.shown = true;
    // k runs over the three pour sizes and i over the five ingredients. Each ingredient is a
    // button number of the same POD, resolved through ButtonBottle, so it may pour from a NULL
    // pump too.
    for (int k = 0; k < 3; ++k) {
        float sum = 0;
        for (int i = 0; i < 5; ++i) {
            const int32_t e = recipe.ingredientButtons[i];
            if (e < 1 || e > tables.buttonCount[pod] || size_t(e) > tables.buttons[pod].size())
                continue;
            const PumpRecord* bottle = ButtonBottle(tables, pop, tables.buttons[pod][size_t(e) - 1]);
            if (!bottle || !(bottle->bottleSize > 0))
                continue;
            // Example: a cost of 20 for 1000 ml and an amount of 30 gives 0.6; against a price of
            // 6 that becomes 10 percent.
            float term = bottle->bottleCost / bottle->bottleSize * recipe.amounts[i][k];
            if (price) {
                // A size without a positive price adds nothing to its percentage.
                if (!(price->prices[k] > 0))
                    continue;
                term = term / price->prices[k] * 100.0f;
            }
            sum += term;
        }
        out.values[k] = sum;
    }
    return out;
}

} // namespace

PricingFigures PricingRowFigures(const CustomerTables& tables, int pop, int pod, const ButtonRecord& button,
                                 int32_t priceLevel, int32_t view)
{
    PricingFigures out;
    // The level's price record for the button's price style, looked up once for all three views.
    const PriceRecord* price = tables.FindPrice(priceLevel, button.priceStyle);
    if (view == pricingViewPrices) {
        if (price) {
            out.shown = true;
            for (int k = 0; k < 3; ++k)
                out.values[k] = price->prices[k];
        }
        return out;
    }
    const bool percent = view == pricingViewCostPercent;
    // An unknown view leaves the row empty.
    if (view != pricingViewCost && !percent)
        return out;
    if (button.pourStyle == -1) {
        const RecipeRecord* recipe = ButtonRecipe(tables, pod, button);
        if (!recipe)
            return out;
        // A cost-percent view with no price record shows the cells at 0 instead of leaving them
        // empty.
        if (percent && !price) {
            out.shown = true;
            return out;
        }
        return CocktailFigures(tables, pop, pod, *recipe, percent ? price : nullptr);
    }
    const PourStyleRecord* style = LoadedPourStyle(tables, button.pourStyle);
    const PumpRecord* bottle = ButtonBottle(tables, pop, button);
    // A brand button needs its pour style and its bottle, and the percent view also needs a price;
    // without them the row stays empty.
    if (!style || !bottle || (percent && !price))
        return out;
    out.shown = true;
    // A bottle without a size shows zeros.
    if (!(bottle->bottleSize > 0))
        return out;
    // Example: a cost of 30 for 750 ml is 0.04 per ml; a style amount of 45 costs 1.8, which
    // against a price of 9 is 20 percent. This sum is kept in double precision, while cocktails
    // sum in float.
    const double perMl = double(bottle->bottleCost) / bottle->bottleSize;
    for (int k = 0; k < 3; ++k) {
        const double cost = perMl * style->amounts[k];
        if (!percent)
            out.values[k] = cost;
        else if (price->prices[k] > 0)
            out.values[k] = cost / price->prices[k] * 100;
    }
    return out;
}

// ---- Levels and rules -------------------------------------------------------------------------

bool IsRegularLevelName(std::string_view name) { return EqualsNoCaseAscii(name, "REGULAR"); }

int32_t RegularLevelId(const CustomerTables& tables)
{
    // PriceLevelTable is reached through a non-const reference; the loop below only reads the
    // records.
    auto& t = const_cast<CustomerTables&>(tables);
    for (const PriceLevelRecord* level : CustomerTables::RecordsInIdOrder(t.PriceLevelTable()))
        if (IsRegularLevelName(RecordText(level->name)))
            return level->id;
    return 0;
}

std::optional<AdjustRule> ParseAdjustRule(const QString& text, QString* refusal)
{
    const QString t = text.trimmed();
    AdjustRule rule;
    // "NO", in any letter case, gives the empty rule: mode none and value 0.
    if (t.compare("NO", Qt::CaseInsensitive) == 0)
        return rule;
    const bool percent = t.endsWith('%');
    const DecimalRange& range = percent ? kAdjustPercentRange : kAdjustAmountRange;
    RangedDecimal number;
    // A percentage is parsed without its trailing '%'.
    if (const std::optional<double> typed = ParsePlainDecimal(percent ? t.chopped(1) : t))
        // A percentage is kept as a whole number: "12.5%" is none.
        if (!percent || std::trunc(*typed) == *typed)
            number = KeepInRange(*typed, range);
    // Text that does not parse, a percentage that is not whole, or a value that KeepInRange
    // refuses all leave `number` without a value.
    if (!number) {
        if (refusal)
            *refusal = percent ? "The percentage entered must be a whole number " + RangeWords(range) + "."
                               : RefusedNumberText(number, range);
        return std::nullopt;
    }
    rule.mode = percent ? priceAdjustPercent : priceAdjustAmount;
    rule.value = float(number.value);
    return rule;
}

QString AdjustRuleText(int32_t mode, float value)
{
    switch (mode) {
    case priceAdjustNone: return QStringLiteral("NO");
    // A percentage is shown rounded to a whole number; an amount is shown with two decimals.
    case priceAdjustPercent: return QString::number(std::lround(value)) + "%";
    case priceAdjustAmount: return QString::asprintf("%.2f", double(value));
    default: return QString();
    }
}

std::optional<float> FollowRegular(int32_t mode, float value, float regularPrice)
{
    float price;
    if (mode == priceAdjustPercent)
        price = float(regularPrice * (value * 0.01));
    else if (mode == priceAdjustAmount)
        price = regularPrice + value;
    else
        return std::nullopt;
    // The clamp is done in double, so an amount rule of -20 on 8.00 gives 0.
    return float(std::clamp(double(price), kMoneyRange.min, kMoneyRange.max));
}

namespace {

// Every other level's price of `priceStyle` as it follows REGULAR prices `base` by its rules.
std::vector<PriceRecord> FollowersOfRegular(const CustomerTables& tables, int32_t priceStyle, int32_t regular,
                                            const float (&base)[3])
{
    std::vector<PriceRecord> changes;
    for (const PriceRecord& p : tables.prices) {
        // Skips prices of other styles and the REGULAR level's own price.
        if (p.priceStyle != priceStyle || p.priceLevel == regular)
            continue;
        const PriceLevelRecord* level = FindById(tables.priceLevelById, p.priceLevel);
        // Prices whose level is not loaded produce no change.
        if (!level)
            continue;
        // Each follower is copied whole, so a size with no rule keeps its old price but is still
        // written.
        PriceRecord& changed = changes.emplace_back(p);
        for (int k = 0; k < 3; ++k)
            if (const std::optional<float> price = FollowRegular(level->adjustMode[k], level->adjustValue[k], base[k]))
                changed.prices[k] = *price;
    }
    return changes;
}

// The edit saved, and the tables it names loaded again whether it was saved or not. The save's
// failure, or else the first load's that failed (its loader has told it).
int SaveAndReload(CustomerTables& tables, CustomerTables::PriceTablesEdit& edit)
{
    // The save runs first and the loads always follow, so the tables hold what the files hold.
    const int saved = tables.SavePriceTablesEdit(edit);
    int loaded = 0;
    // Levels are reloaded only when the edit touched them, and styles only when it added some;
    // prices are always reloaded.
    if (!edit.levelUpdates.empty() || !edit.levelAdds.empty())
        loaded = tables.LoadPriceLevels();
    if (!edit.styleAdds.empty())
        if (const int styles = tables.LoadPriceStyles(); loaded == 0)
            loaded = styles;
    if (const int prices = tables.LoadPrices(); loaded == 0)
        loaded = prices;
    return saved != 0 ? saved : loaded;
}

// The edit saved with a price of 0 for each entry of `others`, in id order: `fixed` (the level
// or the style) is `fixedId`, the other the entry's id.
template <class R>
int AddZeroPrices(CustomerTables& tables, CustomerTables::PriceTablesEdit& edit, TableRef<R> others,
                  int32_t PriceRecord::*fixed, int32_t fixedId)
{
    // The field that varies is the other one of the pair: fixing the level gives one record per
    // style.
    int32_t PriceRecord::*each = fixed == &PriceRecord::priceLevel ? &PriceRecord::priceStyle : &PriceRecord::priceLevel;
    for (const R* other : CustomerTables::RecordsInIdOrder(others)) {
        PriceRecord& price = edit.priceAdds.emplace_back();
        price.*fixed = fixedId;
        price.*each = other->id;
    }
    return SaveAndReload(tables, edit);
}

// A new level or style, with the lowest id free in `own`, and a price of 0 for each of `others`.
template <class R, class O>
int AddWithZeroPrices(CustomerTables& tables, R& record, TableRef<R> own,
                      std::vector<R> CustomerTables::PriceTablesEdit::*adds, TableRef<O> others,
                      int32_t PriceRecord::*fixed)
{
    // The lowest free id is taken before the save and goes into both the added record and its
    // prices.
    record.id = CustomerTables::LowestFreeId(own);
    CustomerTables::PriceTablesEdit edit;
    (edit.*adds).push_back(record);
    const int result = AddZeroPrices(tables, edit, others, fixed, record.id);
    // On success the caller gets the new id; otherwise it gets the failure result.
    return result == 0 ? record.id : result;
}

} // namespace

int ApplyLevelRule(CustomerTables& tables, const PriceLevelRecord& level, int size)
{
    // Only pour sizes 0 to 2 are accepted; any other size does nothing and returns 0.
    if (size < 0 || size > 2)
        return 0;
    CustomerTables::PriceTablesEdit edit;
    // The level is written with its rule even when no price changes.
    edit.levelUpdates.push_back(level);
    const int32_t regular = RegularLevelId(tables);
    for (const PriceRecord& p : tables.prices) {
        // Without a REGULAR level, only the level record is written.
        if (regular == 0 || p.priceLevel != level.id)
            continue;
        const PriceRecord* base = tables.FindPrice(regular, p.priceStyle);
        if (!base)
            continue;
        const std::optional<float> price =
            FollowRegular(level.adjustMode[size], level.adjustValue[size], base->prices[size]);
        if (!price)
            continue;
        PriceRecord& changed = edit.priceUpdates.emplace_back(p);
        changed.prices[size] = *price;
    }
    return SaveAndReload(tables, edit);
}

int StorePrice(CustomerTables& tables, PriceRecord& price, const PriceLevelRecord* level)
{
    CustomerTables::PriceTablesEdit edit;
    if (level)
        edit.levelUpdates.push_back(*level);
    (price.id > 0 ? edit.priceUpdates : edit.priceAdds).push_back(price);
    const int32_t regular = RegularLevelId(tables);
    // Followers are worked out from the typed prices, not the stored ones.
    if (regular != 0 && price.priceLevel == regular)
        for (const PriceRecord& follower : FollowersOfRegular(tables, price.priceStyle, regular, price.prices))
            edit.priceUpdates.push_back(follower);
    const int result = SaveAndReload(tables, edit);
    if (result == 0 && !edit.priceAdds.empty())
        price.id = edit.priceAdds.front().id;
    return result;
}

int AddLevelWithPrices(CustomerTables& tables, PriceLevelRecord& level)
{
    // The level is the fixed id, with one zero price for each style.
    return AddWithZeroPrices(tables, level, tables.PriceLevelTable(), &CustomerTables::PriceTablesEdit::levelAdds,
                             tables.PriceStyleTable(), &PriceRecord::priceLevel);
}

int AddStyleWithPrices(CustomerTables& tables, PriceStyleRecord& style)
{
    // The style is the fixed id, with one zero price for each level.
    return AddWithZeroPrices(tables, style, tables.PriceStyleTable(), &CustomerTables::PriceTablesEdit::styleAdds,
                             tables.PriceLevelTable(), &PriceRecord::priceStyle);
}

int AddPricesOfLevel(CustomerTables& tables, int32_t priceLevel)
{
    CustomerTables::PriceTablesEdit edit;
    // An existing level gets a zero price added for every style, in id order.
    return AddZeroPrices(tables, edit, tables.PriceStyleTable(), &PriceRecord::priceLevel, priceLevel);
}

int AddPricesOfStyle(CustomerTables& tables, int32_t priceStyle)
{
    CustomerTables::PriceTablesEdit edit;
    return AddZeroPrices(tables, edit, tables.PriceLevelTable(), &PriceRecord::priceStyle, priceStyle);
}
