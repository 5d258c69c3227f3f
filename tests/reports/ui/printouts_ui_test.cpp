/*
 * GUI tests of the report printouts. They drive the main form's create-report and report-setup
 * pages, the save and saved-reports dialogs, and the after-reading report step, using reading
 * files written into a temporary data directory. The fixture turns printing into a list of
 * first-page texts, and the dialog seam records every message box and answers the queued ones, so
 * each test checks what was shown, printed, exported or saved. ReportStep adds a stored "Daily"
 * configuration and a "Nightly.red" reading setup, and checks what ReportAfterReading writes back
 * to that setup, to CSVs and to its log, both unattended and interactive. The last test measures
 * every drawn text of a prepared document against its column and writes a PDF.
 */
#include "../ReadingFileGen.h"
#include "app/ui/MainUnit.h"
#include "platform/Cp1252.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/ViewSavedReportsUnit.h"
#include "tests/reports/TempFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <set>

namespace {

using readinggen::Brand;
using readinggen::Reading;

// TDateTime counts days, so 4.0 / 24 is 04:00 on 5 March 2007 and adding 1 gives the same hour a
// day later; the CSV name "Daily(2007-03-05_040000).csv" checked below comes from this time.
const TDateTime kMar5 = EncodeDate(2007, 3, 5) + 4.0 / 24;

class PrintoutsUi : public ::testing::Test {
protected:
    // Both the data directory and the exe directory point here, so every reading, configuration,
    // CSV, PDF-free save and log a test makes is removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::vector<QString> printed; // one entry per print, its first page's text

    void SetUp() override
    {
        // Activated before the form is built, so every message box the tests inspect through
        // Shown() is recorded by the seam from the start.
        DialogSeam::Activate();
        form = std::make_unique<TMainForm>();
        form->workspace().dataDir = dir.path();
        form->workspace().exeDir = dir.path() + "/";
        form->reportsState().reportConfig = DefaultReportConfig();
        // With all groups included, a report needs no POD or group chosen; the test that checks
        // the refusal sets this back to 0.
        form->reportsState().reportConfig.includeAllGroups = 1;
        // Printing is replaced by a call that keeps page 0's text and reports success, so no
        // printer is used and the size of printed counts the prints.
        form->services().printReport = [this](const report::PreparedDocument& doc, bool, QString*) {
            printed.push_back(doc.pageText(0));
            return report::PrintOutcome::Printed;
        };
    }
    void TearDown() override
    {
        // The form goes first, while the seam is still active; the shown list is cleared last so
        // no recorded box carries into the next test.
        form.reset();
        DialogSeam::Deactivate();
        DialogSeam::ClearShown();
    }
    // Writes one reading file holding a single brand record and returns its path; last is the
    // previous reading's time and a nonzero status marks the reading as failed.
    QString Add(TDateTime t, TDateTime last, int status = 0)
    {
        Reading r;
        r.readingTime = t;
        r.lastReadingTime = last;
        r.status = status;
        r.records = {Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 32, 0.03125f)};
        return readinggen::Write(dir.path(), r);
    }
    QTableWidget* Readings() { return form->createReportPage().StringGridCheckSortReportsReadingsToInclude; }
    // Counts the rows whose check box in column 0 is ticked.
    int Ticked()
    {
        int n = 0;
        for (int r = 0; r < Readings()->rowCount(); ++r)
            n += Readings()->item(r, 0)->checkState() == Qt::Checked;
        return n;
    }
};

TEST_F(PrintoutsUi, ShiftClickTicksTheRangeFromTheAnchorEitherWayAndRedMarksAFailedReading)
{
    // Five readings one day apart; the third gets status 3. Listed newest first, it lands on grid
    // row 2, the middle one.
    for (int i = 0; i < 5; ++i)
        Add(kMar5 + i, 0, i == 2 ? 3 : 0);
    form->createReportPage().FillReadingsToInclude();
    ASSERT_EQ(Readings()->rowCount(), 5);
    // The click handler's row argument counts from 1, as in the one-reading tests that tick with
    // row 1. A plain click on row 4 ticks it and makes it the anchor.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 4, false);
    EXPECT_EQ(form->createReportPage().readingsAnchorRow, 4);
    // Shift-click on row 2 ticks rows 2 to 4 from the anchor upward: 3 ticked, anchor unchanged.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 2, true);
    EXPECT_EQ(Ticked(), 3);
    EXPECT_EQ(form->createReportPage().readingsAnchorRow, 4);
    // Shift-click on row 5 ticks from the anchor downward as well, adding row 5: 4 ticked.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 5, true);
    EXPECT_EQ(Ticked(), 4);
    // Unticking does not move the anchor.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 2, false);
    EXPECT_EQ(Ticked(), 3);
    EXPECT_EQ(form->createReportPage().readingsAnchorRow, 4);
    // item() rows count from 0, so item row 2 is argument row 3, the status-3 reading: red even
    // though ticked, while ticked item row 3 gets the pale fill and unticked item row 1 has none.
    EXPECT_EQ(Readings()->item(2, 1)->background().color(), QColor(Qt::red)); // status 3, newest first
    EXPECT_EQ(Readings()->item(3, 1)->background().color(), QColor(255, 255, 225));
    EXPECT_EQ(Readings()->item(1, 1)->background().style(), Qt::NoBrush);
    // Ticking a reading fills the small preview with pages.
    EXPECT_FALSE(form->createReportPage().frPreviewSmallReport->pages().empty());
}

// A user's click, on the box itself or on any other cell of the row, ticks or unticks it once.
TEST_F(PrintoutsUi, AClickOnTheBoxOrTheRowTogglesTheReadingOnce)
{
    Add(kMar5, 0);
    Add(kMar5 + 1, 0);
    // A real size and show give visualRect usable geometry for the simulated mouse clicks;
    // processEvents lets the first show finish.
    form->resize(1024, 768);
    form->show();
    QCoreApplication::processEvents();
    form->workspace().dataDir = dir.path(); // the first show loaded the default customer
    form->createReportPage().FillReadingsToInclude();
    ASSERT_EQ(Readings()->rowCount(), 2);
    // Clicks one cell and returns whether that row's box is ticked afterwards.
    auto click = [this](int row, int col) {
        const QRect cell = Readings()->visualRect(Readings()->model()->index(row, col));
        // In column 0 the click lands 10 pixels in from the left edge, where the check box is
        // drawn; other cells are clicked at their centre.
        const QPoint at = col == 0 ? QPoint(cell.left() + 10, cell.center().y()) : cell.center();
        QTest::mouseClick(Readings()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return Readings()->item(row, 0)->checkState() == Qt::Checked;
    };
    // Two clicks on the box tick and then untick it, so one click toggles exactly once.
    EXPECT_TRUE(click(0, 0)) << "on the box";
    EXPECT_FALSE(click(0, 0));
    // Each further column is clicked on row 1 in turn, so odd columns (the 1st, 3rd, ... clicks)
    // leave it ticked and even ones leave it unticked.
    for (int col = 1; col < Readings()->columnCount(); ++col)
        EXPECT_EQ(click(1, col), col % 2 == 1) << "column " << col;
}

TEST_F(PrintoutsUi, SaveReportRefusesAPathNameAndSavesAPreparedReportThatLoadsAgain)
{
    Add(kMar5, 0);
    form->createReportPage().FillReadingsToInclude();
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    // Captured by reference, so the handler below types whatever typed holds at the time of each
    // save, first the path-like name and then "Week 10".
    QString typed = "../outside";
    // The handler fills the save dialog's name box and accepts; any other dialog is accepted as
    // well.
    DialogSeam::SetDialogHandler([&typed](QDialog* d) {
        if (auto* prompt = qobject_cast<TSaveDialogForm*>(d))
            prompt->ComboBoxName->setEditText(typed);
        return int(QDialog::Accepted);
    });
    SaveDialogForm = new TSaveDialogForm(form.get());
    // Answers the single box raised when the name with a path is refused; no file is written
    // outside the data directory.
    DialogSeam::QueueAnswer(mrOk);
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    EXPECT_FALSE(QFile::exists(dir.path() + "/../outside.frp"));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);

    typed = "Week 10";
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    report::PreparedDocument doc;
    // The saved report is the data directory's "<name>.frp", and loading it back gives a first
    // page naming the brand.
    ASSERT_TRUE(report::LoadPreparedReport((dir.path() + "/Week 10.frp").toStdString(), doc));
    EXPECT_TRUE(doc.pageText(0).contains("Kestrel Gin"));
    // Saving again over it asks first; No keeps the file.
    DialogSeam::QueueAnswer(mrNo);
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    // The overwrite question is the last box shown, answered No from the queue.
    EXPECT_EQ(DialogSeam::Shown().back().caption, "Overwrite?");
    DialogSeam::SetDialogHandler({});
    SaveDialogForm = nullptr;

    // Listed ignoring the case of its extension, and opened by the name it is listed as.
    ASSERT_TRUE(QFile::rename(dir.path() + "/Week 10.frp", dir.path() + "/Week 10.FRP"));
    ViewSavedReportsForm = new TViewSavedReportsForm(form.get());
    // Accepting every dialog lets the saved-reports form's modal show return at once, with its
    // list already filled.
    DialogSeam::SetDialogHandler([](QDialog*) { return int(QDialog::Accepted); });
    form->createReportPage().ButtonReportsCreateReportViewSavedReportsClick();
    ASSERT_EQ(ViewSavedReportsForm->AdvStringGridSavedReportsList->rowCount(), 1);
    EXPECT_EQ(ViewSavedReportsForm->AdvStringGridSavedReportsList->item(0, 0)->text(), "Week 10");
    const size_t boxes = DialogSeam::Shown().size();
    // Selecting the row opens no box and enables Print.
    ViewSavedReportsForm->AdvStringGridSavedReportsListSelectCell(0, 1);
    EXPECT_EQ(DialogSeam::Shown().size(), boxes);
    EXPECT_TRUE(ViewSavedReportsForm->ButtonPrint->isEnabled());
    // With the keyboard alone: Return opens the report the list is on.
    ViewSavedReportsForm->Fill({"Week 10"});
    ViewSavedReportsForm->show();
    QTableWidget* list = ViewSavedReportsForm->AdvStringGridSavedReportsList;
    list->setFocus();
    list->setCurrentCell(0, 0);
    ASSERT_EQ(ViewSavedReportsForm->frPreviewSavedReport->pageCount(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_GT(ViewSavedReportsForm->frPreviewSavedReport->pageCount(), 0);
    EXPECT_TRUE(ViewSavedReportsForm->frPreviewSavedReport->pages().pageText(0).contains("Kestrel Gin"));
    ViewSavedReportsForm->hide();
    DialogSeam::SetDialogHandler({});
    ViewSavedReportsForm = nullptr;
}

// A ticked reading with nothing chosen to include says so for each report button, rather than
// giving a report of zeros; the sample report needs no choice, and its CSV says it is a sample.
TEST_F(PrintoutsUi, NothingChosenToIncludeIsSaidAndTheSampleCsvIsMarked)
{
    Add(kMar5, 0);
    // With no reading ticked, export uses the sample reading, so its file is copied from the build
    // directory into the data directory.
    ASSERT_TRUE(QFile::copy(QString(CORVANE_BINARY_DIR) + "/" + kSampleReadingFileName,
                            dir.path() + "/" + kSampleReadingFileName));
    // Neither all groups nor any POD is chosen, so every report button on a ticked reading should
    // refuse.
    form->reportsState().reportConfig.includeAllGroups = 0;
    form->createReportPage().FillReadingsToInclude();
    SaveDialogForm = new TSaveDialogForm(form.get());
    QString csvPath = dir.path() + "/sample.csv";
    int exports = 0;
    // The comma operator counts each call to the file chooser and still returns the CSV path.
    form->services().chooseExportFile = [&](const QString&, const QString&) { return ++exports, csvPath; };
    int dialogs = 0;
    // Every dialog is counted and rejected; dialogs staying 0 shows no button opens a dialog
    // before its refusal box.
    DialogSeam::SetDialogHandler([&dialogs](QDialog*) { return ++dialogs, int(QDialog::Rejected); });

    form->reportSetupPage().ButtonExportReportClick();
    ASSERT_EQ(exports, 1) << "no reading ticked: the sample report is exported";
    QFile f(csvPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // The export starts with the UTF-8 byte order mark and a "SAMPLE DATA" line ending in CRLF.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBFSAMPLE DATA\r\n")) << csv.left(60).toStdString();

    // Ticks the reading, after which each of the four report buttons must show the same
    // information box instead of a report.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    for (const std::function<void()>& click : std::vector<std::function<void()>>{
             [&] { form->reportSetupPage().ButtonReportsViewReportClick(); },
             [&] { form->createReportPage().ButtonReportsCreateReportPrintReportClick(); },
             [&] { form->createReportPage().ButtonReportsCreateReportSaveReportClick(); },
             [&] { form->reportSetupPage().ButtonExportReportClick(); }}) {
        DialogSeam::ClearShown();
        // One answer per button, for the one box each shows.
        DialogSeam::QueueAnswer(mrOk);
        click();
        ASSERT_EQ(DialogSeam::Shown().size(), 1u);
        EXPECT_EQ(DialogSeam::Shown()[0].text, "Select the PODs or groups to include, or tick Include All.");
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Create a Report");
        EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::Information);
    }
    // The chooser was not reached again, no dialog opened and nothing was printed.
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(printed.empty());

    // One POD chosen is enough.
    DialogSeam::ClearShown();
    // Selecting one POD lifts the refusal: print goes ahead with no box.
    form->reportsState().reportConfig.SetPodSelected(1, 1, true);
    form->createReportPage().ButtonReportsCreateReportPrintReportClick();
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(printed.size(), 1u);
    DialogSeam::SetDialogHandler({});
    SaveDialogForm = nullptr;
}

TEST_F(PrintoutsUi, ExportProposesTheConfigurationNameWithTheTimeAndWritesTheCsvOnlyWhenConfirmed)
{
    Add(kMar5, 0);
    form->createReportPage().FillReadingsToInclude();
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    form->reportsState().reportConfigName = "Bar Weekly";
    QString folder, proposed, answer;
    // Records the folder and proposed name it was given and returns answer; an empty answer acts
    // as a cancel, so no CSV is written and the status panel stays empty.
    form->services().chooseExportFile = [&](const QString& d, const QString& name) {
        folder = d;
        proposed = name;
        return answer;
    };
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(folder, dir.path()); // no export folder chosen: the data directory
    // The proposed name is the configuration name followed by the time as (yyyy-MM-dd_HHmmss) and
    // ".csv".
    EXPECT_TRUE(QRegularExpression(R"(^Bar Weekly\(\d{4}-\d\d-\d\d_\d{6}\)\.csv$)").match(proposed).hasMatch())
        << proposed.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.csv"}).isEmpty());
    EXPECT_EQ(form->StatusPanelText(1), QString());

    answer = dir.path() + "/out.csv";
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(form->StatusPanelText(1), "Report exported to out.csv.");
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Figures are written with two decimals, comma-separated, one row per brand with CRLF endings.
    EXPECT_TRUE(csv.contains("Kestrel Gin,4,0,0,20.00,4.00,16.00\r\n")) << csv.toStdString();
    // The preview-busy flag is cleared once the export has finished.
    EXPECT_FALSE(form->reportsState().reportPreviewBusy);
}

// Adds the files an after-reading report step reads: a "Daily" report configuration and the
// "Nightly" reading setup that names it.
class ReportStep : public PrintoutsUi {
protected:
    ReadingSetupRecord setup;
    void SetUp() override
    {
        PrintoutsUi::SetUp();
        // The setup names the "Daily" configuration saved below and asks for printing after each
        // reading.
        setup.SetReportConfigName("Daily");
        setup.autoPrint = 1;
        ReportConfigRecord c = DefaultReportConfig();
        c.includeAllGroups = 1;
        // Daily period with export on, so the first reading is due and a CSV is written alongside
        // the print.
        c.printPeriod = printDaily;
        c.autoExport = 1;
        ReportNameList none;
        // SaveReportConfigurationFile returns 0 on success; no report names are stored with it.
        ASSERT_EQ(SaveReportConfigurationFile(form->tables(), (dir.path() + "/Daily.rep").toStdString(), c, none, none), 0);
        WriteSetup();
    }
    // Writes setup as Nightly.red; ReportAfterReading rewrites this file, and StoredSetup reads it
    // back for the checks.
    void WriteSetup()
    {
        QFile f(dir.path() + "/Nightly.red");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(WriteReadingSetupRecord(f, setup));
    }
    ReadingSetupRecord StoredSetup()
    {
        QFile f(dir.path() + "/Nightly.red");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        ReadingSetupRecord s;
        // Reading returns the byte count, which must equal the whole record size.
        EXPECT_EQ(ReadReadingSetupRecord(f, s), int(ReadingSetupRecord::kSize));
        return s;
    }
    // Reads a reading file's header, which ReportAfterReading takes alongside the reading's path.
    ReadingFileHeaderRecord HeaderOf(const QString& path)
    {
        ReadingFileHeaderRecord h;
        EXPECT_EQ(ReadReadingFileHeader(path, h, false, dir.path()), 0) << path.toStdString();
        return h;
    }
    QStringList Csvs() { return QDir(dir.path()).entryList({"*.csv"}); }
};

TEST_F(ReportStep, UnattendedExportWithPrintingOffKeepsTheReportTimeAndWalksBack)
{
    // Printing is off and nothing has ever been reported, so the run only exports.
    setup.autoPrint = 0;
    setup.lastReportTime = 0;
    // The second reading's last time points at the first, and the setup's last reading is the
    // first.
    const QString first = Add(kMar5, 0), second = Add(kMar5 + 0.5, kMar5);
    setup.lastReadingTime = kMar5;
    ReadingSetupRecord w = setup;
    // Unattended run (silent = true) whose notes go to run.log instead of boxes.
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", second, HeaderOf(second), w, true, dir.path() + "/run.log"));
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(Csvs().size(), 1) << "exported into the data directory: no folder was chosen";
    EXPECT_TRUE(Csvs().front().startsWith("Daily("));
    // The report counts both readings, reached by walking back from the second through its
    // last-reading link.
    EXPECT_EQ(form->reportsState().reportData.readingCount, 2);
    const ReadingSetupRecord stored = StoredSetup();
    // The setup takes the new reading's time, while the report time stays 0 because nothing was
    // printed.
    EXPECT_EQ(stored.lastReadingTime, kMar5 + 0.5);
    EXPECT_EQ(stored.lastReportTime, 0);
    QFile log(dir.path() + "/run.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log carries a "not usable here" note even though the export went into the data
    // directory.
    EXPECT_TRUE(log.readAll().contains("not usable here"));
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(ReportStep, InteractiveFailureStatusShowsItsBoxPrintsNothingButStoresTheReadingTime)
{
    // Status 40 marks the reading failed; interactively this shows the "Error #40" box answered by
    // the queued OK.
    const QString path = Add(kMar5, 0, 40);
    ReadingSetupRecord w = setup;
    DialogSeam::QueueAnswer(mrOk);
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, false, QString()));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error #40");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "Error #40 occured while attempting to read tallies for reading: Nightly!");
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(Csvs().empty());
    // Nothing is printed or exported, yet the setup still stores the failed reading's time.
    EXPECT_EQ(StoredSetup().lastReadingTime, kMar5);
}

TEST_F(ReportStep, InteractiveSuccessPrintsMovesTheReportTimeAndNotDueStillWritesTheSetup)
{
    const QString path = Add(kMar5, 0);
    ReadingSetupRecord w = setup;
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, false, QString()));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("Kestrel Gin"));
    // The CSV name uses the configuration name and the reading time 04:00:00, and the report time
    // moves to that reading.
    EXPECT_EQ(Csvs(), QStringList{"Daily(2007-03-05_040000).csv"});
    EXPECT_EQ(StoredSetup().lastReportTime, kMar5);

    // 23 h 40 min later: not due.
    const QString next = Add(kMar5 + 1 - 20.0 / 1440, kMar5);
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", next, HeaderOf(next), w, false, QString()));
    // Not due: no second print, but the setup is written with the new reading time and the old
    // report time.
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(StoredSetup().lastReadingTime, kMar5 + 1 - 20.0 / 1440);
    EXPECT_EQ(StoredSetup().lastReportTime, kMar5);
}

TEST_F(ReportStep, UnattendedPrintThatFailsIsLoggedAndLeavesThePeriodOpen)
{
    // Printing fails with a message, which the unattended run logs; the report time stays 0 so the
    // period stays open for the next reading.
    form->services().printReport = [](const report::PreparedDocument&, bool, QString* error) {
        *error = "no printer";
        return report::PrintOutcome::Failed;
    };
    const QString path = Add(kMar5, 0);
    ReadingSetupRecord w = setup;
    const QString log = dir.path() + "/run.log";
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, true, log));
    EXPECT_EQ(StoredSetup().lastReportTime, 0);
    EXPECT_EQ(StoredSetup().lastReadingTime, kMar5);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("could not be printed: no printer"));
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// Each case: a report step whose CSV export or preparation fails, unattended and interactive.
TEST_F(ReportStep, AFailedExportOrPreparationIsLoggedAndShownInteractively)
{
    // A plain file named "not a folder" makes any folder below it impossible to create.
    WriteTestFile((dir.path() + "/not a folder").toStdString(), "x");
    struct Case {
        const char* what;
        std::function<void(ReportConfigRecord&)> arrange;
        QString line;
    } cases[] = {
        {"export into a folder that cannot be made",
         [&](ReportConfigRecord& c) { c.SetExportDirectory(dir.path() + "/not a folder/exportés"); },
         "not a folder/exportés"},
        {"nothing chosen to report",
         [](ReportConfigRecord& c) { c.grandTotal = 0; },
         "ERROR: The report could not be prepared: There is no report to prepare."},
    };
    for (const Case& c : cases) {
        for (bool silent : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (silent ? ", unattended" : ", interactive"));
            ReportConfigRecord config = DefaultReportConfig();
            config.includeAllGroups = 1;
            // Every reading is due, so the step always tries to prepare and export.
            config.printPeriod = printEveryReading;
            config.autoExport = 1;
            c.arrange(config);
            ReportNameList none;
            ASSERT_EQ(SaveReportConfigurationFile(form->tables(), (dir.path() + "/Daily.rep").toStdString(), config, none, none), 0);
            setup.autoPrint = 0;
            const QString path = Add(kMar5, 0);
            const QString log = dir.path() + "/run.log";
            // The log, the shown boxes and the failure flag are reset, since all four runs share
            // one fixture.
            QFile::remove(log);
            DialogSeam::ClearShown();
            form->reportsState().reportStepFailed = false;
            // Only the interactive run shows a box, so only it needs an answer queued.
            if (!silent)
                DialogSeam::QueueAnswer(mrOk);
            ReadingSetupRecord w = setup;
            ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, silent, log));
            // Both failures mark the step failed but still return true, leaving no CSV.
            EXPECT_TRUE(form->reportsState().reportStepFailed);
            EXPECT_TRUE(Csvs().isEmpty());
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The log is CP1252 like every other text file of a customer's data, so its viewer can read it.
            EXPECT_TRUE(FromCp1252(f.readAll().toStdString()).contains(c.line));
            if (silent) {
                EXPECT_TRUE(DialogSeam::Shown().empty());
            } else {
                ASSERT_EQ(DialogSeam::Shown().size(), 1u);
                EXPECT_EQ(DialogSeam::Shown()[0].caption, "Report");
                EXPECT_TRUE(DialogSeam::Shown()[0].text.contains(c.line));
            }
            EXPECT_EQ(StoredSetup().lastReadingTime, kMar5) << "the setup still gets the reading's time";
        }
    }
}

TEST_F(ReportStep, ARelativeExportFolderExportsIntoTheDataDirectoryAndSaysSo)
{
    ReportConfigRecord c = DefaultReportConfig();
    c.includeAllGroups = 1;
    c.printPeriod = printEveryReading;
    c.autoExport = 1;
    // A relative export folder is not used: the CSV goes to the data directory, no "exports"
    // folder is made and the step is not failed.
    c.SetExportDirectory("exports");
    ReportNameList none;
    ASSERT_EQ(SaveReportConfigurationFile(form->tables(), (dir.path() + "/Daily.rep").toStdString(), c, none, none), 0);
    const QString path = Add(kMar5, 0);
    ReadingSetupRecord w = setup;
    w.autoPrint = 0;
    const QString log = dir.path() + "/run.log";
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, true, log));
    EXPECT_EQ(Csvs().size(), 1);
    EXPECT_FALSE(QDir(dir.path() + "/exports").exists());
    EXPECT_FALSE(form->reportsState().reportStepFailed);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("The export folder \"exports\" is not usable here"));

    // A log that takes no line loses the note: the step is then no good one, and the unattended
    // run leaves the note on stderr.
    const QString full = dir.path() + "/full.log";
    // /dev/full is the standard Linux device on which every write fails, so the log cannot take
    // the note.
    ASSERT_TRUE(QFile::link("/dev/full", full));
    w = setup;
    w.autoPrint = 0;
    // The gtest capture keeps what the unattended run writes to stderr.
    testing::internal::CaptureStderr();
    const bool ran = form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, true, full);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form->reportsState().reportStepFailed);
    EXPECT_NE(said.find("The export folder \"exports\" is not usable here"), std::string::npos) << said;
}

TEST_F(PrintoutsUi, AFailedExportOrSaveOfTheReportIsShown)
{
    Add(kMar5, 0);
    form->createReportPage().FillReadingsToInclude();
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    // The chooser returns a path in a folder that does not exist, so writing the CSV fails and the
    // "Export Report" box says so.
    form->services().chooseExportFile = [&](const QString&, const QString&) { return dir.path() + "/no such folder/out.csv"; };
    DialogSeam::QueueAnswer(mrOk);
    form->reportSetupPage().ButtonExportReportClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Export Report");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("could not be exported"));

    DialogSeam::SetDialogHandler([](QDialog* d) {
        if (auto* prompt = qobject_cast<TSaveDialogForm*>(d))
            prompt->ComboBoxName->setEditText("Week 10");
        return int(QDialog::Accepted);
    });
    SaveDialogForm = new TSaveDialogForm(form.get());
    DialogSeam::QueueAnswer(mrOk);
    {
        // Scoped so it ends before the checks; the save made inside it fails, shown as the second
        // box with no .frp left behind.
        FailingSaves failing(dir.path().toStdString());
        form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Save Report");
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("could not be saved"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/Week 10.frp"));
    DialogSeam::SetDialogHandler({});
    SaveDialogForm = nullptr;
}

// The configuration of an unattended reading cut by one byte: the report step cannot load it,
// the file as it was found is kept beside it and left as it is, and the reading's log says so,
// once in the run.
TEST_F(ReportStep, AConfigurationCutShortIsKeptBesideItAndLoggedOnce)
{
    const QString rep = dir.path() + "/Daily.rep";
    // Cuts the last byte off the configuration saved in SetUp.
    ASSERT_TRUE(QFile::resize(rep, QFileInfo(rep).size() - 1));
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray cut = bytesOf(rep);
    const QString path = Add(kMar5, 0);
    const QString log = dir.path() + "/run.log";
    // Two runs over the same reading: the log is removed each time, so the count of the warning
    // refers to that run alone.
    for (int reading = 0; reading < 2; ++reading) {
        QFile::remove(log);
        ReadingSetupRecord w = setup;
        // A configuration that cannot be loaded makes the step return false.
        EXPECT_FALSE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, true, log));
        const QStringList copies = QDir(dir.path()).entryList({"Daily.rep.damaged-*"});
        // One damaged copy after both runs: the second run makes no further copy, and the copy
        // holds exactly the cut bytes.
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(bytesOf(dir.path() + "/" + copies[0]), cut);
        const QString told = "WARNING: The file " + rep +
                             " is damaged and could not be read whole; it is left as it was found, and a copy of it "
                             "is kept as " + dir.path() + "/" + copies[0] + ".";
        const QString lines = QString::fromLatin1(bytesOf(log));
        // The warning is logged by the first run only, while the load failure is logged each time.
        EXPECT_EQ(lines.count(told), reading == 0 ? 1 : 0) << lines.toStdString();
        EXPECT_TRUE(lines.contains("Report type \"Daily\" could not be loaded."));
    }
    EXPECT_EQ(bytesOf(rep), cut);
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(ReportStep, MissingOrUnsafeConfigurationEndsTheRunWithoutWritingTheSetup)
{
    const QString path = Add(kMar5, 0);
    // A missing name and a name with a path both raise the same warning box and end the run.
    for (const char* name : {"Gone", "../Daily"}) {
        ReadingSetupRecord w = setup;
        w.SetReportConfigName(name);
        DialogSeam::QueueAnswer(mrOk);
        EXPECT_FALSE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, false, QString()));
        EXPECT_EQ(DialogSeam::Shown().back().caption, "WARNING: Report type for this reading is invalid!");
    }
    ReadingSetupRecord w = setup;
    // With an empty name, the unattended run ends too and leaves the stored setup as SetUp wrote
    // it, with last reading time 0.
    w.SetReportConfigName("");
    EXPECT_FALSE(form->reportsState().ReportAfterReading("Nightly", path, HeaderOf(path), w, true, QString()));
    EXPECT_EQ(StoredSetup().lastReadingTime, 0);
    EXPECT_TRUE(printed.empty());
}

} // namespace

namespace {

// A report of both printouts as a PDF beside the tests, to be looked at as a picture. Measured
// with the painter's fonts, no drawn text runs over another or out of its column, the figures of
// a column end at one edge, and no figure is cut; a name too long for its column is drawn cut
// with "..." while the CSV keeps it whole.
TEST_F(PrintoutsUi, PrintedTextsKeepToTheirColumnsAndNeverRunTogether)
{
    Reading r;
    r.readingTime = kMar5;
    r.priceShift = "REGULAR";
    // Names of different lengths, one with a comma, test cutting and CSV quoting side by side.
    const char* names[] = {"Kestrel Gin", "Tern Rum, dark", "Plover Vodka", "Curlew Whisky 12 yr", "Gannet Tequila"};
    for (int i = 0; i < 5; ++i)
        r.records.push_back(Brand(1, 1 + i % 2, i + 1, names[i], "Well", 10 + 7 * i, 4.5f + i, 32 + 4 * i, 0.03f, 750));
    const std::string longName(30, 'W'); // the widest name a record holds
    // Seven-figure sums and a return below -4,000,000.00 in the totals.
    r.records.push_back(Brand(1, 12, 256, longName, "Well", 1000000, 5, 32, 0.3f, 750));
    r.records.push_back(Brand(1, 12, 255, "Draft", "Well", 999999, 4.99f, 10, 0.0f, 750));
    readinggen::Write(dir.path(), r);
    form->createReportPage().FillReadingsToInclude();
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    form->model().customerName = "Harbour Lights Bar";
    form->reportsState().reportConfig.subtotalByPod = 1;
    form->reportsState().reportConfig.podShowItems = 1;
    form->reportsState().reportConfig.bottleUsage = 1;
    form->reportsState().reportConfig.bottleUsageGrandTotal = 1;
    form->reportsState().reportConfig.sortBy = sortByButton;
    // Marks three node slots as PODs and sets one CCP for the POD subtotals and items chosen
    // above.
    for (int k : {0, 1, 11})
        form->model().systems[0].nodeSlots[k].type = kNodePod;
    form->model().numberOfCCPs = 1;
    report::PreparedDocument doc;
    ASSERT_TRUE(form->reportsState().PrepareReportDocument(doc));

    report::FontMeasurer fonts;
    std::map<std::pair<int, int>, std::set<long>> rightEdges; // (report, column) -> right edges
    bool longNameCut = false;
    for (const report::PreparedPage& page : doc.pages) {
        // Groups the page's items into lines, keeping only non-empty text outside the overlay
        // band.
        const auto lines = report::TextLines(page, [](const report::PreparedItem& it) {
            return it.kind == report::ItemKind::Text && !it.text.isEmpty() && it.band != report::BandKind::Overlay;
        });
        for (const auto& line : lines) {
            double previousEnd = -1;
            for (const report::PreparedItem* it : line) {
                // The text as painted, which may be cut with "..." to fit.
                const QString drawn = report::DrawnText(*it, fonts);
                const double w = fonts.textWidth(it->font, drawn);
                // The drawn width must fit inside the item less padding on both sides, with 0.01
                // allowed for rounding.
                ASSERT_LE(w, it->w - 2 * report::kTextPadding + 0.01) << drawn.toStdString();
                // The drawn text's left edge depends on its alignment; it must lie right of the
                // previous item's end on the line, which starts at -1 so the first item always
                // passes.
                double left = it->x + report::kTextPadding;
                if (it->align == report::Align::Right)
                    left = it->x + it->w - report::kTextPadding - w;
                else if (it->align == report::Align::Center)
                    left = it->x + (it->w - w) / 2;
                EXPECT_GT(left, previousEnd) << drawn.toStdString();
                previousEnd = left + w;
                // Right-aligned figures outside the page footer are never cut, and their column
                // fits the widest figure below ten million.
                if (it->align == report::Align::Right && it->band != report::BandKind::PageFooter) {
                    EXPECT_EQ(drawn, it->text) << "a figure is never cut";
                    EXPECT_LE(fonts.textWidth(it->font, "-9999999.99"), it->w - 2 * report::kTextPadding)
                        << "a column fits every figure up to ten million: " << it->text.toStdString();
                    // Right edges are kept in rounded hundredths so floating-point noise does not
                    // split one edge into two.
                    rightEdges[{page.report, it->column}].insert(std::lround((it->x + it->w) * 100));
                }
                if (it->text.endsWith(QString::fromStdString(longName))) {
                    EXPECT_TRUE(drawn.endsWith("...")) << drawn.toStdString();
                    longNameCut = true;
                }
            }
        }
    }
    EXPECT_TRUE(longNameCut);
    // Nine (report, column) pairs hold figures, and each must end all its figures at a single
    // right edge.
    EXPECT_EQ(rightEdges.size(), 6u + 3u);
    for (const auto& [column, edges] : rightEdges)
        EXPECT_EQ(edges.size(), 1u) << column.first << "/" << column.second;
    // The CSV keeps the 30-character name whole, after its "(A12 256)" label.
    EXPECT_TRUE(QString::fromUtf8(report::CsvFromPreparedReport(doc)).contains("(A12 256) " + QString::fromStdString(longName)));

    // The PDF is written into the build directory to be looked at; over 1000 bytes shows pages
    // were drawn.
    const QString pdf = QStringLiteral(CORVANE_BINARY_DIR) + "/printouts_sample.pdf";
    QString error;
    ASSERT_TRUE(report::WritePreparedReportPdf(pdf, doc, &error)) << error.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

} // namespace
