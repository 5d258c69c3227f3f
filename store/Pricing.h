#pragma once
// Costs and prices without a window: the bottle sizes and costs of a POP's pumps, the figures
// of the Pricing page's views, the auto-adjust rules of price levels and the price records
// that follow the REGULAR level.
#include "platform/DecimalText.h"
#include "store/CustomerTables.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// ---- Bottle sizes and costs -------------------------------------------------------------------

// A cost or a price: a float holds every cent exactly enough to show it again as typed up to
// 131071.99; the bound is the widest figure of nines below that.
inline constexpr DecimalRange kMoneyRange{0, 99999.99, 2};
// A bottle size in millilitres: one place in the definitions grid, two where the cost grid shows
// it as a number, which a float gives back as typed up to 131071.99.
inline constexpr double kMaxBottleMillilitres = 99999.9;
// The sizes a definitions cell of a unit of `millilitresPerUnit` takes: up to the millilitre
// bound, to the one place the grid shows.
DecimalRange BottleSizeRange(double millilitresPerUnit);

// The first size definition in file order whose size, cut to whole millilitres, is the
// bottle's cut the same way; null when none is.
const SizeRecord* MatchingSizeDefinition(const CustomerTables& tables, float bottleSize);
// Bottle cost per fluid ounce; 0 when the bottle has no size.
double CostPerOunce(const PumpRecord& bottle, uint8_t measurementSystem);
// A size in the definitions grid's live conversion: one decimal place of the value rounded to
// seven significant digits.
QString SizeConversionText(double amount);

// ---- Buttons of a POD -------------------------------------------------------------------------

// The pump or NULL-pump record of the POP that a brand button pours from, when its number is
// one of the POP's; else null.
const PumpRecord* ButtonBottle(const CustomerTables& tables, int pop, const ButtonRecord& button);
const RecipeRecord* ButtonRecipe(const CustomerTables& tables, int pod, const ButtonRecord& button);
const PourStyleRecord* LoadedPourStyle(const CustomerTables& tables, int32_t id);
// A cocktail with a recipe of the POD, or a brand button with a pump of the POP.
bool HasPricingRow(const CustomerTables& tables, int pop, int pod, const ButtonRecord& button);

constexpr int32_t pricingViewPrices = 0;
constexpr int32_t pricingViewCost = 1;
constexpr int32_t pricingViewCostPercent = 2;

// The three figures of a prices-grid row for one view; `shown` false leaves the cells empty.
struct PricingFigures {
    bool shown = false;
    double values[3] = {};
};
PricingFigures PricingRowFigures(const CustomerTables& tables, int pop, int pod, const ButtonRecord& button,
                                 int32_t priceLevel, int32_t view);

// ---- Price levels and their rules -------------------------------------------------------------

bool IsRegularLevelName(std::string_view name);
// The first level in id order named REGULAR in any letter case; 0 when none is.
int32_t RegularLevelId(const CustomerTables& tables);

struct AdjustRule {
    int32_t mode = priceAdjustNone;
    float value = 0;
};
// A rule keeps its sign. An amount is money to the cents shown; a percentage a whole number, which
// a float holds exactly up to 16777216.
inline constexpr DecimalRange kAdjustAmountRange{-99999.99, 99999.99, 2};
inline constexpr DecimalRange kAdjustPercentRange{-9999999, 9999999, 0};
// "NO", "<whole number>%" or an amount, the numbers as ParsePlainDecimal reads them, in their
// range; nothing for any other text (an empty one, "12,50", "12.5%"), and `refusal` then says why.
std::optional<AdjustRule> ParseAdjustRule(const QString& text, QString* refusal = nullptr);
// What the auto-adjust grid shows; empty for a mode it does not know.
QString AdjustRuleText(int32_t mode, float value);
// A price that follows the REGULAR price by a rule, never below 0 nor above what a price may be;
// nothing for no rule.
std::optional<float> FollowRegular(int32_t mode, float value, float regularPrice);

// Each edit below is one rewrite of the files it changes (CustomerTables::SavePriceTablesEdit),
// whole or not at all, after which the tables it changed are loaded again, so that they hold what
// the files hold either way; 0, or the rewrite's failure, or else a load's failure (which its
// loader has told).
// `level` written with its rule for pour size `size`, and that size of every price of the level
// whose style has a REGULAR price set by the rule.
[[nodiscard]] int ApplyLevelRule(CustomerTables& tables, const PriceLevelRecord& level, int size);
// A price typed: `price` updated, or added when it has no id (it then gets one); `level`, when
// given, written too (a rule that the typed price ends). A REGULAR price moves every other
// level's price of its style by that level's rules.
[[nodiscard]] int StorePrice(CustomerTables& tables, PriceRecord& price, const PriceLevelRecord* level);
// A new level with a price of 0 for every style, or a new style with one for every level; the
// record takes the lowest free id. The id, or the rewrite's failure.
[[nodiscard]] int AddLevelWithPrices(CustomerTables& tables, PriceLevelRecord& level);
[[nodiscard]] int AddStyleWithPrices(CustomerTables& tables, PriceStyleRecord& style);
// A price record of 0 for every style (of a level), or for every level (of a style).
[[nodiscard]] int AddPricesOfLevel(CustomerTables& tables, int32_t priceLevel);
[[nodiscard]] int AddPricesOfStyle(CustomerTables& tables, int32_t priceStyle);
