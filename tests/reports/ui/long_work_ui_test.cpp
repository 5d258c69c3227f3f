// Long report work in the main window: its progress dialog, and Cancel pressed part-way as a user
// presses it, with the mouse or with Escape. A cancel leaves no file written, the old file as it
// was, and the page as it was.
#include "app/ui/MainUnit.h"
#include "platform/PreparedReportFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ReportConfig.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/SelectRangeUnit.h"
#include "reports/ui/ViewSavedReportsUnit.h"
#include "tests/reports/LongReport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LongWork : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::vector<QString> paths;
    // Cancel is pressed once the dialog shows the stage `cancelWhat` at its page `cancelAt`.
    QString cancelWhat;
    int cancelAt = 0;
    bool withEscape = false;
    std::function<void()> instead; // what the user does at that moment in place of Cancel
    QStringList stages;             // the stages the dialog showed, each once
    int cancels = 0;
    int dialogs = 0;                // progress dialogs that came up

    void SetUp() override
    {
        WindowProgress::SetTimings(0, 0);
        DialogSeam::Activate();
        form = std::make_unique<TMainForm>();
        CreateDialogs(form.get());
        form->workspace().dataDir = dir.path();
        form->workspace().exeDir = dir.path() + "/";
        paths = longreport::WriteReadings(dir.path());
        form->createReportPage();
        form->reportSetupPage();
        form->reportsState().reportConfig = longreport::Config();
        form->reportsState().tickedReadings = [this] { return paths; };
        DialogSeam::SetProgressHandler([this](QDialog* d) { Watch(qobject_cast<ProgressDialog*>(d)); });
    }
    void TearDown() override
    {
        form.reset();
        ForgetDialogs();
        DialogSeam::Deactivate();
        WindowProgress::SetTimings(WindowProgress::kShowAfterMs, WindowProgress::kIntervalMs);
    }

    void CancelAt(const QString& what, int page, bool escape = false)
    {
        cancelWhat = what;
        cancelAt = page;
        withEscape = escape;
    }

    // The dialog as a user reads it: "Preparing the report..." over "Page 120".
    void Watch(ProgressDialog* dialog)
    {
        ASSERT_TRUE(dialog && dialog->isVisible());
        if (!dialog->property("watched").toBool()) {
            dialog->setProperty("watched", true);
            ++dialogs;
        }
        const QString what = dialog->LabelWhat->text().chopped(3);
        if (!stages.contains(what))
            stages << what;
        const QRegularExpressionMatch figures = QRegularExpression("^\\w+ ([\\d,]+)").match(dialog->LabelFigures->text());
        ASSERT_TRUE(figures.hasMatch()) << dialog->LabelFigures->text().toStdString();
        const int done = figures.captured(1).remove(',').toInt();
        if (what != cancelWhat || done < cancelAt)
            return;
        ++cancels;
        if (instead)
            instead();
        else if (withEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->ButtonCancel, Qt::LeftButton);
    }

    // What the safe save or the pages' store could have left in the data folder.
    QStringList LeftOver() const
    {
        return QDir(dir.path()).entryList({"*.tmp*", "*.csv", "*.pdf", ".corvane*"}, QDir::Files | QDir::Hidden);
    }

    QTableWidget* Readings() { return form->createReportPage().StringGridCheckSortReportsReadingsToInclude; }
    QStringList TickedRows()
    {
        QStringList rows;
        for (int r = 0; r < Readings()->rowCount(); ++r)
            if (Readings()->item(r, 0)->checkState() == Qt::Checked)
                rows << Readings()->item(r, 1)->text();
        return rows;
    }
};

// Export Report, cancelled while its pages are prepared, asks for no file; cancelled while the
// CSV is written, it leaves no file, or the old one as it was. Nothing is told either way.
TEST_F(LongWork, ExportCancelledPartWayLeavesNoFileOrTheOldOne)
{
    const QString csv = dir.filePath("Daily.csv");
    int asked = 0;
    form->services().chooseExportFile = [&](const QString&, const QString&) { return ++asked, csv; };

    CancelAt("Preparing the report", 40);
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(stages, QStringList({"Reading the readings", "Preparing the report"}));
    EXPECT_EQ(asked, 0);

    cancels = 0;
    CancelAt("Writing the CSV file", 60, true);
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(LeftOver(), QStringList());

    QFile old(csv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("the export of last week\r\n") > 0);
    old.close();
    cancels = 0;
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(ReadFile(csv), "the export of last week\r\n");
    EXPECT_EQ(LeftOver(), QStringList({"Daily.csv"}));
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_TRUE(form->StatusPanelText(1).isEmpty());
}

// Save Report cancelled part-way keeps the saved report that was there; saved to its end, it
// says so.
TEST_F(LongWork, SaveCancelledPartWayKeepsTheOldSavedReportAndASaveSaysWhenItIsDone)
{
    const QString frp = dir.filePath("Week 10.frp");
    DialogSeam::SetDialogHandler([](QDialog* d) {
        if (auto* prompt = qobject_cast<TSaveDialogForm*>(d))
            prompt->ComboBoxName->setEditText("Week 10");
        return int(QDialog::Accepted);
    });
    CancelAt("Preparing the report", 80);
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(QFile::exists(frp));
    EXPECT_EQ(LeftOver(), QStringList());
    EXPECT_TRUE(form->StatusPanelText(1).isEmpty());

    CancelAt(QString(), 0);
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    EXPECT_EQ(form->StatusPanelText(1), "Report \"Week 10\" saved.");
    const QByteArray saved = ReadFile(frp);
    ASSERT_FALSE(saved.isEmpty());

    form->SetStatusPanelText(1, QString());
    cancels = 0;
    CancelAt("Preparing the report", 120, true);
    DialogSeam::QueueAnswer(mrYes); // "Overwrite?"
    form->createReportPage().ButtonReportsCreateReportSaveReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(ReadFile(frp) == saved);
    EXPECT_EQ(LeftOver(), QStringList());
    EXPECT_TRUE(form->StatusPanelText(1).isEmpty());
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Overwrite?");
}

// View Report cancelled opens no preview window and leaves the page's own preview as it was.
TEST_F(LongWork, ViewReportCancelledShowsNoPreviewAndLeavesThePageAsItWas)
{
    const report::PageSource* shown = &form->createReportPage().frPreviewSmallReport->pages();
    int windows = 0;
    DialogSeam::SetDialogHandler([&](QDialog* d) {
        windows += qobject_cast<report::ReportPreviewWindow*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    CancelAt("Reading the readings", 20);
    form->createReportPage().ButtonReportsCreateReportViewReportClick();
    CancelAt("Preparing the report", 50, true);
    form->reportSetupPage().ButtonReportsViewReportClick();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(&form->createReportPage().frPreviewSmallReport->pages(), shown);
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(LeftOver(), QStringList());
    EXPECT_FALSE(form->reportsState().reportPreviewBusy);

    CancelAt(QString(), 0);
    form->createReportPage().ButtonReportsCreateReportViewReportClick();
    EXPECT_EQ(windows, 1);
}

// The small preview refreshed after Select Range ticked the range: cancelled, it takes the
// range's ticks back, and the preview still shows the reading ticked before.
TEST_F(LongWork, SelectRangeWhosePreviewIsCancelledLeavesTheTicksAndThePreviewAsTheyWere)
{
    form->reportsState().tickedReadings = [this] { return form->createReportPage().TickedReadingPaths(); };
    form->createReportPage().FillReadingsToInclude();
    ASSERT_EQ(Readings()->rowCount(), longreport::kReadings);
    CancelAt("Preparing the report", 1000000);
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 1, false);
    const QStringList before = TickedRows();
    ASSERT_EQ(before.size(), 1);
    const report::PageSource* shown = &form->createReportPage().frPreviewSmallReport->pages();
    const int shownPages = shown->pageCount();
    ASSERT_GT(shownPages, 0);

    DialogSeam::SetDialogHandler([](QDialog* d) {
        auto* range = qobject_cast<TSelectRangeForm*>(d);
        if (!range)
            return int(QDialog::Rejected);
        range->ComboBoxFrom->setCurrentIndex(0);
        range->ComboBoxTo->setCurrentIndex(range->ComboBoxTo->count() - 1);
        return int(QDialog::Accepted);
    });
    CancelAt("Preparing the report", 100);
    form->createReportPage().ButtonReportSelectRangeClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(TickedRows(), before);
    EXPECT_EQ(&form->createReportPage().frPreviewSmallReport->pages(), shown);
    EXPECT_EQ(form->createReportPage().frPreviewSmallReport->pageCount(), shownPages);
    EXPECT_TRUE(DialogSeam::Shown().empty());

    // Let run, the range is ticked and previewed.
    CancelAt(QString(), 0);
    form->createReportPage().ButtonReportSelectRangeClick();
    EXPECT_EQ(TickedRows().size(), longreport::kReadings);
    EXPECT_GT(form->createReportPage().frPreviewSmallReport->pageCount(), shownPages);
}

// Entering the report setup page refreshes its preview more than once; one Cancel stops them
// all, and leaves the preview empty.
TEST_F(LongWork, OneCancelStopsThePreviewsOfAnEntryOfTheReportSetupPage)
{
    CancelAt("Preparing the report", 30, true);
    form->reportSetupPage().PanelAdvancedReportSetupEnter();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(form->reportSetupPage().frPreviewSmallReportAdvancedView);
    EXPECT_EQ(form->reportSetupPage().frPreviewSmallReportAdvancedView->pageCount(), 0);
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// A print into a file cancelled part-way leaves no file; a saved report whose opening is
// cancelled leaves the viewer showing the report it showed.
TEST_F(LongWork, PrintAndOpeningASavedReportCancelledPartWay)
{
    const QString pdf = dir.filePath("printed.pdf");
    DialogSeam::SetDialogHandler([&pdf](QDialog* d) {
        if (auto* print = qobject_cast<QPrintDialog*>(d)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
        }
        return int(QDialog::Accepted);
    });
    CancelAt("Printing", 30);
    form->createReportPage().ButtonReportsCreateReportPrintReportClick();
    EXPECT_EQ(stages, QStringList({"Reading the readings", "Preparing the report", "Printing"}));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(DialogSeam::Shown().empty());

    QString error;
    const report::PrepareOptions clock = longreport::FixedClock();
    report::PreparedDocument small;
    small.reports.push_back({"Small", 1});
    small.pages.emplace_back();
    ASSERT_TRUE(report::SavePreparedReport(dir.filePath("Small.frp").toStdString(), small, &error));
    ASSERT_TRUE(report::SavePreparedReport(dir.filePath("Year.frp").toStdString(),
                                           form->reportsState().reportPrintouts->Producer(clock),
                                           &error));
    TViewSavedReportsForm* viewer = ViewSavedReportsForm;
    viewer->dataDir = dir.path();
    viewer->Fill({"Small", "Year"});
    viewer->AdvStringGridSavedReportsListSelectCell(0, 1);
    ASSERT_EQ(viewer->frPreviewSavedReport->pageCount(), 1);
    cancels = 0;
    CancelAt("Reading the saved report", 100);
    viewer->AdvStringGridSavedReportsListSelectCell(0, 2);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(viewer->frPreviewSavedReport->pageCount(), 1);
    EXPECT_TRUE(viewer->ButtonPrint->isEnabled());
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// The report after an interactive reading, stopped while it is prepared: it is not printed (the
// period ends, as the print dialog's Cancel ends it) and its export writes no file; the log says
// both.
TEST_F(LongWork, AReadingsReportStoppedPartWayIsNeitherPrintedNorExported)
{
    ReportConfigRecord c = longreport::Config();
    c.printPeriod = printEveryReading;
    c.autoExport = 1;
    ReportNameList none;
    ASSERT_EQ(SaveReportConfigurationFile(form->tables(), dir.filePath("Year.rep").toStdString(), c, none, none), 0);
    ReadingSetupRecord w;
    w.SetReportConfigName("Year");
    w.autoPrint = 1;
    int printed = 0;
    form->services().printReport = [&](const report::PreparedDocument&, bool, QString*) {
        return ++printed, report::PrintOutcome::Printed;
    };
    ReadingFileHeaderRecord header;
    ASSERT_EQ(ReadReadingFileHeader(paths.back(), header, false, dir.path()), 0);
    const QString log = dir.filePath("Daily.log");
    CancelAt("Preparing the report", 3);
    ASSERT_TRUE(form->reportsState().ReportAfterReading("Daily", paths.back(), header, w, false, log));
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(w.lastReportTime, header.readingTime);
    EXPECT_EQ(LeftOver(), QStringList());
    const QByteArray lines = ReadFile(log);
    EXPECT_TRUE(lines.contains("it is not printed")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("no file is written")) << lines.toStdString();
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_FALSE(form->reportsState().reportStepFailed);
}

// A close of the window asked while the work runs stops the work and does not close the window
// under it.
TEST_F(LongWork, ACloseAskedWhileTheWorkRunsStopsItAndLeavesTheWindowOpen)
{
    const QString csv = dir.filePath("Daily.csv");
    form->services().chooseExportFile = [&](const QString&, const QString&) { return csv; };
    form->resize(1024, 768);
    form->show();
    bool closed = true;
    CancelAt("Writing the CSV file", 30);
    instead = [&] { closed = form->close(); };
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(LeftOver(), QStringList());
    form->hide();
}

} // namespace
