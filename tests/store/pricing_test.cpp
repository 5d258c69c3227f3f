// Costs and prices without a window: deleting all prices of a level or style, the sizes
// revert, the auto-adjust rules, the prices that follow REGULAR and the figures of the
// Pricing page's three views.
#include "store/CustomerTables.h"
#include "store/Pricing.h"
#include "store/VolumeConversions.h"
#include "tests/store/TablesFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tables on the folder "data" of the test's folder, beside which the standard sizes stand.
class Pricing : public TablesTest {
protected:
    // Runs the base setup first so `tables` exists, then makes the data folder and points the
    // tables at it; the standard sizes file written later stays in `dir`, one level above.
    void SetUp() override
    {
        TablesTest::SetUp();
        // Made before any WriteData call, so the tables written under data/ have a folder to go
        // into.
        fs::create_directories(dir / "data");
        tables->SetDataDir((dir / "data").string());
    }

    template <class R>
    void WriteData(const std::string& name, const std::vector<R>& records)
    {
        // Names are taken relative to the test folder, so each table lands beside the others in
        // data/.
        WriteTable("data/" + name, records);
    }
    // Reads a whole file as raw bytes; a file that cannot be opened reads as an empty string.
    std::string Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    template <class R>
    std::vector<R> ReadData(const std::string& name)
    {
        return ReadTable<R>("data/" + name);
    }

    // Puts the same rule in all three pour sizes, so a level either follows REGULAR in every size
    // or in none.
    static PriceLevelRecord Level(int32_t id, const char* name, int32_t mode = priceAdjustNone, float value = 0)
    {
        PriceLevelRecord l{.id = id};
        SetRecordText(l.name, name);
        for (int k = 0; k < 3; ++k) {
            l.adjustMode[k] = mode;
            l.adjustValue[k] = value;
        }
        return l;
    }
    static PriceStyleRecord Style(int32_t id, const char* name)
    {
        PriceStyleRecord s{.id = id};
        SetRecordText(s.name, name);
        return s;
    }
    // Sizes two and three default to 0, so most prices below carry only a first-size price.
    static PriceRecord Price(int32_t id, int32_t style, int32_t level, float p1, float p2 = 0, float p3 = 0)
    {
        return PriceRecord{.id = id, .priceStyle = style, .priceLevel = level, .prices = {p1, p2, p3}};
    }
    // Loads styles, then levels, then prices, and expects each to return 0; the tests call it
    // again whenever the files must be read afresh.
    void LoadPricing()
    {
        EXPECT_EQ(tables->LoadPriceStyles(), 0);
        EXPECT_EQ(tables->LoadPriceLevels(), 0);
        EXPECT_EQ(tables->LoadPrices(), 0);
    }
};

TEST_F(Pricing, DeletingALevelOrAStyleDropsAllItsPricesInOneSave)
{
    WriteData("pricelevels.db", std::vector{Level(1, "REGULAR"), Level(2, "HAPPY HOUR")});
    WriteData("pricestyles.db", std::vector{Style(1, "WELL"), Style(2, "CALL"), Style(3, "PREMIUM")});
    // Level 2 has a price of every style and an older second one for style 3.
    WriteData("prices.db", std::vector{Price(1, 1, 1, 4), Price(2, 2, 1, 5), Price(3, 3, 1, 6), Price(4, 1, 2, 3),
                                       Price(5, 2, 2, 4), Price(6, 3, 2, 5), Price(7, 3, 2, 9)});
    LoadPricing();
    // Level 2 owns prices 4 to 7, including the second record for style 3, so all four must go.
    ASSERT_EQ(tables->DeletePriceLevelAndPrices(2), 0);
    // Reloads, so the style deletion below starts from the tables as saved.
    LoadPricing();
    std::vector<int32_t> ids;
    for (const PriceRecord& p : ReadData<PriceRecord>("prices.db"))
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ReadData<PriceLevelRecord>("pricelevels.db").size(), 1u);

    // Runs on the tables as loaded after the level deletion; only price 3 is left with style 3.
    ASSERT_EQ(tables->DeletePriceStyleAndPrices(3), 0);
    ids.clear();
    for (const PriceRecord& p : ReadData<PriceRecord>("prices.db"))
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ReadData<PriceStyleRecord>("pricestyles.db").size(), 2u);
    // Only the three pricing tables are left in data/, so no side file outlives either save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 3);
}

TEST_F(Pricing, RevertSizesCopiesTheStarterRecordsAndAMissingStarterChangesNothing)
{
    SizeRecord own{.id = 3};
    SetRecordText(own.name, "JUG");
    own.size = 4000;
    WriteData("sizes.db", std::vector{own});
    const std::string before = Bytes(dir / "data" / "sizes.db");

    // No standard file exists yet: the call returns 1 and the user's own sizes.db is left byte for
    // byte.
    EXPECT_EQ(tables->RevertSizes((dir / "standard_sizes.db").string()), 1);
    EXPECT_EQ(Bytes(dir / "data" / "sizes.db"), before);

    std::vector<SizeRecord> standard(2);
    standard[0].id = 1;
    SetRecordText(standard[0].name, "750 ml");
    standard[0].size = 750;
    standard[1].id = 2;
    SetRecordText(standard[1].name, "1 Liter");
    standard[1].size = 1000;
    WriteTable("standard_sizes.db", standard);
    // A tail shorter than a record is no definition.
    std::ofstream(dir / "standard_sizes.db", std::ios::binary | std::ios::app) << "xyz";
    // Cleared so the check below sees the value the revert sets, not one left from earlier.
    model->lastSetupChange = 0;
    EXPECT_EQ(tables->RevertSizes((dir / "standard_sizes.db").string()), 0);
    // The data file gets only the two whole records of the standard file; the three-byte tail is
    // not copied.
    EXPECT_EQ(Bytes(dir / "data" / "sizes.db"), Bytes(dir / "standard_sizes.db").substr(0, 2 * SizeRecord::kSize));
    EXPECT_EQ(tables->sizeCount, 2);
    EXPECT_EQ(RecordText(tables->sizes[1].name), "1 Liter");
    // The user's own JUG, id 3, is gone from the index, not merged with the standard ones.
    EXPECT_EQ(FindById(tables->sizeById, 3), nullptr);
    EXPECT_EQ(model->lastSetupChange, 46000.5);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        names.push_back(e.path().filename().string());
    // The revert leaves no other file in data/.
    EXPECT_EQ(names, std::vector<std::string>{"sizes.db"});
}

TEST_F(Pricing, AdjustRulesAreReadAndShown)
{
    const QString notANumber = "The value entered is not a valid number.";
    const QString amountRange = "The value entered must be between -99999.99 and 99999.99.";
    // Every refused percentage, whatever it was refused for.
    const QString percentRange = "The percentage entered must be a whole number between -9999999 and 9999999.";
    struct Case {
        const char* text;
        bool parsed;
        int32_t mode;
        float value;
        // For a refused text this holds a key naming the refusal, mapped to its message in the
        // loop below.
        const char* shown; // or the refusal
    } cases[] = {
        {"NO", true, priceAdjustNone, 0, "NO"},
        {"  no ", true, priceAdjustNone, 0, "NO"},
        {"110%", true, priceAdjustPercent, 110, "110%"},
        {"-5", true, priceAdjustAmount, -5, "-5.00"},
        {"2.5", true, priceAdjustAmount, 2.5f, "2.50"},
        {" .75 ", true, priceAdjustAmount, 0.75f, "0.75"},
        // A rule keeps its sign; an amount is kept to the cents shown, in the range money has.
        {"-10%", true, priceAdjustPercent, -10, "-10%"},
        {"2.456", true, priceAdjustAmount, 2.46f, "2.46"},
        {"-99999.99", true, priceAdjustAmount, -99999.99f, "-99999.99"},
        {"9999999%", true, priceAdjustPercent, 9999999, "9999999%"},
        {"100000", false, 0, 0, "amount range"},
        {"99999999999", false, 0, 0, "amount range"},
        {"10000000%", false, 0, 0, "percent range"},
        // What no number the rule could hold reads as: nothing is stored for it.
        {"12.5%", false, 0, 0, "percent range"},
        {"abc%", false, 0, 0, "percent range"},
        {"%", false, 0, 0, "percent range"},
        {"letters", false, 0, 0, "not a number"},
        {"2,50", false, 0, 0, "not a number"},
        {"1e3", false, 0, 0, "not a number"},
        {"", false, 0, 0, "not a number"},
        {"   ", false, 0, 0, "not a number"},
    };
    for (const Case& c : cases) {
        QString refusal;
        const std::optional<AdjustRule> rule = ParseAdjustRule(c.text, &refusal);
        ASSERT_EQ(rule.has_value(), c.parsed) << c.text;
        if (!rule) {
            const std::string why = c.shown;
            // Any key other than the two ranges stands for the not-a-number message.
            EXPECT_EQ(refusal, why == "amount range" ? amountRange : why == "percent range" ? percentRange : notANumber)
                << c.text;
            continue;
        }
        EXPECT_EQ(rule->mode, c.mode) << c.text;
        EXPECT_FLOAT_EQ(rule->value, c.value) << c.text;
        EXPECT_EQ(AdjustRuleText(rule->mode, rule->value), c.shown) << c.text;
    }
    // A mode that is none of the known ones shows as empty text.
    EXPECT_EQ(AdjustRuleText(7, 1), "");
    // 110% of 4.00 is 4.40.
    EXPECT_FLOAT_EQ(*FollowRegular(priceAdjustPercent, 110, 4.0f), 4.4f);
    // 4.00 - 5.00 would be -1.00; a price that follows is held at 0.
    EXPECT_FLOAT_EQ(*FollowRegular(priceAdjustAmount, -5, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(*FollowRegular(priceAdjustAmount, 1.25f, 4.0f), 5.25f);
    // A level without a rule follows nothing: the result is empty, not a price.
    EXPECT_FALSE(FollowRegular(priceAdjustNone, 0, 4.0f));
    // A price that follows is one a price may be.
    EXPECT_EQ(*FollowRegular(priceAdjustPercent, 200, 99999.99f), 99999.99f);
    EXPECT_EQ(*FollowRegular(priceAdjustAmount, 99999.99f, 99999.99f), 99999.99f);
}

TEST_F(Pricing, ABottleSizeIsOneTheDefinitionsAndTheCostGridShowAsTyped)
{
    // With one millilitre per unit the top is 99999.9.
    EXPECT_EQ(BottleSizeRange(1).max, 99999.9);
    // In other units, no more millilitres than that.
    for (uint8_t system : {measurementSystemUS, measurementSystemImperial}) {
        for (double perUnit : {OuncesToMillilitres(1, system), GallonsToMillilitres(1, system)}) {
            const DecimalRange range = BottleSizeRange(perUnit);
            // Together with the next line: the top is the largest tenth of a unit that stays
            // within kMaxBottleMillilitres, since one more tenth passes it.
            EXPECT_LE(range.max * perUnit, kMaxBottleMillilitres) << perUnit;
            EXPECT_GT((range.max + 0.1) * perUnit, kMaxBottleMillilitres) << perUnit;
            EXPECT_EQ(range.decimals, 1);
        }
    }
    // In US ounces that top is 3381.3.
    EXPECT_EQ(BottleSizeRange(OuncesToMillilitres(1, measurementSystemUS)).max, 3381.3);
}

TEST_F(Pricing, LevelsFollowRegularByTheirRules)
{
    // Level 2 takes 110%, level 3 REGULAR - 5.00, level 4 has no rule; style 2 has no REGULAR price.
    WriteData("pricelevels.db", std::vector{Level(2, "HAPPY", priceAdjustPercent, 110), Level(1, "regular"),
                                            Level(3, "LATE", priceAdjustAmount, -5), Level(4, "OWN")});
    WriteData("pricestyles.db", std::vector{Style(1, "WELL"), Style(2, "CALL")});
    WriteData("prices.db", std::vector{Price(1, 1, 1, 4, 6, 8), Price(2, 1, 2, 1, 1, 1), Price(3, 1, 3, 1, 1, 1),
                                       Price(4, 1, 4, 1, 1, 1), Price(5, 2, 2, 7, 7, 7)});
    LoadPricing();
    // The REGULAR level is id 1, even though it is written second and named in lower case.
    EXPECT_EQ(RegularLevelId(*tables), 1);

    // A rule applied to one pour size of a level.
    ASSERT_EQ(ApplyLevelRule(*tables, *FindById(tables->priceLevelById, 2), 1), 0);
    EXPECT_FLOAT_EQ(tables->FindPrice(2, 1)->prices[0], 1);
    EXPECT_FLOAT_EQ(tables->FindPrice(2, 1)->prices[1], 6.6f);
    // Style 2 has no REGULAR price, so its level 2 price keeps its own 7.
    EXPECT_FLOAT_EQ(tables->FindPrice(2, 2)->prices[1], 7); // no REGULAR price to follow

    // A REGULAR price typed: every level with a rule follows, pour size by pour size.
    PriceRecord regular = *tables->FindPrice(1, 1);
    regular.prices[0] = 4.0f;
    regular.prices[2] = 10.0f;
    // Sizes 0 and 2 of WELL's REGULAR price become 4 and 10; size 1 stays 6.
    ASSERT_EQ(StorePrice(*tables, regular, nullptr), 0);
    const auto stored = ReadData<PriceRecord>("prices.db");
    // Still five records: the following prices are rewritten where they are, not added.
    ASSERT_EQ(stored.size(), 5u);
    // Level 2 at 110%: 4 gives 4.4 and 10 gives 11.
    EXPECT_FLOAT_EQ(stored[1].prices[0], 4.4f);
    EXPECT_FLOAT_EQ(stored[1].prices[2], 11.0f);
    // Level 3 at -5.00: 4 - 5 is held at 0, and 10 - 5 gives 5.
    EXPECT_FLOAT_EQ(stored[2].prices[0], 0.0f);
    EXPECT_FLOAT_EQ(stored[2].prices[2], 5.0f);
    // Level 4 has no rule and keeps 1; CALL's level 2 price, with no REGULAR price to follow,
    // keeps 7.
    EXPECT_FLOAT_EQ(stored[3].prices[0], 1.0f);
    EXPECT_FLOAT_EQ(stored[4].prices[0], 7.0f);
}

TEST_F(Pricing, NewLevelsAndStylesGetOnePriceEachWithItsOwnId)
{
    WriteData("pricelevels.db", std::vector{Level(1, "REGULAR"), Level(2, "HAPPY")});
    WriteData("pricestyles.db", std::vector{Style(1, "WELL"), Style(2, "CALL"), Style(3, "TOP")});
    WriteData("prices.db", std::vector{Price(2, 1, 1, 4)});
    LoadPricing();
    // Level 2 gets one price per style, 1 to 3, taking the free ids 1, 3 and 4 around the existing
    // id 2.
    ASSERT_EQ(AddPricesOfLevel(*tables, 2), 0);
    // Style 3 gets one price per level, ids 5 and 6, even though id 4 already prices style 3 at
    // level 2.
    ASSERT_EQ(AddPricesOfStyle(*tables, 3), 0);
    std::vector<std::array<int32_t, 3>> got;
    for (const PriceRecord& p : ReadData<PriceRecord>("prices.db"))
        got.push_back({p.id, p.priceStyle, p.priceLevel});
    EXPECT_EQ(got, (std::vector<std::array<int32_t, 3>>{{2, 1, 1}, {1, 1, 2}, {3, 2, 2}, {4, 3, 2}, {5, 3, 1}, {6, 3, 2}}));
    // The count covers the one price loaded and the five added.
    EXPECT_EQ(tables->priceCount, 6);
}

TEST_F(Pricing, SizesMatchByWholeMillilitresAndCostPerOunce)
{
    SizeRecord a{.id = 2}, b{.id = 1}, c{.id = 3};
    SetRecordText(a.name, "FIFTH");
    a.size = 750.4f;
    SetRecordText(b.name, "750 ml");
    b.size = 750;
    c.size = 0;
    WriteData("sizes.db", std::vector{a, b, c});
    EXPECT_EQ(tables->LoadSizes(), 0);
    // 750.4 and 750 both match as whole millilitres; the FIFTH record comes first in the file and
    // wins.
    EXPECT_EQ(MatchingSizeDefinition(*tables, 750.0f)->id, 2); // the first in file order
    // 750.9 still matches 750, so the fraction is cut off, not rounded.
    EXPECT_EQ(MatchingSizeDefinition(*tables, 750.9f)->id, 2);
    // 749.9 is 749 in whole millilitres, and no size has that.
    EXPECT_EQ(MatchingSizeDefinition(*tables, 749.9f), nullptr);
    // Half a millilitre matches the record of size 0.
    EXPECT_EQ(MatchingSizeDefinition(*tables, 0.5f)->id, 3);

    PumpRecord bottle{.number = 1, .brand = 1, .bottleSize = 1000, .bottleCost = 20};
    // 20.00 for 1000 ml, which is 33.81 US ounces, gives 0.59 an ounce.
    EXPECT_EQ(QString::asprintf("%.2f", CostPerOunce(bottle, measurementSystemUS)), "0.59");
    EXPECT_EQ(QString::asprintf("%.2f", MillilitresToOunces(1000, measurementSystemUS)), "33.81");
    EXPECT_EQ(QString::asprintf("%.2f", MillilitresToOunces(1000, measurementSystemImperial)), "35.20");
    bottle.bottleSize = 0;
    // A bottle without a size costs 0 an ounce rather than dividing by zero.
    EXPECT_EQ(CostPerOunce(bottle, measurementSystemUS), 0);

    EXPECT_EQ(SizeConversionText(MillilitresToOunces(750, measurementSystemUS)), "25.4");
    EXPECT_EQ(SizeConversionText(MillilitresToGallons(750, measurementSystemUS)), "0.2");
    // A large value is shown as 1234568.0, not 1234567.9.
    EXPECT_EQ(SizeConversionText(1234567.89), "1234568.0");
}

// POD 2 (index 1) on POP 1 (index 0): pump 1 a 750 ml bottle at 15.00, pump 2 without a size,
// NULL pump 1 a 1000 ml bottle at 30.00; buttons 1 brand, 2 cocktail, 3 brand without size,
// 4 NULL-pump brand, 5 a bad pour style, 6 a cocktail of bottles without size.
class PricingRows : public Pricing {
protected:
    void SetUp() override
    {
        Pricing::SetUp();
        WriteData("pricelevels.db", std::vector{Level(1, "REGULAR")});
        WriteData("pricestyles.db", std::vector{Style(1, "WELL")});
        WriteData("prices.db", std::vector{Price(1, 1, 1, 4, 0, 8)});
        PourStyleRecord shot{.id = 1};
        // Millilitres poured for pour sizes one to three of style 1; the cost figures below are
        // these times a bottle's cost per millilitre.
        shot.amounts[0] = 44.36f;
        shot.amounts[1] = 29.57f;
        shot.amounts[2] = 59.15f;
        WriteData("pourstyles.db", std::vector{shot});
        LoadPricing();
        EXPECT_EQ(tables->LoadPourStyles(), 0);

        // Set in memory on POP index 0, not loaded from files.
        tables->pumpCount[pop] = 2;
        tables->pumps[pop] = {{.number = 1, .brand = 1, .bottleSize = 750, .bottleCost = 15},
                              {.number = 2, .brand = 2, .bottleSize = 0, .bottleCost = 9}};
        tables->nullPumpCount[pop] = 1;
        tables->nullPumps[pop] = {{.number = 1, .brand = 3, .bottleSize = 1000, .bottleCost = 30}};
        // Every button uses price style 1; cocktails have a recipe and pour style -1.
        auto brand = [](int32_t n, int32_t pump, int32_t nullPump, int32_t pourStyle, int32_t recipe = 0) {
            return ButtonRecord{.number = n, .nullPump = nullPump, .pump = pump, .recipe = recipe, .priceStyle = 1,
                                .pourStyle = pourStyle};
        };
        tables->buttonCount[pod] = 6;
        tables->buttons[pod] = {brand(1, 1, 0, 1), brand(2, 0, 0, -1, 1), brand(3, 2, 0, 1),
                                brand(4, 1, 1, 1),  brand(5, 1, 0, 9),     brand(6, 0, 0, -1, 2)};
        RecipeRecord mix{.id = 1}, dry{.id = 2};
        SetRecordText(mix.name, "MIX");
        mix.ingredientButtons[0] = 1;
        mix.ingredientButtons[1] = 4;
        // Button 3's pump has no bottle size, so its amount adds nothing to the cost.
        mix.ingredientButtons[2] = 3;  // no bottle size: left out
        mix.ingredientButtons[3] = 99; // no such button: left out
        // Ingredient 1 pours 30, 31 and 32 ml over the three sizes, and ingredient 2 pours 15 ml
        // in each.
        for (int k = 0; k < 3; ++k) {
            mix.amounts[0][k] = 30.0f + k;
            mix.amounts[1][k] = 15.0f;
            mix.amounts[2][k] = 10.0f;
            mix.amounts[3][k] = 10.0f;
        }
        dry.ingredientButtons[0] = 3;
        dry.amounts[0][0] = 20;
        // The recipes are put in by hand, so the next two lines set the largest id and the index
        // themselves.
        tables->recipes[pod] = {mix, dry};
        tables->recipeMaxId[pod] = 2;
        // These point into recipes[pod]; changing that vector afterwards would leave them
        // dangling.
        tables->recipeById[pod] = {&tables->recipes[pod][0], &tables->recipes[pod][1]};
    }
    PricingFigures Figures(int button, int32_t view, int32_t level = 1)
    {
        // `button` is the button number, one more than its index in the POD's buttons.
        return PricingRowFigures(*tables, pop, pod, tables->buttons[pod][size_t(button) - 1], level, view);
    }
    static QString Text(const PricingFigures& f)
    {
        // A figure not shown reads as "-", as the page leaves the cell blank.
        if (!f.shown)
            return "-";
        return QString::asprintf("%.2f %.2f %.2f", f.values[0], f.values[1], f.values[2]);
    }
    // POP index 0 and POD index 1, as set up above.
    const int pop = 0, pod = 1;
};

TEST_F(PricingRows, TheThreeViewsOfEachKindOfButton)
{
    for (int b = 1; b <= 6; ++b)
        EXPECT_TRUE(HasPricingRow(*tables, pop, pod, tables->buttons[pod][size_t(b) - 1])) << b;
    // Only pumps 1 and 2 exist and the largest recipe id is 2, so neither button gets a row.
    ButtonRecord noPump{.number = 7, .pump = 3, .pourStyle = 1}, noRecipe{.number = 8, .recipe = 3, .pourStyle = -1};
    EXPECT_FALSE(HasPricingRow(*tables, pop, pod, noPump));
    EXPECT_FALSE(HasPricingRow(*tables, pop, pod, noRecipe));

    struct Case {
        int button;
        int32_t view;
        int32_t level;
        QString shown;
    } cases[] = {
        {1, pricingViewPrices, 1, "4.00 0.00 8.00"},
        {1, pricingViewPrices, 2, "-"}, // no price record of that level
        {1, pricingViewCost, 1, "0.89 0.59 1.18"},
        {1, pricingViewCostPercent, 1, "22.18 0.00 14.79"},
        {1, pricingViewCostPercent, 2, "-"},
        {3, pricingViewCost, 1, "0.00 0.00 0.00"},
        {3, pricingViewCostPercent, 1, "0.00 0.00 0.00"},
        {4, pricingViewCost, 1, "1.33 0.89 1.77"},
        {5, pricingViewPrices, 1, "4.00 0.00 8.00"},
        {5, pricingViewCost, 1, "-"}, // pour style 9 does not exist
        {5, pricingViewCostPercent, 1, "-"},
        // MIX: 30, 31, 32 ml at 0.02 a ml and 15 ml at 0.03, at prices 4, 0 and 8.
        {2, pricingViewCost, 1, "1.05 1.07 1.09"},
        {2, pricingViewCostPercent, 1, "26.25 0.00 13.63"},
        {2, pricingViewCostPercent, 2, "0.00 0.00 0.00"}, // a cocktail without a price shows 0
        {6, pricingViewCost, 1, "0.00 0.00 0.00"},
        {1, 7, 1, "-"},
    };
    // Button 1 costs 0.02 a ml (15.00 for 750 ml): 44.36 ml gives 0.89, and 0.8872 of a 4.00 price
    // is 22.18%; button 4's 30.00 for 1000 ml gives 0.03 a ml, so 44.36 ml gives 1.33; MIX costs
    // 30 × 0.02 + 15 × 0.03 = 1.05, and 1.05 of 4.00 is 26.25%.
    for (const Case& c : cases)
        EXPECT_EQ(Text(Figures(c.button, c.view, c.level)), c.shown) << c.button << " view " << c.view << " level " << c.level;

    // The cocktail's figures are the single-precision sums, not the double ones: 0.6f + 0.45f,
    // and 8 + 5.625 for the third percentage.
    EXPECT_EQ(Figures(2, pricingViewCost).values[0], double(1.05f));
    // 1.09 of a price of 8.00 gives exactly 13.625, which the page shows as 13.63.
    EXPECT_EQ(Figures(2, pricingViewCostPercent).values[2], 13.625);
}

} // namespace
