// The station image, pour times for amounts, the range lists, the data-view rows and the
// compares, on tables filled in memory.
#include "link/CommRequest.h"
#include "link/OnlineData.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Slot indices count from 0, so the POD in slot 2 is node 3 and the POP in slot 0 is node 1.
constexpr int kPod = 2;  // node 3
constexpr int kPop = 0;  // node 1

class OnlineData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh model for each test. The tables take `*model`, so the model must be created
        // first.
        model = std::make_unique<SystemModel>();
        model->activeSystems = model->liveSystems;
        tables = std::make_unique<CustomerTables>(*model);
        // Every base starts at -1, which PourTimeForAmount treats like 0: the uncalibrated factor
        // is used.
        for (int s = 0; s < kMaxSystems; ++s)
            for (int n = 0; n < kNodesPerSystem; ++n)
                for (int b = 0; b < kMaxOutputs; ++b)
                    model->basePourTimes[s][n][b] = -1;
        model->selectedPod = kPod;
        model->selectedPop = kPop;
        SystemRecord& sys = model->systems[0];
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[kPod].type = kNodePod;
        // connectedPop counts from 1, so kPop + 1 ties the POD to slot 0.
        sys.nodes[kPod].connectedPop = kPop + 1;
        sys.nodes[kPop].outputCount = 4;
        // Pour styles 1 and 2 by id, with size amounts of 44/60/88 and 40/60/80 ml.
        PourStyle(1, 44, 60, 88);
        PourStyle(2, 40, 60, 80);
        // The POP has 4 pumps and 252 NULL pumps. Only pump 1 carries a brand (Vodka), so pump 3
        // has none for the name tests.
        tables->pumpCount[kPop] = 4;
        tables->nullPumpCount[kPop] = 252;
        BrandRecord brand;
        brand.id = 1;
        std::strcpy(brand.name, "Vodka");
        tables->brands.push_back(brand);
        tables->brandById.push_back(&tables->brands[0]);
        tables->brandCount = tables->brandMaxId = 1;
        tables->pumps[kPop].resize(4);
        for (int i = 0; i < 4; ++i)
            tables->pumps[kPop][size_t(i)].number = i + 1;
        tables->pumps[kPop][0].brand = 1;
        tables->nullPumps[kPop].resize(252);
    }

    // Rebuilds pourStyleById after every push_back, because a push_back may reallocate pourStyles
    // and leave earlier pointers dangling. Count and max id both follow the vector's size.
    void PourStyle(int id, float a, float b, float c)
    {
        PourStyleRecord p;
        p.id = id;
        p.amounts[0] = a;
        p.amounts[1] = b;
        p.amounts[2] = c;
        tables->pourStyles.push_back(p);
        tables->pourStyleById.clear();
        for (auto& r : tables->pourStyles)
            tables->pourStyleById.push_back(&r);
        tables->pourStyleMaxId = tables->pourStyleCount = int32_t(tables->pourStyles.size());
    }

    // Grows the POD's button list up to `number`, numbering new buttons from 1. It keeps
    // buttonCount and the POD's outputCount equal to the list's size and returns the button at
    // number - 1. The reference is valid only until a later call grows the list.
    ButtonRecord& Button(int number)
    {
        auto& v = tables->buttons[kPod];
        while (int(v.size()) < number) {
            ButtonRecord b;
            b.number = int32_t(v.size()) + 1;
            v.push_back(b);
        }
        tables->buttonCount[kPod] = int32_t(v.size());
        model->systems[0].nodes[kPod].outputCount = int32_t(v.size());
        return v[size_t(number) - 1];
    }
    // Makes a brand button with pump and solenoid numbered from 1. A nullPump of 1 marks the pump
    // as a NULL pump, as StationImageOfBrandsNullPumpsEmptyButtonsAndCocktails shows.
    ButtonRecord& Brand(int number, int pump, int solenoid, int pourStyle, int nullPump = 0)
    {
        ButtonRecord& b = Button(number);
        b.pump = pump;
        b.solenoid = solenoid;
        b.pourStyle = pourStyle;
        b.nullPump = nullPump;
        return b;
    }
    // Ingredient i gets amount, 2 x amount and 3 x amount for the three sizes, so 10 gives 10, 20
    // and 30 ml. recipeById is resized to the new id and refilled, because the push_back may move
    // the stored recipes.
    void Recipe(int id, const char* name, std::initializer_list<int> ingredients, float amount)
    {
        RecipeRecord r;
        r.id = id;
        std::strcpy(r.name, name);
        int i = 0;
        for (int e : ingredients) {
            r.ingredientButtons[i] = e;
            for (int s = 0; s < 3; ++s)
                r.amounts[i][s] = amount * float(s + 1);
            ++i;
        }
        tables->recipes[kPod].push_back(r);
        tables->recipeById[kPod].assign(size_t(id), nullptr);
        for (auto& rec : tables->recipes[kPod])
            tables->recipeById[kPod][size_t(rec.id) - 1] = &rec;
        tables->recipeMaxId[kPod] = id;
        tables->recipeCount[kPod] = int32_t(tables->recipes[kPod].size());
    }

    // Image is the setup copy that BuildStationImage writes. Live is the live copy that the Online
    // views and compares read.
    NodeRecord& Image() { return model->systems[0].nodes[kPod]; }
    NodeRecord& Live() { return model->liveSystems[0].nodes[kPod]; }

    std::unique_ptr<SystemModel> model;
    std::unique_ptr<CustomerTables> tables;
};

TEST_F(OnlineData, PourTimeForAmountUsesTheCalibrationOrTheUncalibratedFactor)
{
    Brand(1, 1, 1, 1);
    Brand(2, 2, 2, 2);
    Brand(3, 3, 3, 0);
    model->basePourTimes[0][kPod][1] = 2000;
    // Base -1 and base 0 both count as uncalibrated: 44 x 40.577 = 1785.388, truncated to 1785.
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 0, 44), 1785);  // 44 x 40.577
    model->basePourTimes[0][kPod][0] = 0;
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 0, 44), 1785);
    // Calibrated case: base 2000 over style 2's size-1 amount of 40 ml, so 60 ml gives 2000 x 60 /
    // 40 = 3000.
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 1, 60), 3000);  // factor 2000 / 40
    // A button without a pour style, a negative or out-of-range button, and a zero amount all give
    // 0.
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 2, 44), 0);     // no pour style
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, -1, 44), 0);
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 0, 0), 0);
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 9, 44), 0);  // past the buttons
    // A calibration against a pour style without a first amount is not divided by zero.
    PourStyle(3, 0, 30, 60);
    Brand(4, 4, 4, 3);
    model->basePourTimes[0][kPod][3] = 900;
    // Style 3's size-1 amount is 0, so base 900 is not used. 30 ml goes through the uncalibrated
    // factor: 30 x 40.577 = 1217.31, truncated.
    EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 3, 30), int(30 * 40.577));
}

TEST_F(OnlineData, ACalibratedTimeIsMultipliedBeforeItIsDivided)
{
    // Base, size-1 amount, amount asked: the time, truncated.
    const struct {
        // With the multiplication first, 109 x 44 / 44 is exactly 109, and 109 x 60 / 44 = 6540 /
        // 44 = 148.6 truncates to 148.
        int32_t base;
        float size1, amount;
        int32_t time;
    } cases[] = {
        {109, 44, 44, 109}, // base / 44 x 44 is 108.99999...: one below the base
        {218, 44, 44, 218},
        {3999, 44, 44, 3999},
        {109, 44, 60, 148},
        {109, 44, 88, 218},
        {1785, 44, 60, 2434},
        {2000, 40, 60, 3000},
        {2000, 40, 30, 1500},
        {69999, 44, 44, 69999},
    };
    // Pour style 3 starts with zeros. Each case writes its size-1 amount into pourStyles[2], the
    // third style added, which button 1 uses.
    PourStyle(3, 0, 0, 0);
    Brand(1, 1, 1, 3);
    for (const auto& c : cases) {
        tables->pourStyles[2].amounts[0] = c.size1;
        model->basePourTimes[0][kPod][0] = c.base;
        EXPECT_EQ(PourTimeForAmount(*model, *tables, 0, kPod, 0, c.amount), c.time)
            << c.base << " at " << c.size1 << " ml, " << c.amount << " ml asked";
    }
    // At its own size-1 amount every base comes back as it is.
    for (const float size1 : {44.0f, 30.0f, 29.5735f, 35.5f, 22.18f}) {
        tables->pourStyles[2].amounts[0] = size1;
        int wrong = 0;
        // Every base from 1 to 69999 must come back unchanged, including at size-1 amounts that
        // are not whole numbers. Only the first three failures are reported, so one wrong factor
        // does not flood the log.
        for (int32_t base = 1; base < 70000; ++base) {
            model->basePourTimes[0][kPod][0] = base;
            if (PourTimeForAmount(*model, *tables, 0, kPod, 0, size1) != base && ++wrong <= 3)
                ADD_FAILURE() << "base " << base << " at " << size1 << " ml";
        }
        EXPECT_EQ(wrong, 0) << size1 << " ml";
    }
}

TEST_F(OnlineData, StationImageOfBrandsNullPumpsEmptyButtonsAndCocktails)
{
    Brand(1, 2, 5, 1);     // pump 2, solenoid 5
    Brand(2, 7, 6, 1, 1);  // NULL pump 7
    Button(3);             // neither pump nor solenoid
    Brand(4, 3, 4, 0);     // no pour style: valves, no times
    Button(5).pourStyle = -1;
    Button(5).recipe = 1;
    Button(6).pourStyle = -1;  // a cocktail as ingredient is not usable
    Button(1).basePlu = 101;
    Button(1).subOffset = 3;
    Recipe(1, "Mule", {1, 2, 6}, 10);
    Image().valveConnects[2][0] = {7, 7, 7};
    Image().pourTimes[1][3][0] = 55;
    // Builds the POD's image from the button table; the preset 7s and the 55 must be overwritten.
    BuildStationImage(*model, *tables);

    const NodeRecord& n = Image();
    // Valves are stored counting from 0: pump 2 gives airValve 1 and solenoid 5 gives liquidValve
    // 4. `pop` is the POP's slot.
    EXPECT_EQ(n.valveConnects[0][0].airValve, 1);
    EXPECT_EQ(n.valveConnects[0][0].pop, kPop);
    EXPECT_EQ(n.valveConnects[0][0].liquidValve, 4);
    EXPECT_EQ(n.pourTimes[0][0][0], 1785);
    EXPECT_EQ(n.pluTable[0].basePlu, 101);
    EXPECT_EQ(n.pluTable[0].subOffset, 3);
    // A NULL-pump brand has no air valve (-1) but keeps its liquid valve: solenoid 6 minus 1.
    EXPECT_EQ(n.valveConnects[1][0].airValve, -1);
    EXPECT_EQ(n.valveConnects[1][0].liquidValve, 5);
    EXPECT_GT(n.pourTimes[1][0][0], 0);
    EXPECT_EQ(n.pourTimes[1][3][0], 0);  // unused items are cleared
    // An empty button gets 0 in all three fields, overwriting the preset 7s.
    EXPECT_EQ(n.valveConnects[2][0].airValve, 0);
    EXPECT_EQ(n.valveConnects[2][0].pop, 0);
    EXPECT_EQ(n.valveConnects[2][0].liquidValve, 0);
    // Without a pour style the valves are still set (pump 3 gives 2), but no time is.
    EXPECT_EQ(n.valveConnects[3][0].airValve, 2);
    EXPECT_EQ(n.pourTimes[3][0][0], 0);
    // The cocktail: items A and B from buttons 1 and 2, C (a cocktail) and D, E unusable.
    EXPECT_EQ(n.valveConnects[4][0].airValve, 1);
    // Item A pours button 1's brand at size 2: 20 ml x 40.577 = 811.54, truncated to 811.
    EXPECT_EQ(n.pourTimes[4][0][1], int(20 * 40.577));
    EXPECT_EQ(n.valveConnects[4][1].airValve, -1);
    EXPECT_EQ(n.valveConnects[4][1].liquidValve, 5);
    // Item C names button 6, itself a cocktail, and items D and E have no ingredient. Each keeps
    // the POP but gets no valves and no time.
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(n.valveConnects[4][i].airValve, -1);
        EXPECT_EQ(n.valveConnects[4][i].pop, kPop);
        EXPECT_EQ(n.valveConnects[4][i].liquidValve, -1);
        EXPECT_EQ(n.pourTimes[4][i][0], 0);
    }
    // Six buttons were built, so six of each table count as read. The POP's first NULL pump is 5,
    // the number after its four pumps.
    EXPECT_EQ(n.valveConnectsRead, 6);
    EXPECT_EQ(n.pourTimesRead, 6);
    EXPECT_EQ(model->systems[0].nodes[kPop].firstNullPump, 5);
}

TEST_F(OnlineData, ANullPumpPastThePopsNullPumpsPoursFromAPump)
{
    // The POP has 252 NULL pumps: the last one has no pump; a number above it is a pump's.
    Brand(1, 252, 1, 1, 1);
    Brand(2, 253, 2, 1, 1);
    Brand(3, 251, 3, 1, 1);
    Button(4).pourStyle = -1;
    Button(4).recipe = 1;
    Recipe(1, "Both", {1, 2}, 10);
    BuildStationImage(*model, *tables);
    const NodeRecord& n = Image();
    // Pump 252 with the NULL flag has no air valve, and 251 is a NULL pump too. 253 lies above the
    // NULL pumps and pours from pump 253, giving air valve 252.
    EXPECT_EQ(n.valveConnects[0][0].airValve, -1);
    EXPECT_EQ(n.valveConnects[1][0].airValve, 252);
    EXPECT_EQ(n.valveConnects[2][0].airValve, -1);
    EXPECT_EQ(n.valveConnects[3][0].airValve, -1) << "the cocktail's first ingredient";
    EXPECT_EQ(n.valveConnects[3][1].airValve, 252) << "the cocktail's second ingredient";
    // In every case the liquid valve is the solenoid (1-3) counted from 0.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(n.valveConnects[b][0].liquidValve, b);
}

TEST_F(OnlineData, StationImageNeedsAPodAndAPop)
{
    Brand(1, 2, 5, 1);
    // With no POP selected nothing is built: times stay 0 and nothing counts as read.
    model->selectedPop = -1;
    BuildStationImage(*model, *tables);
    EXPECT_EQ(Image().pourTimes[0][0][0], 0);
    EXPECT_EQ(Image().valveConnectsRead, 0);
    // In the Customer Support view the image is what the Online page shows as read.
    model->selectedPop = kPop;
    model->viewType = viewTypeCustomerSupport;
    BuildStationImage(*model, *tables);
    // The live copy now holds the built time of 1785 for button 1.
    EXPECT_EQ(Live().pourTimes[0][0][0], 1785);
}

TEST_F(OnlineData, RangeListsAndViewCodes)
{
    // Buttons split into groups of `group`. The last group is cut off at the button count, a
    // one-button group shows a single number, and 0 buttons gives "1 - 0".
    struct Case {
        int buttons, group;
        QStringList items;
    } cases[] = {
        {8, 8, {"1 - 8"}},
        {9, 8, {"1 - 8", "9"}},
        {12, 8, {"1 - 8", "9 - 12"}},
        {40, 32, {"1 - 32", "33 - 40"}},
        {0, 8, {"1 - 0"}},
        {1, 32, {"1"}},
        {256, 32, {"1 - 32", "33 - 64", "65 - 96", "97 - 128", "129 - 160", "161 - 192", "193 - 224", "225 - 256"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonRangeItems(c.buttons, c.group), c.items) << c.buttons << "/" << c.group;
    EXPECT_EQ(OnlineViewBits(kOnlineSystemStatus), 0x3u);
    EXPECT_EQ(OnlineViewBits(kOnlinePLUs), uint32_t(commOpReadPLUs));
    EXPECT_EQ(OnlineViewBits(kOnlineReadFromPODs), 0u);
    EXPECT_EQ(OnlineViewGroupSize(kOnlinePourTimes), 8);
    EXPECT_EQ(OnlineViewGroupSize(kOnlineNumberOfPours), 32);
}

TEST_F(OnlineData, RowsNameBrandsAndCocktailsAndLeaveUnnamedButtonsEmpty)
{
    Brand(1, 1, 1, 1);            // pump 1: Vodka
    Brand(2, 3, 2, 1);            // pump 3 without a brand: "Pump #3"
    Brand(3, 9, 3, 1);            // pump 9 past the POP's pumps: no name
    Button(4).pourStyle = -1;     // cocktail with a missing second ingredient
    Button(4).recipe = 1;
    Recipe(1, "Mule", {1, 0, 2}, 10);
    // Live values the rows must show: button 1 item A's connects, button 4 item C's size-2 time
    // and button 2's PLU.
    Live().valveConnects[0][0] = {-1, 0, 4};
    Live().pourTimes[3][2][1] = 77;
    Live().pluTable[1] = {200, 2};

    // One PLU row per button: number, name, base PLU and sub offset.
    auto plu = OnlineViewRows(*model, *tables, kOnlinePLUs, 0, 4, false);
    ASSERT_EQ(plu.size(), 4u);
    EXPECT_EQ(plu[0].cells, QStringList({"1", "Vodka", "0", "0"}));
    EXPECT_EQ(plu[1].cells, QStringList({"2", "Pump #3", "200", "2"}));
    EXPECT_EQ(plu[2].cells[1], "");
    EXPECT_EQ(plu[3].cells[1], "Mule");
    EXPECT_EQ(plu[3].button, 4);

    // Five rows per button, one per item, so 4 buttons give 20 rows.
    auto valves = OnlineViewRows(*model, *tables, kOnlineValveConnects, 0, 4, false);
    ASSERT_EQ(valves.size(), 20u);
    // Valve numbers are shown counting from 1, so pop slot 0 shows as 1 and liquid valve 4 as 5. A
    // brand's rows after item A are empty but still carry button 1 and item 2.
    EXPECT_EQ(valves[0].cells, QStringList({"1", "Vodka", "-", "-", "0", "1", "5"}));  // -1 shows 0
    EXPECT_EQ(valves[1].cells, QStringList(7, ""));
    EXPECT_EQ(valves[1].button, 1);
    EXPECT_EQ(valves[1].item, 2);
    // Row 10 is button 3's item A. Pump 9 is past the POP's four pumps, so the button has no name
    // and its cells are empty after the number.
    EXPECT_EQ(valves[10].cells, QStringList({"3", "", "", "", "", "", ""}));  // no name: empty rows

    // Button 4, from index 3. The cocktail's row A names the recipe and its ingredient Vodka;
    // ingredient 0 leaves row B empty, and row C is button 2's Pump #3 with 77 at size 2.
    auto pours = OnlineViewRows(*model, *tables, kOnlinePourTimes, 3, 1, false);
    ASSERT_EQ(pours.size(), 5u);
    EXPECT_EQ(pours[0].cells, QStringList({"4", "Mule", "Vodka", "0", "0", "0"}));
    EXPECT_EQ(pours[1].cells, QStringList(6, ""));  // ingredient 0: empty B row
    EXPECT_EQ(pours[2].cells, QStringList({"", "", "Pump #3", "0", "77", "0"}));

    // Live Data Mode: no names, every item's values.
    auto live = OnlineViewRows(*model, *tables, kOnlineValveConnects, 0, 1, true);
    EXPECT_EQ(live[0].cells, QStringList({"1", "", "A", "", "0", "1", "5"}));
    // Row 4 is button 1's item E; its zeros show as 1 because valve numbers are displayed from 1.
    EXPECT_EQ(live[4].cells, QStringList({"", "", "E", "", "1", "1", "1"}));
    // Buttons beyond the setup show their values without names.
    Live().tallies[5][2] = 9;
    auto tallies = OnlineViewRows(*model, *tables, kOnlineNumberOfPours, 5, 1, false);
    // Button 6 lies past the four that are set up, yet its tally of 9 at index 2 is still shown.
    EXPECT_EQ(tallies[0].cells, QStringList({"6", "", "0", "0", "9"}));
}

TEST_F(OnlineData, DataCompareFindsTheFirstDifferenceAndTooManyButtons)
{
    // 36 brand buttons, all on pump 1, with solenoids cycling through 1-8.
    for (int b = 1; b <= 36; ++b)
        Brand(b, 1, b % 8 + 1, 1);
    BuildStationImage(*model, *tables);
    // With the live copy equal to the image, no view reports a difference.
    Live() = Image();
    for (int view : {kOnlinePLUs, kOnlinePourTimes, kOnlineValveConnects, kOnlineNumberOfPours})
        EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 32, 4, view), "") << view;
    // Button 34 (index 33) lies within start 32, count 4 (buttons 33-36), so the change is found.
    // Start 0, count 8 does not reach it.
    Live().pourTimes[33][0][2] += 1;
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 32, 4, kOnlinePourTimes),
              "The Pour Time data in the POD does not match the database!");
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 0, 8, kOnlinePourTimes), "");  // outside the range
    // Button 1 item E's pop now differs from the image.
    Live().valveConnects[0][4].pop = 3;
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 0, 8, kOnlineValveConnects),
              "The Valve Connect data in the POD does not match the database!");
    Live().pluTable[35].subOffset = 1;
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 32, 4, kOnlinePLUs),
              "The PLU data in the POD does not match the database!");
    // Asking for 8 buttons from index 32 reaches past the 36 in the database. Number of Pours
    // gives no text even for that range.
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 32, 8, kOnlinePLUs),
              "The POD data has a more buttons than the database, cannot verify data!");
    EXPECT_EQ(VerifyOnlineDataText(*model, *tables, 32, 8, kOnlineNumberOfPours), "");
}

TEST_F(OnlineData, SystemStatusCompare)
{
    SystemRecord& live = model->liveSystems[0];
    SystemRecord& setup = model->systems[0];
    setup.nodeSlots[kControllerIndex].type = kNodeController;
    setup.nodes[kPop].firstNullPump = 5;
    // The live copy starts as a copy of the setup, with a controller and the POP's first NULL pump
    // at 5, so no text is expected.
    live = setup;
    EXPECT_EQ(VerifySystemStatusText(*model), "");

    // Each case changes one field of a fresh copy. The POD going offline alone reads as offline,
    // but with a POD also appearing in slot 5 the message becomes a layout mismatch.
    struct Case {
        const char* what;
        std::function<void(SystemRecord&)> change;
        QString text;
    } cases[] = {
        {"no POP", [](SystemRecord& l) { l.nodeSlots[kPop].type = kNodeEmpty; },
         "There is no POP on the system!  Make sure you don't have a POD where a POP should be, and that no nodes "
         "are offline."},
        {"POD offline", [](SystemRecord& l) { l.nodeSlots[kPod].type = kNodeEmpty; },
         "Some nodes appear to be offline."},
        {"offline then wrong type",
         [](SystemRecord& l) {
             l.nodeSlots[kPod].type = kNodeEmpty;
             l.nodeSlots[5].type = kNodePod;
         },
         "Node locations and/or types do not match the database for this system!"},
        {"pump max", [](SystemRecord& l) { l.nodes[kPop].outputCount = 5; },
         "Pump max does not match the database for one or more POP nodes."},
        {"first NULL", [](SystemRecord& l) { l.nodes[kPop].firstNullPump = 9; },
         "First NULL does not match the database for one or more POP nodes."},
        {"button max", [](SystemRecord& l) { l.nodes[kPod].outputCount = 12; },
         "Button max does not match the database for one or more POD nodes."},
    };
    for (const Case& c : cases) {
        live = setup;
        c.change(live);
        EXPECT_EQ(VerifySystemStatusText(*model), c.text) << c.what;
    }
    // From 128 pumps on, the first NULL pump is not compared.
    setup.nodes[kPop].outputCount = 128;
    live = setup;
    // Below 128 pumps, a firstNullPump of 0 would differ from the setup's 5.
    live.nodes[kPop].firstNullPump = 0;
    EXPECT_EQ(VerifySystemStatusText(*model), "");
}

// ParseStatusNumber accepts trimmed whole numbers from 1 to 256 for the status maxima and up to
// 8223 for the pump delay. PumpDelayWriteValue maps 40, 64, 100 and 8223 to 0, 1, 2 and 255, and 0
// to 0.
TEST(OnlineStatusEntry, NumbersInRangeAndThePumpDelayByte)
{
    int v = -5;
    EXPECT_TRUE(ParseStatusNumber("256", kStatusMaxLow, kStatusMaxHigh, v));
    EXPECT_EQ(v, 256);
    EXPECT_TRUE(ParseStatusNumber(" 1 ", kStatusMaxLow, kStatusMaxHigh, v));
    EXPECT_EQ(v, 1);
    for (const char* bad : {"", "-", "0", "257", "-1", "12x", "1.5"})
        EXPECT_FALSE(ParseStatusNumber(bad, kStatusMaxLow, kStatusMaxHigh, v)) << bad;
    EXPECT_TRUE(ParseStatusNumber("8223", kPumpDelayLow, kPumpDelayHigh, v));
    EXPECT_FALSE(ParseStatusNumber("8224", kPumpDelayLow, kPumpDelayHigh, v));
    EXPECT_EQ(PumpDelayWriteValue(40), 0);
    EXPECT_EQ(PumpDelayWriteValue(64), 1);
    EXPECT_EQ(PumpDelayWriteValue(100), 2);
    EXPECT_EQ(PumpDelayWriteValue(0), 0);
    EXPECT_EQ(PumpDelayWriteValue(8223), 255);
}

} // namespace
