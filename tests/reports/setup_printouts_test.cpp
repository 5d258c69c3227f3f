// The setup data printouts without a window: numbers from grid texts, amounts, the dispenser
// rows with their ingredient walk, and the four printouts as prepared text.
#include "reports/SetupPrintouts.h"
#include "store/CustomerTables.h"

#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Index into the per-node tables; the printouts show a node as index plus one, so index 0 appears
// as POP 1.
constexpr int kPop = 0; // node 1, 40 pumps and some NULL pumps
constexpr int kPod = 1; // node 2

// Gives every prepare call the same clock value, so the printed time cannot differ between runs.
report::PrepareOptions FixedClock()
{
    report::PrepareOptions o;
    o.now = [] { return 39000.5; };
    return o;
}

TEST(SetupPrintoutNumbers, AmountsAndGridCells)
{
    struct AmountCase {
        double value;
        const char* text;
    };
    // AmountText rounds to at most three decimals but always keeps one: 14.7868 gives 14.787, 30
    // gives 30.0, 1.25 stays 1.25, 0.0004 rounds to 0.0, and 2.0005 rounds up to 2.001.
    for (const AmountCase& c : {AmountCase{14.7868, "14.787"}, {30, "30.0"}, {1.25, "1.25"}, {0, "0.0"},
                                {1234.5, "1234.5"}, {0.0004, "0.0"}, {2.0005, "2.001"}})
        EXPECT_EQ(AmountText(c.value), c.text) << c.value;
    // Widening 14.7868f to double does not give exactly 14.7868, yet it must still print as
    // 14.787.
    EXPECT_EQ(AmountText(double(14.7868f)), "14.787") << "a stored float amount";

    // A user's locale with a decimal comma changes neither reading nor writing. Where the machine
    // has not generated it, the build has made it (LOCPATH is read by each setlocale).
    struct RestoreLocale {
        // The name is copied into a std::string because a later setlocale call may overwrite the
        // buffer it returns.
        const std::string old = std::setlocale(LC_ALL, nullptr);
        // The destructor also runs when an ASSERT below leaves the test early, so later tests in
        // the process see the C locale in both C and Qt again.
        ~RestoreLocale()
        {
            QLocale::setDefault(QLocale::c());
            std::setlocale(LC_ALL, old.c_str());
        }
    } restore;
    // The machine's own locale is tried first; the test's locale directory is only a fallback.
    bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!comma) {
        // A missing LOCPATH and an empty one are told apart by the null check, so the variable can
        // be unset again rather than left empty.
        const char* path = std::getenv("LOCPATH");
        const std::string oldPath = path ? path : "";
        ::setenv("LOCPATH", CORVANE_TEST_LOCALES, 1);
        // A second attempt with LOCPATH pointed at the build's locale directory.
        comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // LOCPATH is put back at once so nothing after this point depends on the test directory.
        if (path)
            ::setenv("LOCPATH", oldPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    // The test checks for the comma itself, not only for a successful setlocale, because a locale
    // with that name but a dot would prove nothing.
    ASSERT_TRUE(comma && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
        << "no de_DE.UTF-8 locale with a decimal comma, neither on the machine nor in " CORVANE_TEST_LOCALES
           " (the build makes it with localedef from the package locales)";
    // The Qt default locale is switched too, so both the C and the Qt number handling would use a
    // comma if the code relied on either.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct CellCase {
        const char* text;
        double value;
    };
    // Even under the German locale, GridCellNumber reads the dot as the decimal point and trims
    // spaces. Empty text, "abc" and a lone "-" all give 0, while "-1.75" keeps its sign.
    for (const CellCase& c : {CellCase{"12.50", 12.5}, {" 3.25 ", 3.25}, {"", 0}, {"abc", 0}, {"-", 0}, {"-1.75", -1.75}})
        EXPECT_DOUBLE_EQ(GridCellNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // AmountText also still writes a dot while the comma locale is active.
    EXPECT_EQ(AmountText(2.5), "2.5");
}

// A POD of six buttons on a POP of 40 pumps:
//   1 brand, pump 1 "Kestrel Gin", solenoid 1, PLU 101, "Shot", "Well"
//   2 brand, NULL pump 3 "Harbour Rum", solenoid 2, pour style 0, group 0
//   3 cocktail "Duo": slot 1 button 1 (14.7868/30/1.25 ml), slot 2 button 2, slot 3 button 4,
//     slot 4 empty, slot 5 button 1 (past the gap: not printed)
//   4 cocktail whose recipe does not exist
//   5 brand without a pump; pour style 7 and group 9 that do not exist
//   6 brand, pump 41 (beyond the POP's 40)
class DispenserRows : public ::testing::Test {
protected:
    // The model is declared before the tables, so it is built first and destroyed last, and the
    // reference the tables hold stays valid.
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CustomerTables> tables = std::make_unique<CustomerTables>(*model);
    CustomerTables& t = *tables;

    void SetUp() override
    {
        Brand(1, "Kestrel Gin");
        Brand(2, "Harbour Rum");
        // Brand only fills the vectors; the count and the highest id have to be set by hand.
        t.brandMaxId = 2;
        t.brandCount = 2;

        t.pumpCount[kPop] = 40;
        t.pumps[kPop].resize(40);
        for (int i = 0; i < 40; ++i)
            t.pumps[kPop][size_t(i)].number = i + 1;
        t.pumps[kPop][0].brand = 1;
        t.nullPumpCount[kPop] = 5;
        t.nullPumps[kPop].resize(5);
        for (int i = 0; i < 5; ++i)
            t.nullPumps[kPop][size_t(i)].number = i + 1;
        // The null pump numbered 3 gets brand 2. The rows print it as pump 43, which is the POP's
        // 40 pumps plus 3.
        t.nullPumps[kPop][2].brand = 2;

        PourStyleRecord shot;
        shot.id = 1;
        std::strcpy(shot.name, "Shot");
        t.pourStyles = {shot};
        t.pourStyleCount = t.pourStyleMaxId = 1;
        // The lookup holds a pointer into pourStyles, so that vector must not grow after this
        // point or the pointer dangles. The same holds for the button groups and recipes below.
        t.pourStyleById = {&t.pourStyles[0]};
        ButtonGroupRecord well;
        well.id = 1;
        std::strcpy(well.name, "Well");
        t.buttonGroups = {well};
        t.buttonGroupCount = t.buttonGroupMaxId = 1;
        t.buttonGroupById = {&t.buttonGroups[0]};

        // The arguments are number, null-pump flag, pump, pour style and group. Cocktail buttons 3
        // and 4 carry pour style -1 and print COCKTAIL in the style column.
        t.buttons[kPod] = {Button(1, 0, 1, 1, 1), Button(2, 1, 3, 0, 0), Button(3, 0, 0, -1, 0),
                           Button(4, 0, 0, -1, 0), Button(5, 0, 0, 7, 9), Button(6, 0, 41, 1, 1)};
        // Only button 1 has a PLU; every other row prints 0.
        t.buttons[kPod][0].basePlu = 101;
        t.buttons[kPod][2].recipe = 1;
        // No recipe with id 2 exists, so button 4 prints as a cocktail without a name or
        // ingredients.
        t.buttons[kPod][3].recipe = 2;
        t.buttonCount[kPod] = 6;
        RecipeRecord duo;
        duo.id = 1;
        std::strcpy(duo.name, "Duo");
        // Each slot names a button number, and 0 ends the walk, so the trailing 1 in slot 5 is
        // never reached.
        const int32_t inSlots[5] = {1, 2, 4, 0, 1};
        std::memcpy(duo.ingredientButtons, inSlots, sizeof inSlots);
        // The first index is the slot and the second is one of the three amounts. Amounts that are
        // not set print as 0.0.
        duo.amounts[0][0] = 14.7868f;
        duo.amounts[0][1] = 30;
        duo.amounts[0][2] = 1.25f;
        // 29.5735 ml is one U.S. fluid ounce, which the ounce checks below depend on.
        duo.amounts[1][0] = 29.5735f;
        t.recipes[kPod] = {duo};
        t.recipeCount[kPod] = t.recipeMaxId[kPod] = 1;
        t.recipeById[kPod] = {&t.recipes[kPod][0]};
    }
    // After each push_back the whole brandById lookup is rebuilt, because the push_back may
    // reallocate and leave earlier pointers dangling.
    void Brand(int id, const char* name)
    {
        BrandRecord b;
        b.id = id;
        std::strcpy(b.name, name);
        t.brands.push_back(b);
        t.brandById.clear();
        for (BrandRecord& r : t.brands)
            t.brandById.push_back(&r);
    }
    static ButtonRecord Button(int number, int nullPump, int pump, int pourStyle, int group)
    {
        ButtonRecord b;
        b.number = number;
        b.nullPump = nullPump;
        b.pump = pump;
        // The solenoid equals the button number, so the solenoid column can be predicted from the
        // button alone.
        b.solenoid = number;
        b.pourStyle = pourStyle;
        b.buttonGroup = group;
        return b;
    }
    static QString Texts(const DispenserRow& r)
    {
        // Joins the seven printed columns with '|' so a whole row can be compared in one
        // expectation.
        return QStringList{r.button, r.name, r.pump, r.solenoid, r.plu, r.pourStyle, r.buttonGroup}.join('|');
    }
    static QString Texts(const DispenserIngredientRow& r)
    {
        return QStringList{r.button, r.name, r.pump, r.solenoid, r.amounts[0], r.amounts[1], r.amounts[2]}.join('|');
    }
};

TEST_F(DispenserRows, ButtonsAndTheIngredientWalk)
{
    const auto rows = BuildDispenserRows(t, kPop, kPod, measurementMillilitres, measurementSystemUS);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(Texts(rows[0]), "1|Kestrel Gin|1|1|101|Shot|Well");
    EXPECT_EQ(Texts(rows[1]), "2|Harbour Rum|43|2|0|-|-") << "NULL pump 3 of a POP with 40 pumps; style and group 0";
    EXPECT_EQ(Texts(rows[2]), "3|Duo|-|-|0|COCKTAIL|-");
    EXPECT_EQ(Texts(rows[3]), "4|-|-|-|0|COCKTAIL|-") << "a recipe that does not exist";
    EXPECT_EQ(Texts(rows[4]), "5|-|-|5|0|-|-") << "no pump; ids that do not exist";
    EXPECT_EQ(Texts(rows[5]), "6|-|-|6|0|Shot|Well") << "a pump beyond the POP's count";

    ASSERT_EQ(rows[2].ingredients.size(), 3u) << "the walk ends at the empty fourth slot";
    // The ingredient rows take their name, pump and solenoid from the ingredient button: button 1
    // gives Kestrel Gin on pump 1.
    EXPECT_EQ(Texts(rows[2].ingredients[0]), "1|Kestrel Gin|1|1|14.787|30.0|1.25");
    EXPECT_EQ(Texts(rows[2].ingredients[1]), "2|Harbour Rum|43|2|29.573|0.0|0.0");
    EXPECT_EQ(Texts(rows[2].ingredients[2]), "4|-|-|-|-|-|-") << "an ingredient that is itself a cocktail";
    // Only button 3, the cocktail whose recipe exists, gets ingredient rows.
    for (size_t i : {0u, 1u, 3u, 4u, 5u})
        EXPECT_TRUE(rows[i].ingredients.empty()) << "button " << i + 1;

    const auto ounces = BuildDispenserRows(t, kPop, kPod, measurementOunces, measurementSystemUS);
    EXPECT_EQ(ounces[2].ingredients[1].amounts[0], "1.0") << "29.5735 ml in U.S. ounces";
    const auto imperial = BuildDispenserRows(t, kPop, kPod, measurementOunces, measurementSystemImperial);
    // One imperial fluid ounce is about 28.413 ml, so 29.5735 divided by 28.413 is about 1.0408,
    // which prints as 1.041.
    EXPECT_EQ(imperial[2].ingredients[1].amounts[0], "1.041");

    // Slots 1 and 2 filled, none in slot 3: two ingredient rows.
    t.recipes[kPod][0].ingredientButtons[2] = 0;
    EXPECT_EQ(BuildDispenserRows(t, kPop, kPod, measurementMillilitres, 0)[2].ingredients.size(), 2u);
    // A slot naming a button beyond the POD's count ends the walk too.
    t.recipes[kPod][0].ingredientButtons[1] = 7;
    // The POD has 6 buttons, so slot 2 naming button 7 leaves only slot 1 as an ingredient.
    EXPECT_EQ(BuildDispenserRows(t, kPop, kPod, measurementMillilitres, 0)[2].ingredients.size(), 1u);
}

TEST_F(DispenserRows, NoPopAndNoPod)
{
    const auto rows = BuildDispenserRows(t, -1, kPod, measurementMillilitres, 0);
    ASSERT_EQ(rows.size(), 6u);
    // Without a POP the name and pump print as "-", while the solenoid, PLU, style and group still
    // come from the button.
    EXPECT_EQ(Texts(rows[0]), "1|-|-|1|101|Shot|Well") << "a POP of -1 has no pumps";
    EXPECT_EQ(Texts(rows[2].ingredients[0]), "1|-|-|1|14.787|30.0|1.25");
    // Node index 1 has no pumps, so used as a POP it behaves like no POP at all.
    EXPECT_EQ(Texts(BuildDispenserRows(t, kPod, kPod, measurementMillilitres, 0)[0]), "1|-|-|1|101|Shot|Well")
        << "a node that is no POP";
    EXPECT_TRUE(BuildDispenserRows(t, kPop, -1, measurementMillilitres, 0).empty());
    EXPECT_TRUE(BuildDispenserRows(t, kPop, 5, measurementMillilitres, 0).empty()) << "a POD without a button table";
    // The rows stay capped at the six buttons that the table actually holds.
    t.buttonCount[kPod] = 9; // more than the table holds
    EXPECT_EQ(BuildDispenserRows(t, kPop, kPod, measurementMillilitres, 0).size(), 6u);
}

TEST_F(DispenserRows, DispenserPrintout)
{
    SetupReports r;
    r.podIndex = kPod;
    r.podName = "Front Bar";
    r.measurement = measurementMillilitres;
    // SetupReports prints rows built beforehand; it does not read the tables itself.
    r.dispenserRows = BuildDispenserRows(t, kPop, kPod, measurementMillilitres, 0);
    report::PreparedDocument doc;
    QString error;
    ASSERT_TRUE(r.PrepareDispenser(doc, FixedClock(), &error)) << error.toStdString();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList lines = doc.pageText(0).split('\n');
    // indexOf gives -1 for a missing line, so EXPECT_GE(..., 0) checks that the line is present.
    auto at = [&](const QString& line) { return lines.indexOf(line); };
    EXPECT_GE(at("Dispenser Information"), 0);
    EXPECT_GE(at("POD 2: Front Bar"), 0);
    // The dispenser lines below are located relative to this row, so their order is checked, not
    // only their presence.
    const int duo = at("3 | Duo | - | - | 0 | COCKTAIL | -");
    ASSERT_GE(duo, 0) << doc.pageText(0).toStdString();
    EXPECT_EQ(lines[duo + 1], "Btn | Ingredient | Pump | Sol | Amount 1 (ml) | Amount 2 (ml) | Amount 3 (ml)");
    EXPECT_EQ(lines[duo + 2], "1 | Kestrel Gin | 1 | 1 | 14.787 | 30.0 | 1.25");
    EXPECT_EQ(lines[duo + 3], "2 | Harbour Rum | 43 | 2 | 29.573 | 0.0 | 0.0");
    EXPECT_EQ(lines[duo + 4], "4 | - | - | - | - | - | -");
    EXPECT_EQ(lines[duo + 5], "4 | - | - | - | 0 | COCKTAIL | -") << "the next button, not a repeated ingredient";
    EXPECT_EQ(lines.count("Btn | Ingredient | Pump | Sol | Amount 1 (ml) | Amount 2 (ml) | Amount 3 (ml)"), 1)
        << "ingredient heads only over a cocktail with ingredients";
    EXPECT_EQ(lines[at("1 | Kestrel Gin | 1 | 1 | 101 | Shot | Well") + 1], "2 | Harbour Rum | 43 | 2 | 0 | - | -")
        << "a brand button prints no ingredients";
    EXPECT_GE(at("6 | - | - | 6 | 0 | Shot | Well"), 0);
    EXPECT_TRUE(doc.pageText(0).contains("Page: 1 of 1"));

    // Variables answer as the layout asks; a name not listed gets no answer.
    EXPECT_EQ(r.frReportDispenserGetValue("PODNumber").toInt(), 2);
    EXPECT_FALSE(r.frReportDispenserGetValue("Brand").isValid());

    r.measurement = measurementOunces;
    r.dispenserRows.clear();
    ASSERT_TRUE(r.PrepareDispenser(doc, FixedClock(), &error));
    // The same doc is prepared again, replacing the earlier page text.
    EXPECT_FALSE(doc.pageText(0).contains("Amount 1")) << "no rows, no ingredient heads";
}

TEST(SetupPrintouts, CostPriceAndPopInformation)
{
    SetupReports r;
    r.popIndex = 0;
    r.popName = "Pump Room";
    report::PreparedDocument doc;
    QString error;
    // A Cost grid with only its header row prints no item rows.
    ASSERT_TRUE(r.PrepareCost(doc, FixedClock(), &error)) << error.toStdString();
    // With no rows, the two "----" rule lines stand next to each other with nothing between them.
    EXPECT_TRUE(doc.pageText(0).contains("Cost Information\nPOP 1: Pump Room\nPmp | Brand | Size | Cost | Cost/Oz\n----\n"
                                         "----\nPrinted: "))
        << doc.pageText(0).toStdString();

    // Cost cells are read as numbers and written with two decimals, so both the empty cell and "x"
    // print 0.00.
    r.costRows = {{"1", "Kestrel Gin", "Liter", "18.00", "0.53"}, {"2", "Pump #2", "750 ml", "", "x"}};
    ASSERT_TRUE(r.PrepareCost(doc, FixedClock(), &error));
    EXPECT_TRUE(doc.pageText(0).contains("1 | Kestrel Gin | Liter | 18.00 | 0.53\n2 | Pump #2 | 750 ml | 0.00 | 0.00\n"))
        << doc.pageText(0).toStdString();

    r.podIndex = 2;
    r.podName = "Patio";
    r.priceLevel = "HAPPY HOUR";
    r.priceRows = {{"1", "Kestrel Gin", "Well", "4.50", "", "9"}};
    struct TitleCase {
        int view;
        const char* heads;
    };
    // The pricing view picks the column heads: 0 gives prices, 1 gives costs, 2 gives cost
    // percentages, and 3 switches to a button, name and price-style layout.
    for (const TitleCase& c : {TitleCase{0, "PS1 Price | PS2 Price | PS3 Price"}, {1, "PS1 Cost | PS2 Cost | PS3 Cost"},
                               {2, "PS1 Cost % | PS2 Cost % | PS3 Cost %"}, {3, "Btn | Name | Price Style\n"}}) {
        r.pricingView = c.view;
        ASSERT_TRUE(r.PreparePrice(doc, FixedClock(), &error));
        EXPECT_TRUE(doc.pageText(0).contains(c.heads)) << c.view << doc.pageText(0).toStdString();
    }
    r.pricingView = 2;
    // The variable follows the current pricingView directly, without another prepare call.
    EXPECT_EQ(r.frReportPriceGetValue("Price2Title").toString(), "PS2 Cost %");
    EXPECT_TRUE(doc.pageText(0).contains("Retail Price Information\nPOD 3: Patio\nPrice Level: HAPPY HOUR\n"));
    EXPECT_TRUE(doc.pageText(0).contains("1 | Kestrel Gin | Well | 4.50 | 0.00 | 9.00\n")) << "an empty price cell prints as 0";

    POPInfoReport p;
    p.popIndex = 3;
    p.popName = "Cellar";
    // A pump with an empty brand prints only its number, without a separator.
    p.pumpRows = {{"1", "Kestrel Gin"}, {"2", ""}, {"3", "Pump #3"}};
    ASSERT_TRUE(p.Prepare(doc, FixedClock(), &error));
    EXPECT_TRUE(doc.pageText(0).contains("POP Information\nPOP 4: Cellar\nPump | Brand\n----\n1 | Kestrel Gin\n2\n3 | Pump #3\n"))
        << doc.pageText(0).toStdString();
    // Cost belongs to the cost printout and is not a POP information variable.
    EXPECT_FALSE(p.frReportPOPInfoGetValue("Cost").isValid());
}

TEST(SetupPrintouts, ManyRowsGoOnToFurtherPagesWithTheirHeads)
{
    POPInfoReport p;
    // 128 rows are enough to fill three pages.
    for (int i = 1; i <= 128; ++i)
        p.pumpRows.push_back({QString::number(i), QStringLiteral("Brand %1").arg(i)});
    report::PreparedDocument doc;
    // The error pointer is left out here and takes its default.
    ASSERT_TRUE(p.Prepare(doc, FixedClock()));
    ASSERT_EQ(doc.pages.size(), 3u);
    int rows = 0;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        EXPECT_TRUE(doc.pageText(i).contains("Pump | Brand")) << i;
        // The head line "Pump | Brand" ends in a newline rather than a space, so only the data
        // rows are counted.
        rows += int(doc.pageText(i).count(" | Brand "));
    }
    EXPECT_EQ(rows, 128) << "every pump once";
    EXPECT_TRUE(doc.pageText(2).contains("128 | Brand 128\n"));
}

} // namespace
