/*
 * Builds reading files on disk, runs them through PrepareReportData,
 * ReportPrintouts::AssembleCompositeReport and ReportPrintouts::Prepare, and checks the text,
 * pages and CSV of the prepared document. The PrintoutsTest fixture holds the options, sources and
 * groups that each test changes before calling Prepare. Prepare runs those three steps in that
 * order with a fixed print time. Expected figures follow from the Brand arguments after the group
 * name: pours, price, millilitres per pour and a cost rate per millilitre. Sales are pours times
 * price, and cost is pours times millilitres times the rate.
 */
#include "ReadingFileGen.h"
#include "platform/ReportCsv.h"
#include "reports/ReportPrintouts.h"
#include "store/SystemModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using readinggen::Brand;
using readinggen::Cocktail;
using readinggen::Reading;

// TDateTime counts whole days with the time as a fraction, so kMar5 + 0.25 is 06:00 that day and
// kMar5 + 1.25 is 06:00 the next.
const TDateTime kMar5 = EncodeDate(2007, 3, 5);

// Every reading made here carries the price shift "Happy Hour", which the page header test looks
// for; last stays 0 unless the reading is to name an earlier one.
Reading At(TDateTime t, std::vector<ReadingButtonRecord> records, TDateTime last = 0)
{
    Reading r;
    r.readingTime = t;
    r.lastReadingTime = last;
    r.priceShift = "Happy Hour";
    r.records = std::move(records);
    return r;
}

class PrintoutsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ReportConfigRecord options;
    ReportSources sources;
    ReportGroups groups;
    ReportData data;
    // data is declared above printouts, so it is constructed before printouts is built from it.
    ReportPrintouts printouts{data};
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();

    void SetUp() override
    {
        options.sortBy = sortByItemName;
        options.includeAllGroups = 1;
        sources.reportGroups = &groups;
        sources.now = kMar5 + 10;
        printouts.version = "2.4 (build 17)";
        printouts.customerName = "Harbour Lights";
        printouts.activeSystems = model->systems;
        printouts.numberOfCCPs = 1;
        sources.activeSystems = model->systems;
    }

    // Writes the reading into the temporary folder and returns its path, the form
    // PrepareReportData takes.
    QString Add(const Reading& r) { return readinggen::Write(dir.path(), r); }

    // Two readings of three brands and a cocktail on PODs A1 and A2.
    std::vector<QString> TwoReadings()
    {
        // The first reading is on A1 (system 1, POD 1) and the second on A2, naming the first as
        // its last reading; gin is poured in both, so group and POD sections split its 4 and 6
        // pours.
        return {Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 32, 0.03125f),
                                      Brand(1, 1, 2, "Tern Rum", "Call", 2, 6, 32, 0.05f, 1000),
                                      Cocktail(1, 1, 3, "Harbour Sour", "Cocktails", 1, 9, {{1, 16}})})),
                Add(At(kMar5 + 1.25, {Brand(1, 2, 1, "Kestrel Gin", "Well", 6, 5, 32, 0.03125f),
                                      Brand(1, 2, 4, "Plover Vodka", "Well", 3, 4.5f, 44, 0.02f)},
                       kMar5 + 0.25))};
    }

    QString Prepare(const std::vector<QString>& paths)
    {
        // The data is rebuilt from the current options and sources on every call, so a test may
        // change them and prepare again from the same paths.
        PrepareReportData(data, options, sources, paths, dir.path());
        printouts.AssembleCompositeReport();
        report::PreparedDocument doc;
        report::PrepareOptions po;
        // Noon on 9 Mar 2007, the time the footer's Printed line shows.
        po.now = [] { return EncodeDate(2007, 3, 9) + 0.5; };
        QString error;
        EXPECT_TRUE(printouts.Prepare(doc, po, &error)) << error.toStdString();
        // Kept so that tests can look at pages and items, not only the joined text.
        lastDoc = doc;
        return doc.text();
    }
    report::PreparedDocument lastDoc;
};

TEST_F(PrintoutsTest, ReportGroupSectionsWithTotalsSkipMissingNamesAndStaleSlots)
{
    groups.Add("Pod One");
    groups.At(0).AddPOD(1, 1);
    groups.Add("Pod Two");
    groups.At(1).AddPOD(1, 2);
    groups.Add("Unused");
    options.includeAllGroups = 0;
    options.subtotalByReportGroup = 1;
    options.reportGroupShowItems = 1;
    // "Gone" names no group and "Pod One" appears twice; this first build fills state that the
    // second build, with a shorter list, must not carry over.
    for (const char* n : {"Pod One", "Pod Two", "Unused", "Gone", "Pod One"})
        sources.reportGroupNames.PushBack(n);
    const std::vector<QString> paths = TwoReadings();
    Prepare(paths);

    sources.reportGroupNames.Clear();
    for (const char* n : {"Pod Two", "No Such Group", "Pod One"})
        sources.reportGroupNames.PushBack(n);
    // The second build's list has one name with no group, so the report should show two sections,
    // Pod Two before Pod One.
    const QString text = Prepare(paths);

    // The second build names three groups: one missing, so two sections, in list order.
    EXPECT_EQ(text.count("Totals for Group"), 2) << text.toStdString();
    const qsizetype two = text.indexOf("Totals for Group Pod Two"), one = text.indexOf("Totals for Group Pod One");
    ASSERT_GE(two, 0);
    ASSERT_GT(one, two);
    const QString podTwo = text.mid(two, one - two);
    // Pod Two holds the second reading only: 6 gin at 5 is 30.00, cost 6 × 32 ml × 0.03125 = 6.00,
    // return 24.00.
    EXPECT_TRUE(podTwo.contains("Kestrel Gin | 6 | 0 | 0 | 30.00 | 6.00 | 24.00")) << podTwo.toStdString();
    // Adding 3 vodka at 4.5 (13.50, cost 3 × 44 × 0.02 = 2.64) gives 43.50 of sales and 8.64 of
    // cost, and 8.64 / 43.50 is 19.86%.
    EXPECT_TRUE(podTwo.contains("Pouring Cost: 19.86% | 9 | 0 | 0 | 43.50 | 8.64 | 34.86")) << podTwo.toStdString();
    // Rum was poured only on A1, so it belongs to Pod One.
    EXPECT_FALSE(podTwo.contains("Tern Rum"));
    const QString podOne = text.mid(one);
    EXPECT_TRUE(podOne.contains("(A1 1)") == false); // item-name order has no button prefix
    EXPECT_TRUE(podOne.contains("Harbour Sour | 1 | 0 | 0 | 9.00")) << podOne.toStdString();
}

TEST_F(PrintoutsTest, TotalsOnlyStillSumsTheHiddenLinesAndPageHeaderAnswersItsVariables)
{
    options.grandTotal = 1;
    options.grandTotalShowItems = 0;
    const QString text = Prepare(TwoReadings());
    EXPECT_TRUE(text.contains("Corvane v2.4 (build 17)"));
    EXPECT_TRUE(text.contains("Pouring Detail & Pour Cost"));
    EXPECT_TRUE(text.contains("Harbour Lights"));
    EXPECT_TRUE(text.contains("Price Shift: Happy Hour"));
    // The footer must be the last line of the document, which here has a single page.
    EXPECT_TRUE(text.endsWith("----\nPrinted: 03/09/2007 at 12:00:00 PM | Page: 1\n")) << text.toStdString();
    // The figures keep their headings; the item names, the lines and the rule under them go.
    EXPECT_TRUE(text.contains("Mar 06, 2007\nPour Size\n1 | 2 | 3 | Retail | Cost | Return\n----\nPouring Cost:"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Item Name"));
    EXPECT_FALSE(text.contains("Kestrel Gin"));
    // 4 + 6 gin, 2 rum, 1 sour, 3 vodka; sales 20 + 12 + 9 + 30 + 13.5.
    EXPECT_TRUE(text.contains("| 16 | 0 | 0 | 84.50 |")) << text.toStdString();
    EXPECT_FALSE(text.contains("SAMPLE DATA"));
}

TEST_F(PrintoutsTest, CompositeOfBothPrintoutsPreparesAlikeTwiceAndBottleUsageListsNoCocktails)
{
    options.subtotalByReading = 1;
    options.readingShowItems = 1;
    options.bottleUsage = 1;
    options.bottleUsageGrandTotal = 1;
    options.newPage = 1;
    options.sortBy = sortByButton;
    const std::vector<QString> paths = TwoReadings();
    const QString first = Prepare(paths);
    const report::PreparedDocument firstDoc = lastDoc;
    // The composite holds two reports: the reading sections and the bottle usage.
    ASSERT_EQ(printouts.frCompositeReport1.reports.size(), 2u);
    // Reading sections on pages 1 and 2 (new page for each but the first), bottle usage on 3.
    ASSERT_EQ(firstDoc.pages.size(), 3u) << first.toStdString();
    EXPECT_TRUE(firstDoc.pageText(0).contains("(A1 1) Kestrel Gin"));
    EXPECT_TRUE(firstDoc.pageText(1).contains("(A2 4) Plover Vodka"));
    const QString bottles = firstDoc.pageText(2);
    EXPECT_TRUE(bottles.contains("Bottle Usage Information"));
    EXPECT_TRUE(bottles.contains("Item Name | Ounces Used | Size (ml) | Units Used"));
    EXPECT_FALSE(bottles.contains("Harbour Sour"));
    // 4 x 32 ml of gin and 16 ml in the sour: 144 ml in 750 ml bottles.
    EXPECT_TRUE(bottles.contains("(A1 1) Kestrel Gin | 4.87 | 750 | 0.19")) << bottles.toStdString();
    // 144 ml of gin and sour on A1, 192 ml of gin on A2, 64 ml of rum and 132 ml of vodka make 532
    // ml, which is 17.99 oz at about 29.57 ml to the fluid ounce.
    EXPECT_TRUE(bottles.contains("Total Ounces Dispensed | 17.99"));
    // 3 x 44 ml of vodka: 4.46 oz, 0.18 of a 750 ml bottle.
    EXPECT_TRUE(bottles.contains("(A2 4) Plover Vodka | 4.46 | 750 | 0.18")) << bottles.toStdString();
    EXPECT_TRUE(bottles.contains("Page: 3"));

    // A second walk of the same build (as preview, print and export do in turn) gives the same pages.
    printouts.AssembleCompositeReport();
    report::PreparedDocument again;
    report::PrepareOptions po;
    po.now = [] { return EncodeDate(2007, 3, 9) + 0.5; };
    ASSERT_TRUE(printouts.Prepare(again, po));
    // The two documents must be equal page by page and item by item.
    EXPECT_EQ(again, firstDoc);
}

TEST_F(PrintoutsTest, PoursOfEverySizeShowInTheirColumnsAndInTheBottleUsage)
{
    options.grandTotal = 1;
    options.grandTotalShowItems = 1;
    options.bottleUsage = 1;
    options.bottleUsageGrandTotal = 1;
    // 10, 20 and 30 ml at 1, 2 and 3: 140 ml and 14.00 of sales.
    const QString text =
        Prepare({Add(At(kMar5 + 0.25, {Brand(1, 1, 1, "Kestrel Gin", "Well", {1, 2, 3}, {1, 2, 3}, {10, 20, 30}, 0.05f)}))});
    // Sales are 1 × 1 + 2 × 2 + 3 × 3 = 14.00; the 140 ml at 0.05 costs 7.00.
    EXPECT_TRUE(text.contains("Kestrel Gin | 1 | 2 | 3 | 14.00 | 7.00 | 7.00")) << text.toStdString();
    // 140 ml is 4.73 oz, and 140 / 750 is 0.19 of a bottle.
    EXPECT_TRUE(text.contains("Kestrel Gin | 4.73 | 750 | 0.19")) << text.toStdString();
}

TEST_F(PrintoutsTest, PodSectionsCoverSystemZAndIncludeAllTakesThePodsInUse)
{
    options.subtotalByPod = 1;
    options.includeAllGroups = 0;
    options.podShowItems = 1;
    // System 26, POD 15 shows in the title as System Z, POD 15.
    options.SetPodSelected(26, 15, true);
    auto paths = TwoReadings();
    paths.push_back(Add(At(kMar5 + 2.25, {Brand(26, 15, 1, "Zed Gin", "Well", 1, 5, 32, 0.03f)}, kMar5 + 1.25)));
    QString text = Prepare(paths);
    EXPECT_EQ(text.count("Totals for System"), 1);
    EXPECT_TRUE(text.contains("Totals for System Z, POD 15")) << text.toStdString();

    options.ClearPodFlags();
    options.includeAllGroups = 1;
    model->systems[0].nodeSlots[0].type = kNodePod;
    model->systems[0].nodeSlots[1].type = kNodePod;
    model->systems[0].nodeSlots[2].type = kNodePod; // no readings: an empty section
    model->systems[1].nodeSlots[0].type = kNodePod; // a system not in use
    text = Prepare(paths);
    // Slots 0 to 2 of system A give PODs 1 to 3, so POD 3 gets a section although nothing was
    // poured there.
    EXPECT_EQ(text.count("Totals for System"), 3) << text.toStdString();
    EXPECT_TRUE(text.contains("Totals for System A, POD 3"));
    EXPECT_FALSE(text.contains("Totals for System B"));
}

TEST_F(PrintoutsTest, NothingChosenLeavesTheCompositeEmptyAndTheSampleReadingShowsItsMark)
{
    options.grandTotal = 0;
    // With no grand total and no section chosen, the composite holds no report, so Prepare fails
    // and the document stays empty.
    PrepareReportData(data, options, sources, TwoReadings(), dir.path());
    printouts.AssembleCompositeReport();
    report::PreparedDocument doc;
    EXPECT_FALSE(printouts.Prepare(doc));
    EXPECT_TRUE(doc.empty());

    // The sample reading is used when no reading is chosen.
    QFile::copy(TwoReadings()[0], dir.filePath(kSampleReadingFileName));
    options.grandTotal = 1;
    options.grandTotalShowItems = 1;
    // No paths at all, so the file copied under kSampleReadingFileName is read in their place.
    const QString text = Prepare({});
    EXPECT_TRUE(text.contains("SAMPLE DATA"));
    // Light and under everything else, so that the figures stay readable through it.
    const report::PreparedItem& mark = lastDoc.pages[0].items.front();
    EXPECT_EQ(mark.text, "SAMPLE DATA");
    // Each of the three low bytes of color must be 200 or more, which keeps the mark pale.
    for (int shift : {0, 8, 16})
        EXPECT_GE((mark.color >> shift) & 0xFF, 200u);
}

TEST_F(PrintoutsTest, ASectionThatGoesOnToTheNextPageRepeatsItsTitleThere)
{
    options.subtotalByReading = 1;
    options.readingShowItems = 1;
    std::vector<ReadingButtonRecord> records;
    // 120 buttons in one reading give more lines than a page holds, so the section must run on to
    // a second page.
    for (int b = 1; b <= 120; ++b)
        records.push_back(Brand(1, 1, b, "Brand " + std::to_string(b), "Well", b, 5, 32, 0.03f));
    Prepare({Add(At(kMar5 + 0.25, records))});
    ASSERT_GE(lastDoc.pages.size(), 2u);
    // Collects a page's MasterData lines that are, or are not, flagged PreparedRepeated, so the
    // first page's own title can be compared with the copy on the next page.
    auto titleOf = [&](size_t page, bool repeated) {
        QStringList lines;
        for (const report::PreparedItem& it : lastDoc.pages[page].items)
            if (it.band == report::BandKind::MasterData && bool(it.flags & report::PreparedRepeated) == repeated)
                lines << it.text;
        return lines;
    };
    const QStringList title = titleOf(0, false);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(titleOf(1, true), title);
    // Above the headings, as on the first page.
    const QString page2 = lastDoc.pageText(1);
    EXPECT_LT(page2.indexOf(title.front()), page2.indexOf("Pour Size")) << page2.toStdString();
}

// The CSV of a report, pinned byte for byte. Regenerate with CORVANE_UPDATE_GOLDEN=1.
TEST_F(PrintoutsTest, CsvExportMatchesTheGoldenFile)
{
    options.subtotalByReading = 1;
    options.readingShowItems = 1;
    options.grandTotal = 1;
    options.grandTotalShowItems = 1;
    options.bottleUsage = 1;
    options.bottleUsageGrandTotal = 1;
    auto paths = TwoReadings();
    // A name holding a comma and double quotes, so the golden file pins how such a field is
    // written.
    paths.push_back(Add(At(kMar5 + 2.25, {Brand(1, 1, 5, "Gin, \"Old Tom\"", "Well", 2, 5, 32, 0.03f)}, kMar5 + 1.25)));
    Prepare(paths);
    const QByteArray csv = report::CsvFromPreparedReport(lastDoc);
    const QString golden = QStringLiteral(CORVANE_TEST_DATA) + "/reports/printouts.csv";
    // With the variable set, the golden file is first rewritten from this run, so the comparison
    // below cannot fail on content.
    if (qEnvironmentVariableIsSet("CORVANE_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv);
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(csv, in.readAll()) << csv.toStdString();
}

} // namespace
