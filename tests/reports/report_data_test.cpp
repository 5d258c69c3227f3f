/*
 * Tests ReportData. PrepareReportData reads reading files produced by readinggen into lines kept
 * per reading. PrepareSection then picks, merges and sorts the lines of one section (a reading,
 * report group, button group, POD or the grand total) into report.lines. The fixture owns the
 * configuration, the sources and the report groups that sources points to. Build runs a whole read
 * over a list of files in the temporary directory, after which the current reading, system, POD
 * and group fields choose what PrepareSection shows. Names get 1-based ids from NameLists that
 * fold case for ASCII letters only, and the expected figures are worked out in the comments.
 */
#include "ReadingFileGen.h"
#include "reports/ReportData.h"
#include "store/SystemModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using readinggen::Brand;
using readinggen::Cocktail;
using readinggen::Reading;

// Readings are placed at fractions of a day after this date.
const TDateTime kMar5 = EncodeDate(2007, 3, 5);

class ReportDataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ReportConfigRecord options;
    ReportSources sources;
    ReportGroups groups;
    ReportData report;

    void SetUp() override
    {
        // sortBy 2 orders lines by item name, as the sort test shows, and includeAllGroups keeps
        // every record unless a test clears it. now is the value earliestReading takes when no
        // reading is read.
        options.sortBy = 2;
        options.includeAllGroups = 1;
        sources.reportGroups = &groups;
        sources.now = kMar5 + 10;
    }

    // Writes a reading file into the temporary directory and returns its path.
    QString Add(const Reading& r) { return readinggen::Write(dir.path(), r); }

    void Build(const std::vector<QString>& paths)
    {
        PrepareReportData(report, options, sources, paths, dir.path());
    }

    std::string NameOf(const ReportLineRecord& l) const
    {
        // itemNameId is 1-based while GetName takes a 0-based index, hence the minus one.
        return std::string(report.itemNames.GetName(l.item.itemNameId - 1));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const ReportLineRecord& l : report.lines)
            out.push_back(NameOf(l));
        return out;
    }
};

// Builds a reading taken at t covering the period that starts at last, where 0 means it has no
// period start.
Reading At(TDateTime t, std::vector<ReadingButtonRecord> records, TDateTime last = 0)
{
    Reading r;
    r.readingTime = t;
    r.lastReadingTime = last;
    r.records = std::move(records);
    return r;
}

TEST_F(ReportDataTest, TwoReadingsOfOneItemMergeWithTheCostPercentOfTheMergedFigures)
{
    // The figures after the group are pours, price, millilitres per pour and cost per millilitre:
    // 4 pours at 5 of 32 ml at 0.03125 sell 20, use 128 ml and cost 4.
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 32, 0.03125f)})),
           Add(At(kMar5 + 0.5, {Brand(1, 1, 1, "Kestrel Gin", "Well", 2, 10, 16, 0.0625f)}))});
    ASSERT_EQ(report.readingCount, 2);
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(report.lines.size(), 1u);
    const ReportLineRecord& l = report.lines[0];
    EXPECT_EQ(l.item.pours[0], 6);
    EXPECT_EQ(l.sales, 40.0f);          // 4 x 5 + 2 x 10
    EXPECT_EQ(l.usage, 160.0f);         // 128 + 32
    EXPECT_EQ(l.cost, 6.0f);            // 4 + 2
    EXPECT_FLOAT_EQ(l.costPercent, 15.0f);    // 6 / 40, not the mean of 20 and 10
}

TEST_F(ReportDataTest, BuildingAgainGivesTheSameLines)
{
    QString path = Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 32, 0.03125f),
                                         Cocktail(1, 1, 2, "Gimlet", "Cocktails", 2, 8, {{1, 16}})}));
    Build({path});
    // A second Build over the same files must not double the readings, the lines or the figures.
    report.Build(sources); // the same readings once more, without clearing
    ASSERT_EQ(report.readingCount, 1);
    ASSERT_EQ(report.readings[0]->LineCount(), 2u);
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Gimlet", "Kestrel Gin"}));
    EXPECT_EQ(report.lines[1].usage, 160.0f); // 128 poured alone, 32 into the cocktail, counted once
    // The cocktail costs 0.03125 x 16 x 2 = 1.
    EXPECT_EQ(report.lines[0].cost, 1.0f);
}

TEST_F(ReportDataTest, NamesDifferingOnlyInCaseShareAnIdAndKeepTheFormMetFirst)
{
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel GIN", "Well", 1, 1, 1, 0),
                                 Brand(1, 1, 2, "kestrel gin", "well", 1, 1, 1, 0),
                                 Brand(1, 1, 3, "K\xC9STREL", "Well", 1, 1, 1, 0),
                                 Brand(1, 1, 4, "K\xE9STREL", "Well", 1, 1, 1, 0)}))});
    EXPECT_EQ(report.itemNames.Count(), 3); // case is folded for ASCII letters only
    EXPECT_EQ(report.itemNames.Find("KESTREL gin"), 1);
    // "Well" and "well" share one button group id.
    EXPECT_EQ(report.buttonGroupNames.Count(), 1);
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kestrel GIN", "K\xC9STREL", "K\xE9STREL"}));
    // The two case forms of the gin merge into one line with 1 + 1 pours.
    EXPECT_EQ(report.lines[0].item.pours[0], 2);
}

// A button set up anew between readings: its record number carries another name and group.
TEST_F(ReportDataTest, ARecordWhoseNamesChangeBetweenReadingsTakesTheNamesOfEachReading)
{
    const std::vector<QString> paths{
        Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 1, 1, 1, 0)})),
        Add(At(kMar5 + 0.5, {Brand(1, 1, 1, "Orrin Rum", "Call", 2, 1, 1, 0)})),
        Add(At(kMar5 + 0.75, {Brand(1, 1, 1, "KESTREL GIN", "Well", 4, 1, 1, 0)}))};
    Build(paths);
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Kestrel Gin", "Orrin Rum"}));
    // The pours of the first and third readings add up under the spelling met first: 1 + 4 = 5.
    EXPECT_EQ(report.lines[0].item.pours[0], 5);
    EXPECT_EQ(report.lines[1].item.pours[0], 2);
    EXPECT_EQ(report.lines[1].item.buttonGroupNameId, report.buttonGroupNames.Find("Call"));

    options.includeAllGroups = 0; // kept by its group in the second reading only
    sources.buttonGroupNames.PushBack("Call");
    Build(paths);
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Orrin Rum"}));
}

TEST_F(ReportDataTest, APodFilterKeepsA1ButNotB2EvenWhenItsButtonGroupWasKeptBefore)
{
    options.includeAllGroups = 0;
    // podFlags is indexed by system and then POD, counting from zero. The gin in A1 is kept, while
    // the rum in B2 and the vodka in A2 fall out.
    options.podFlags[0][0] = 1; // A1
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 1, 1, 1, 0),
                                 Brand(2, 2, 1, "Orrin Rum", "Well", 1, 1, 1, 0),
                                 Brand(1, 2, 1, "Talon Vodka", "Call", 1, 1, 1, 0)}))});
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kestrel Gin"}));
}

TEST_F(ReportDataTest, RecordsAreKeptByButtonGroupNameReportGroupPodAndSingleButton)
{
    options.includeAllGroups = 0;
    // The configuration's "CALL" picks the reading's "Call" regardless of case.
    sources.buttonGroupNames.PushBack("CALL");
    sources.reportGroupNames.PushBack("Bar");
    // The table maps button group ids to names; report group Bar then takes id 3, POD B1 and
    // button 256 of C4.
    std::vector<ButtonGroupRecord> table(2);
    table[0].id = 3;
    std::strcpy(table[0].name, "Premium");
    table[1].id = 7;
    std::strcpy(table[1].name, "Well");
    sources.buttonGroupTable = &table;
    groups.Add("Bar");
    groups.Last().AddButtonGroup(3);
    groups.Last().AddPOD(2, 1);
    groups.Last().AddButton(3, 4, 256);
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Call one", "Call", 1, 1, 1, 0),       // by the configuration's group
                                 Brand(1, 1, 2, "Premium one", "premium", 1, 1, 1, 0), // by the report group's button group
                                 Brand(2, 1, 9, "Pod one", "None", 1, 1, 1, 0),        // by its POD
                                 Brand(3, 4, 256, "Button one", "None", 1, 1, 1, 0),   // by its single button
                                 Brand(3, 4, 255, "Left out", "None", 1, 1, 1, 0),
                                 Brand(27, 1, 1, "Out of range", "None", 1, 1, 1, 0)}))});
    report.PrepareSection(sectionGrandTotal);
    // Lines come out in name order because sortBy is 2.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Button one", "Call one", "Pod one", "Premium one"}));

    ASSERT_EQ(report.reportGroupIndex[0], 1);
    EXPECT_EQ(report.reportGroupIndex[1], 1);
    report.currentReportGroup = 1;
    report.PrepareSection(sectionReportGroup);
    // "Call one" matches no button group of the table, so only the group's members come in.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Button one", "Pod one", "Premium one"}));
    // Only the first 20 characters are compared, leaving what follows the group name unchecked.
    EXPECT_EQ(report.sectionTitle.substr(0, 20), "Totals for Group Bar");

    // buttonGroupNumber is indexed by name id and gives the table id for a name found in the
    // table, or -1 for one that is not.
    EXPECT_EQ(report.buttonGroupNumber[size_t(report.buttonGroupNames.Find("Premium"))], 3);
    EXPECT_EQ(report.buttonGroupNumber[size_t(report.buttonGroupNames.Find("None"))], -1);
    EXPECT_EQ(report.buttonGroupNumber[size_t(report.buttonGroupNames.Find("Call"))], -1);

    // Only the configuration's CALL group is selected, so the first button group section holds
    // just the record kept through it.
    ASSERT_EQ(report.selectedButtonGroups.Count(), 1);
    report.currentButtonGroup = 1;
    report.PrepareSection(sectionButtonGroup);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Call one"}));
}

TEST_F(ReportDataTest, ACocktailIsCostedFromItsKeptIngredientsOnly)
{
    options.includeAllGroups = 0;
    options.podFlags[0][0] = 1;
    // Record 1 is kept, record 2 (POD A2) is not; the cocktail pours 3 with 16 ml of each.
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 0, 1, 32, 0.25f),
                                 Brand(1, 2, 1, "Orrin Rum", "Well", 0, 1, 32, 0.5f),
                                 Cocktail(1, 1, 3, "Gimlet", "Cocktails", 3, 8, {{1, 16}, {2, 16}, {3, 16}, {-4, 16}, {99, 16}})}))});
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Gimlet", "Kestrel Gin"}));
    const ReportLineRecord& gimlet = report.lines[0];
    const ReportLineRecord& gin = report.lines[1];
    // Three pours at 8 sell 24, and a cost of 12 out of 24 gives 50 percent.
    EXPECT_EQ(gimlet.sales, 24.0f);
    EXPECT_EQ(gimlet.cost, 12.0f);         // 0.25 x 16 x 3, nothing from the rum nor the bad numbers
    EXPECT_EQ(gimlet.costPercent, 50.0f);
    EXPECT_EQ(gimlet.usage, 240.0f);       // all five ingredients
    EXPECT_EQ(gin.usage, 48.0f);           // what it poured into the cocktail
    EXPECT_EQ(gin.cost, 0.0f);
}

TEST_F(ReportDataTest, EveryPourSizeCountsInUsageSalesAndCost)
{
    // Sizes 1, 2 and 3 pour 10, 20 and 30 ml at 1, 2 and 3; the sour pours 5, 10 and 15 ml of gin.
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", {1, 2, 3}, {1, 2, 3}, {10, 20, 30}, 0.125f),
                                 Cocktail(1, 1, 2, "Harbour Sour", "Cocktails", {1, 1, 2}, {4, 5, 6},
                                          {{1, {5, 10, 15}}})}))});
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Harbour Sour", "Kestrel Gin"}));
    // The sour's pours per size are 1, 1 and 2, so it takes 1 x 5 + 1 x 10 + 2 x 15 = 45 ml of
    // gin.
    const ReportLineRecord& sour = report.lines[0];
    const ReportLineRecord& gin = report.lines[1];
    EXPECT_EQ(gin.sales, 14.0f);        // 1 + 4 + 9
    EXPECT_EQ(gin.cost, 17.5f);         // 0.125 x (10 + 40 + 90)
    // 17.5 / 14 gives 125 percent; the cost percent is not capped at 100.
    EXPECT_EQ(gin.costPercent, 125.0f);
    EXPECT_EQ(gin.usage, 185.0f);       // its own 140 ml and the sour's 5 + 10 + 30
    EXPECT_EQ(sour.sales, 21.0f);       // 4 + 5 + 12
    EXPECT_EQ(sour.cost, 5.625f);       // 0.125 x 45
    EXPECT_EQ(sour.usage, 45.0f);
}

TEST_F(ReportDataTest, ACocktailIsCostedFromAnIngredientInTheLastRecordOfTheReading)
{
    // The ingredient refers to record 3, the gin, which comes after the cocktail and is the last
    // record of the reading.
    Build({Add(At(kMar5 + 0.25, {Cocktail(1, 1, 1, "Gimlet", "Cocktails", 3, 8, {{3, 16}}),
                                 Brand(1, 1, 2, "Orrin Rum", "Well", 1, 1, 32, 0.5f),
                                 Brand(1, 1, 3, "Kestrel Gin", "Well", 0, 1, 32, 0.25f)}))});
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names()[0], "Gimlet");
    EXPECT_EQ(report.lines[0].cost, 12.0f); // 0.25 x 16 x 3
    ASSERT_EQ(Names()[1], "Kestrel Gin");
    EXPECT_EQ(report.lines[1].usage, 48.0f);
}

TEST_F(ReportDataTest, ACocktailWithoutSalesHasNoCostPercent)
{
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 0, 1, 32, 0.25f),
                                 Cocktail(1, 1, 2, "Gimlet", "Cocktails", 3, 0, {{1, 16}})}))});
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(Names()[0], "Gimlet");
    EXPECT_EQ(report.lines[0].cost, 12.0f);
    // With a price of 0 the cocktail sells nothing, and its cost percent is 0 instead of coming
    // from a division by zero.
    EXPECT_EQ(report.lines[0].costPercent, 0.0f);
}

TEST_F(ReportDataTest, DifferentPriceLevelsShowMultiplePriceShiftsOutsideTheReadingSections)
{
    Reading a = At(kMar5 + 0.25, {Brand(1, 1, 1, "Gin", "Well", 1, 1, 1, 0)});
    // b has a's records but a later time and another price shift; a keeps the default shift, which
    // reads back as REGULAR.
    Reading b = At(kMar5 + 0.5, a.records);
    b.priceShift = "HAPPY HOUR";
    Build({Add(b), Add(a)});
    EXPECT_EQ(report.priceShift, "MULTIPLE PRICE SHIFTS");
    report.currentReading = 1; // sorted: the earlier reading first
    report.PrepareSection(sectionReading);
    EXPECT_EQ(report.sectionPriceShift, "REGULAR");
    for (int type : {sectionButtonGroup, sectionPod, sectionGrandTotal}) {
        report.PrepareSection(type);
        EXPECT_EQ(report.sectionPriceShift, "MULTIPLE PRICE SHIFTS") << type;
    }
}

TEST_F(ReportDataTest, SortsByProfitCostPercentAndUsageAscending)
{
    // Profit: A 2, B 4, C 3; cost %: A 80, B 20, C 25; usage: A 64, B 8, C 32.
    Build({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "A", "Well", 1, 10, 64, 0.125f),
                                 Brand(1, 1, 2, "B", "Well", 1, 5, 8, 0.125f),
                                 Brand(1, 1, 3, "C", "Well", 1, 4, 32, 0.03125f)}))});
    // sortBy 3 orders by profit, 1 by cost percent and 4 by usage, each ascending, while 2 orders
    // by name.
    struct Case {
        int sortBy;
        std::vector<std::string> order;
    } cases[] = {{3, {"A", "C", "B"}}, {1, {"B", "C", "A"}}, {4, {"B", "C", "A"}}, {2, {"A", "B", "C"}}};
    for (const Case& c : cases) {
        report.options.sortBy = c.sortBy;
        report.PrepareSection(sectionGrandTotal);
        EXPECT_EQ(Names(), c.order) << c.sortBy;
    }
}

TEST_F(ReportDataTest, ButtonOrderMergesPerButtonAndShowsButton256AsZero)
{
    // sortBy 0 orders by system, POD and button, merges lines only when both name and button
    // match, and orders lines on the same button by name.
    options.sortBy = 0;
    Build({Add(At(kMar5 + 0.25, {Brand(2, 1, 1, "Gin", "Well", 1, 1, 1, 0),
                                 Brand(1, 3, 256, "Rum", "Well", 1, 1, 1, 0),
                                 Brand(1, 3, 2, "Rum", "Well", 1, 1, 1, 0),
                                 Brand(1, 3, 2, "Gin", "Well", 1, 1, 1, 0),
                                 Brand(1, 3, 2, "Gin", "Well", 5, 1, 1, 0)}))});
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(report.lines.size(), 4u);
    // Button 256 is shown as 0 and so sorts ahead of button 2.
    EXPECT_EQ(report.lines[0].item.button, 0);
    EXPECT_EQ(NameOf(report.lines[0]), "Rum");
    EXPECT_EQ(NameOf(report.lines[1]), "Gin");
    EXPECT_EQ(report.lines[1].item.pours[0], 6);
    EXPECT_EQ(NameOf(report.lines[2]), "Rum");
    EXPECT_EQ(report.lines[3].item.system, 2);

    report.currentSystem = 1;
    report.currentPod = 3;
    // POD A3 keeps three of the four lines, leaving out system 2's gin.
    report.PrepareSection(sectionPod);
    EXPECT_EQ(report.lines.size(), 3u);
}

TEST_F(ReportDataTest, ReadsRecordsAfterAnOlderHeaderAndStopsAtACutRecord)
{
    Reading old = At(kMar5 + 0.25, {Brand(1, 1, 1, "Gin", "Well", 1, 1, 1, 0), Brand(1, 1, 2, "Rum", "Well", 1, 1, 1, 0)});
    old.olderSetup = true;
    QByteArray bytes = readinggen::Bytes(old);
    // With olderSetup the header takes 2340 bytes and each record 187.
    ASSERT_EQ(bytes.size(), 2340 + 2 * 187);
    bytes.chop(1); // the second record is cut short
    Build({readinggen::Write(dir.path(), "old.cvd", bytes)});
    ASSERT_EQ(report.readingCount, 1);
    // The older header still yields REGULAR as the price shift.
    EXPECT_EQ(report.priceShift, "REGULAR");
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gin"}));
}

TEST_F(ReportDataTest, ReadingsThatCannotBeReadAreDropped)
{
    Reading good = At(kMar5 + 0.25, {Brand(1, 1, 1, "Gin", "Well", 1, 1, 1, 0)});
    good.priceShift = "HAPPY HOUR";
    QByteArray full = readinggen::Bytes(At(kMar5 - 3, {}));
    // A file cut short, one cut inside its setup, an empty file, a missing path and a directory
    // are each dropped without stopping the build, so only the good reading's shift and time
    // remain.
    Build({readinggen::Write(dir.path(), "short.cvd", full.left(1036)),
           readinggen::Write(dir.path(), "cut setup.cvd", full.left(2000)),
           readinggen::Write(dir.path(), "empty.cvd", QByteArray()), // found by the fuzzer
           QDir(dir.path()).filePath("missing.cvd"), dir.path() /* a folder */, Add(good)});
    ASSERT_EQ(report.readingCount, 1);
    ASSERT_EQ(report.readings.size(), 1u);
    EXPECT_EQ(report.priceShift, "HAPPY HOUR");
    EXPECT_EQ(report.earliestReading, kMar5 + 0.25);
}

TEST_F(ReportDataTest, TitlesAndTheSharedDateRange)
{
    const TDateTime t8 = kMar5 + EncodeTime(8, 0, 0);
    const TDateTime t20 = kMar5 + EncodeTime(20, 0, 0);
    // Chain gives one reading per time from the template, and the first reading's period start is
    // then set to 08:00 of the day before.
    std::vector<Reading> chain = readinggen::Chain({t8, t20, t20 + 1}, At(0, {Brand(1, 2, 1, "Gin", "Well", 1, 1, 1, 0)}));
    chain[0].lastReadingTime = kMar5 - 1 + EncodeTime(8, 0, 0);
    // The systems are zero-initialised, and only system A's second node is named, which gives the
    // POD 2 title its suffix; the array is deleted at the end.
    SystemRecord* systems = new SystemRecord[kMaxSystems]();
    std::strcpy(systems[0].nodes[1].name, "Main Bar");
    sources.activeSystems = systems;
    Build({Add(chain[2]), Add(chain[1]), Add(chain[0])});

    // The reading at index 2 runs from a minute after the previous reading to its own time, and a
    // reading section leaves dateRangeText empty.
    report.currentReading = 2;
    report.PrepareSection(sectionReading);
    EXPECT_EQ(report.sectionTitle, "Totals for Reading\n08:01 Monday, Mar 05, 2007 - 20:00 Monday, Mar 05, 2007");
    EXPECT_EQ(report.dateRangeText, "");
    // The shared range runs from a minute after the earliest period start to the latest reading,
    // and every other section title carries it.
    const std::string range = "08:01 Sunday, Mar 04, 2007 - 20:00 Tuesday, Mar 06, 2007";
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(report.sectionTitle, "Grand Totals\n" + range);
    report.currentSystem = 1;
    report.currentPod = 2;
    report.PrepareSection(sectionPod);
    EXPECT_EQ(report.sectionTitle, "Totals for System A, POD 2 (Main Bar)\n" + range);
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(report.dateRangeText, range);

    // A reading without a period start makes every range start at the earliest reading.
    chain[0].lastReadingTime = 0;
    Build({Add(chain[1]), Add(chain[0])});
    report.currentReading = 1;
    report.PrepareSection(sectionReading);
    // Without a period start, the title gives only when the reading was taken, and the range
    // starts exactly at that reading's time.
    EXPECT_EQ(report.sectionTitle, "Totals for Reading taken on Monday, Mar 05, 2007 at 08:00");
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(report.dateRangeText, "08:00 Monday, Mar 05, 2007 - 20:00 Monday, Mar 05, 2007");

    // No reading and no sample file: no date at all, rather than day 0 of 1899.
    Build({});
    ASSERT_EQ(report.readingCount, 0);
    for (int32_t type : {sectionReportGroup, sectionButtonGroup, sectionPod, sectionGrandTotal}) {
        report.PrepareSection(type);
        EXPECT_EQ(report.dateRangeText, "") << type;
        EXPECT_EQ(report.sectionTitle.find("1899"), std::string::npos) << report.sectionTitle;
    }
    EXPECT_EQ(report.sectionTitle, "Grand Totals\n");
    delete[] systems;
}

TEST_F(ReportDataTest, NotANumberCountsAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Bad's NaN figures count as zero, so its sales and usage are 0 under every sort tried, and it
    // sorts ahead of Good.
    ReadingButtonRecord bad = Brand(1, 1, 1, "Bad", "Well", 2, nan, nan, nan, nan);
    Build({Add(At(kMar5 + 0.25, {bad, Brand(1, 1, 2, "Good", "Well", 1, 4, 32, 0.0625f)}))});
    for (int sortBy : {1, 3, 4}) {
        report.options.sortBy = sortBy;
        report.PrepareSection(sectionGrandTotal);
        ASSERT_EQ(Names(), (std::vector<std::string>{"Bad", "Good"})) << sortBy;
        EXPECT_EQ(report.lines[0].sales, 0.0f);
        EXPECT_EQ(report.lines[0].usage, 0.0f);
    }
}

TEST_F(ReportDataTest, PoursOfManyReadingsAddUpBeyond32Bits)
{
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i) {
        // Each reading holds 2,000,000,000 pours, so three of them add up to 6,000,000,000, which
        // is past the 32-bit range.
        Reading r = At(kMar5 + i, {Brand(1, 1, 1, "Gin", "Well", 2000000000, 0, 0, 0)});
        r.setupName = "R" + std::to_string(i);
        paths.push_back(Add(r));
    }
    Build(paths);
    report.PrepareSection(sectionGrandTotal);
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0].item.pours[0], 6000000000LL);
}

TEST_F(ReportDataTest, WithoutReadingsTheSampleReadingIsShownWhole)
{
    options.includeAllGroups = 0; // the sample keeps every record whatever the selection
    Build({});
    EXPECT_EQ(report.sampleData, 0);
    EXPECT_EQ(report.readingCount, 0);
    report.PrepareSection(sectionGrandTotal);
    EXPECT_TRUE(report.lines.empty());
    // With no reading and no sample file, earliestReading takes sources.now and latestReading
    // stays 0.
    EXPECT_EQ(report.earliestReading, sources.now);
    EXPECT_EQ(report.latestReading, 0);

    // Once the sample file is in the folder it is read instead, and its only record is shown even
    // though includeAllGroups is 0.
    readinggen::Write(dir.path(), kSampleReadingFileName,
                      readinggen::Bytes(At(kMar5, {Brand(4, 5, 6, "Sample Gin", "Well", 1, 1, 1, 0)})));
    Build({});
    EXPECT_EQ(report.sampleData, 1);
    report.PrepareSection(sectionGrandTotal);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Sample Gin"}));
}

// Everything a build leaves that its readers can see, to compare builds on different threads.
struct BuildResult {
    std::vector<std::string> itemNames, groupNames, selectedGroups, sectionNames;
    std::vector<int32_t> groupNumbers;
    std::string priceShift;
    TDateTime earliest = 0, earliestPeriod = 0, latest = 0;
    std::vector<std::vector<double>> lines; // per reading line, and then the grand total's
    // Compares every field, so any difference between two builds fails the check.
    bool operator==(const BuildResult&) const = default;
};

// Collects the names, group numbers, dates and every per-reading line. It then prepares the grand
// total, which replaces report.lines, and appends those lines together with their names.
BuildResult Snapshot(ReportData& report)
{
    BuildResult r;
    auto names = [](const NameList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.emplace_back(list.GetName(i));
        return out;
    };
    r.itemNames = names(report.itemNames);
    r.groupNames = names(report.buttonGroupNames);
    r.selectedGroups = names(report.selectedButtonGroups);
    // Ids are 1-based, so Count() + 1 entries reach the slot of the last name.
    r.groupNumbers.assign(report.buttonGroupNumber.begin(),
                          report.buttonGroupNumber.begin() + report.buttonGroupNames.Count() + 1);
    r.priceShift = report.priceShift;
    r.earliest = report.earliestReading;
    r.earliestPeriod = report.earliestPeriodStart;
    r.latest = report.latestReading;
    auto add = [&r](const ReportLineRecord& l) {
        const ReportItemRecord& i = l.item;
        r.lines.push_back({double(i.itemNameId), double(i.buttonGroupNameId), double(i.system), double(i.pod),
                           double(i.button), double(i.pours[0]), l.sales, l.usage, l.cost, l.costPercent});
    };
    for (const auto& reading : report.readings)
        for (size_t k = 0; k < reading->LineCount(); ++k)
            add(reading->Line(k));
    report.PrepareSection(sectionGrandTotal);
    for (const ReportLineRecord& l : report.lines) {
        add(l);
        r.sectionNames.emplace_back(report.itemNames.GetName(l.item.itemNameId - 1));
    }
    return r;
}

// The readings are read in shares on several threads; names met first in a later share, in
// another case, in a record that changes its names, or past the list's limit, and the price
// shifts of readings in different shares, must come out as one thread gives them.
TEST_F(ReportDataTest, ReadingOnSeveralThreadsGivesWhatOneThreadGives)
{
    std::vector<ButtonGroupRecord> table(2);
    table[0].id = 3;
    std::strcpy(table[0].name, "Premium");
    table[1].id = 7;
    std::strcpy(table[1].name, "well"); // matched exactly, so only by the group's first record
    sources.buttonGroupTable = &table;
    std::vector<QString> paths;
    // Each reading covers the day before it and has its own setup name and price shift.
    auto add = [&](int day, std::vector<ReadingButtonRecord> records, const std::string& shift = "REGULAR") {
        Reading r = At(kMar5 + day, std::move(records), kMar5 + day - 1);
        r.setupName = "S" + std::to_string(day);
        r.priceShift = shift;
        paths.push_back(Add(r));
    };
    add(1, {Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 32, 0.03125f), Brand(1, 1, 2, "Talon Vodka", "Call", 1, 2, 16, 0.5f)});
    add(2, {Brand(1, 1, 1, "KESTREL GIN", "well", 2, 5, 32, 0.03125f), Brand(1, 1, 2, "Orrin Rum", "Call", 3, 4, 16, 0.25f)});
    // An empty, unreadable file among the others must be skipped the same way whatever the thread
    // count.
    paths.push_back(readinggen::Write(dir.path(), "empty.cvd", QByteArray()));
    add(3, {Brand(1, 1, 1, "Kestrel Gin", "Well", 1, 5, 32, 0.03125f),
            Brand(2, 3, 4, "Zed Cognac", "premium", 2, 9, 30, 0.1f),
            Cocktail(2, 3, 5, "Sidecar", "Cocktails", 3, 8, {{2, 20}, {1, 10}})},
        "");
    add(4, {Brand(1, 1, 2, "Orrin Rum", "Call", 1, 4, 16, 0.25f), Brand(3, 1, 1, "Ash Whisky", "Premium", 5, 7, 30, 0.2f)},
        "HAPPY HOUR");
    add(5, {Brand(3, 1, 1, "ASH WHISKY", "Top Shelf", 1, 7, 30, 0.2f)}, "");
    add(6, {Brand(1, 1, 1, "Kestrel Gin", "Well", 1, 5, 32, 0.03125f)});

    struct Case {
        const char* what;
        int includeAllGroups;
        const char* group; // a configuration's button group, when not all are included
        int podSystem, pod;
    };
    // Each case is built once with one thread and then with 2, 3 and 7, and each snapshot must
    // equal the one-thread snapshot.
    for (const Case& c : {Case{"all groups", 1, nullptr, 0, 0}, Case{"group Call", 0, "CALL", 0, 0},
                          Case{"POD C1 and group Premium", 0, "Premium", 3, 1}}) {
        options = DefaultReportConfig();
        options.includeAllGroups = uint8_t(c.includeAllGroups);
        sources.buttonGroupNames = {};
        if (c.group)
            sources.buttonGroupNames.PushBack(c.group);
        if (c.pod)
            options.SetPodSelected(c.podSystem, c.pod, true);
        report.buildThreads = 1;
        Build(paths);
        const BuildResult one = Snapshot(report);
        ASSERT_FALSE(one.lines.empty()) << c.what;
        for (int threads : {2, 3, 7}) {
            report.buildThreads = threads;
            Build(paths);
            EXPECT_TRUE(Snapshot(report) == one) << c.what << ", " << threads << " threads";
        }
    }
    // The readings carry different price shifts, so the merged shift is MULTIPLE PRICE SHIFTS.
    EXPECT_EQ(Snapshot(report).priceShift, "MULTIPLE PRICE SHIFTS");

    // A first share that fills the name list: the later share's new name gets no id either way.
    std::vector<ReadingButtonRecord> many;
    for (int n = 0; n < NameList::kMaxNames; ++n)
        many.push_back(Brand(1 + n / 3840, 1 + n / 256 % 15, 1 + n % 256, "Item " + std::to_string(n), "Well", 1, 1, 1, 0));
    paths.clear();
    options = DefaultReportConfig();
    options.includeAllGroups = 1;
    add(1, many);
    // "Item 0" already has an id, while "Late Item" finds the list full and gets none, whether one
    // thread reads or two.
    add(2, {Brand(1, 1, 1, "Item 0", "Well", 1, 1, 1, 0), Brand(1, 1, 2, "Late Item", "Well", 1, 1, 1, 0)});
    report.buildThreads = 1;
    Build(paths);
    const BuildResult one = Snapshot(report);
    EXPECT_EQ(report.itemNames.Count(), NameList::kMaxNames);
    report.buildThreads = 2;
    Build(paths);
    EXPECT_TRUE(Snapshot(report) == one);
}

TEST(NameList, GivesIdsInOrderUpToItsLimit)
{
    NameList names;
    // Ids start at 1, and a name that differs only in case gets the existing id back.
    EXPECT_EQ(names.Add("Gin"), 1);
    EXPECT_EQ(names.Add("Rum"), 2);
    EXPECT_EQ(names.Add("GIN"), 1);
    EXPECT_EQ(names.Find("rum"), 2);
    // Find gives 0 for an absent name, and GetName takes a 0-based index, giving an empty name
    // past the end.
    EXPECT_EQ(names.Find("Vodka"), 0);
    EXPECT_EQ(names.GetName(1), "Rum");
    EXPECT_EQ(names.GetName(2), "");
    // The empty name gets an id like any other.
    EXPECT_EQ(names.Add(""), 3);
    for (int i = names.Count(); i < NameList::kMaxNames; ++i)
        names.Add(std::to_string(i) + "n");
    EXPECT_EQ(names.Count(), NameList::kMaxNames);
    // A full list gives 0 for a new name but still finds the names it already holds.
    EXPECT_EQ(names.Add("one more"), 0);
    EXPECT_EQ(names.Add("rUM"), 2);
}

} // namespace

namespace {

TEST(SampleReading, TheShippedSampleGivesAReportWithCostedCocktails)
{
    ReportData report;
    ReportSources sources;
    // With no reading paths, the sample file in the build directory is read instead.
    PrepareReportData(report, DefaultReportConfig(), sources, {}, CORVANE_BINARY_DIR);
    ASSERT_EQ(report.sampleData, 1);
    ASSERT_EQ(report.readingCount, 1);
    EXPECT_EQ(report.priceShift, "REGULAR");
    report.PrepareSection(sectionGrandTotal);
    ASSERT_GT(report.lines.size(), 10u);
    int cocktails = 0;
    for (const ReportLineRecord& l : report.lines) {
        // Every line must have some sales or usage, and each cocktail must have a cost, four
        // cocktails in all.
        EXPECT_GT(l.sales + l.usage, 0.0f) << report.itemNames.GetName(l.item.itemNameId - 1);
        if (l.item.isCocktail) {
            ++cocktails;
            EXPECT_GT(l.cost, 0.0f) << report.itemNames.GetName(l.item.itemNameId - 1);
        }
    }
    EXPECT_EQ(cocktails, 4);
}

} // namespace
