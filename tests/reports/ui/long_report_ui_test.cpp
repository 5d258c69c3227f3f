#include "app/ui/MainUnit.h"
#include "platform/PreparedReportFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReportPainter.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ui/ViewSavedReportsUnit.h"
#include "tests/reports/LongReport.h"
#include "tests/reports/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int PdfPages(const QByteArray& pdf) { return int(pdf.count("/MediaBox")); }

// The file's own date is the only part that a second writing of the same pages changes.
QByteArray StripDates(const QByteArray& pdf)
{
    QString text = QString::fromLatin1(pdf);
    text.remove(QRegularExpression(QStringLiteral("/CreationDate \\(D:[^)]*\\)")));
    return text.toLatin1();
}

// The print dialog as a user sets it: pages from..to into a PDF file.
std::function<int(QDialog*)> PrintRangeTo(const QString& pdf, int from, int to)
{
    return [pdf, from, to](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->printer()->setPrintRange(QPrinter::PageRange);
        dialog->printer()->setFromTo(from, to);
        return int(QDialog::Accepted);
    };
}

struct SmallMemory {
    explicit SmallMemory(size_t bytes) { report::PreparedPages::SetDefaultMemoryLimit(bytes); }
    ~SmallMemory() { report::PreparedPages::SetDefaultMemoryLimit(report::PreparedPages::kDefaultMemoryLimit); }
};

class LongReportUi : public ::testing::Test {
protected:
    QTemporaryDir dir;
    longreport::Fixture f{dir.path()};
    report::PrepareOptions options = longreport::FixedClock();

    void TearDown() override
    {
        DialogSeam::SetDialogHandler({});
        DialogSeam::Deactivate();
    }
};

// The PDF written as the pages come is the PDF of the whole document, page for page, and holds
// a few pages at once.
TEST_F(LongReportUi, ThePdfWrittenPageByPageIsTheWholeDocumentsPdf)
{
    report::PreparedDocument doc;
    QString error;
    ASSERT_TRUE(f.printouts.Prepare(doc, options, &error));
    const QString whole = dir.filePath("whole.pdf"), streamed = dir.filePath("streamed.pdf");
    ASSERT_TRUE(report::WritePreparedReportPdf(whole, doc, &error)) << error.toStdString();
    const int before = report::LivePageCount::now();
    report::LivePageCount::resetPeak();
    ASSERT_TRUE(report::WritePreparedReportPdf(streamed, f.printouts.Producer(options), &error)) << error.toStdString();
    EXPECT_LE(report::LivePageCount::peak() - before, 3);

    EXPECT_EQ(PdfPages(ReadFile(streamed)), int(doc.pages.size()));
    EXPECT_GT(doc.pages.size(), 500u);
    EXPECT_TRUE(StripDates(ReadFile(streamed)) == StripDates(ReadFile(whole)));
}

// The preview of kept pages opens on the first page and goes to the last and back, decoding the
// page it shows; the print dialog's page range prints those pages of them.
TEST_F(LongReportUi, PreviewAndPrintRangeOfKeptPages)
{
    auto pages = std::make_shared<report::PreparedPages>(dir.path().toStdString());
    pages->setMemoryLimit(64 * 1024);
    QString error;
    ASSERT_TRUE(f.printouts.Prepare(*pages, options, &error)) << error.toStdString();
    ASSERT_TRUE(pages->inFile());
    const int count = pages->pageCount();

    report::ReportPreviewWindow window;
    window.resize(1024, 768);
    window.setPages(pages);
    auto* label = window.findChild<QLabel*>();
    QPushButton *last = nullptr, *first = nullptr, *print = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(">|")) last = b;
        if (b->text() == QLatin1String("|<")) first = b;
        if (b->text() == QLatin1String("Print")) print = b;
    }
    ASSERT_TRUE(label && last && first && print);
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of %1").arg(count));
    const int before = report::LivePageCount::now();
    report::LivePageCount::resetPeak();
    last->click();
    window.grab();
    EXPECT_EQ(label->text(), QStringLiteral("Page %1 of %1").arg(count));
    EXPECT_TRUE(pages->pageText(count - 1).contains(QStringLiteral("Page: %1").arg(count)));
    EXPECT_TRUE(pages->pageText(count - 1).contains("Total Ounces Dispensed"));
    first->click();
    window.grab();
    EXPECT_EQ(window.preview()->currentPage(), 0);
    EXPECT_TRUE(pages->pageText(0).contains("Pouring Detail & Pour Cost"));
    EXPECT_LE(report::LivePageCount::peak() - before, 2);

    const QString ranged = dir.filePath("range.pdf");
    DialogSeam::Activate();
    DialogSeam::SetDialogHandler(PrintRangeTo(ranged, count - 2, count + 5));
    print->click();
    EXPECT_EQ(PdfPages(ReadFile(ranged)), 3);
}

QPushButton* ButtonNamed(QWidget* in, const char* text)
{
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// A saved report larger than the pages kept in memory is read from its file into a temporary
// file of the data folder a page at a time: the viewer shows, turns and prints the pages that
// were saved, holding a few of them at once, and lets the temporary file go when it closes.
TEST_F(LongReportUi, TheSavedReportsViewerReadsALongReportIntoTheFileStore)
{
    report::PreparedDocument doc;
    QString error;
    ASSERT_TRUE(f.printouts.Prepare(doc, options, &error));
    ASSERT_TRUE(report::SavePreparedReport(dir.filePath("Daily.frp").toStdString(), doc, &error)) << error.toStdString();
    SmallMemory small(64 * 1024);
    DialogSeam::Activate();
    DialogSeam::ClearShown();
    TViewSavedReportsForm viewer;
    viewer.resize(1024, 768);
    viewer.dataDir = dir.path();
    viewer.Fill({"Daily"});

    const int before = report::LivePageCount::now();
    report::LivePageCount::resetPeak();
    viewer.AdvStringGridSavedReportsListSelectCell(0, 1);
    ASSERT_TRUE(viewer.frReportSavedReport) << (DialogSeam::Shown().empty() ? "" : DialogSeam::Shown()[0].text.toStdString());
    const report::PreparedPages& pages = *viewer.frReportSavedReport;
    EXPECT_TRUE(pages.inFile());
    EXPECT_TRUE(viewer.ButtonPrint->isEnabled());
    auto* label = viewer.PreviewPageBar->findChild<QLabel*>();
    const int count = int(doc.pages.size());
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of %1").arg(count));
    ButtonNamed(viewer.PreviewPageBar, ">|")->click();
    viewer.grab();
    EXPECT_EQ(viewer.frPreviewSavedReport->currentPage(), count - 1);
    EXPECT_EQ(label->text(), QStringLiteral("Page %1 of %1").arg(count));
    ButtonNamed(viewer.PreviewPageBar, "|<")->click();
    viewer.grab();
    EXPECT_EQ(viewer.frPreviewSavedReport->currentPage(), 0);
    EXPECT_LE(report::LivePageCount::peak() - before, 3);
    ASSERT_EQ(pages.pageCount(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(*pages.page(i) == doc.pages[size_t(i)]) << "page " << i + 1;

    const QString ranged = dir.filePath("range.pdf");
    DialogSeam::SetDialogHandler(PrintRangeTo(ranged, 2, 5));
    viewer.ButtonPrint->click();
    EXPECT_EQ(PdfPages(ReadFile(ranged)), 4);
    EXPECT_TRUE(DialogSeam::Shown().empty());

    std::weak_ptr<report::PreparedPages> kept = viewer.frReportSavedReport;
    viewer.ButtonDone->click();
    EXPECT_TRUE(kept.expired());
}

// A saved report whose damage shows only at its end has had its pages read by then: it is
// refused all the same, as damaged, and nothing of it is shown.
TEST_F(LongReportUi, ASavedReportDamagedAtItsEndShowsNothing)
{
    QString error;
    ASSERT_TRUE(report::SavePreparedReport(dir.filePath("Daily.frp").toStdString(), f.printouts.Producer(options), &error));
    QFile file(dir.filePath("Daily.frp"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() - 2));
    ASSERT_EQ(file.write("\x55"), 1);
    file.close();
    SmallMemory small(64 * 1024);
    DialogSeam::Activate();
    DialogSeam::ClearShown();
    TViewSavedReportsForm viewer;
    viewer.dataDir = dir.path();
    viewer.Fill({"Daily"});
    DialogSeam::QueueAnswer(mrOk);
    viewer.AdvStringGridSavedReportsListSelectCell(0, 1);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("The saved report is damaged.")) << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_FALSE(viewer.frReportSavedReport);
    EXPECT_EQ(viewer.frPreviewSavedReport->pageCount(), 0);
    EXPECT_FALSE(viewer.ButtonPrint->isEnabled());
    DialogSeam::ClearShown();
}

// Straight to the printer, the pages go out as they are prepared and each is let go; a report
// that cannot be prepared whole fails the print.
TEST_F(LongReportUi, PrintingWithoutADialogTakesThePagesAsTheyCome)
{
    auto toFile = [](const QString& path) {
        return [path](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
        };
    };
    DialogSeam::Activate();
    int shown = 0;
    DialogSeam::SetDialogHandler([&](QDialog*) { return ++shown, int(QDialog::Rejected); });
    QString error;
    const QString direct = dir.filePath("direct.pdf");
    const int before = report::LivePageCount::now();
    report::LivePageCount::resetPeak();
    EXPECT_EQ(report::PrintAsPrepared(f.printouts.Producer(options), &error, toFile(direct)),
              report::PrintOutcome::Printed)
        << error.toStdString();
    EXPECT_LE(report::LivePageCount::peak() - before, 3);
    EXPECT_GT(PdfPages(ReadFile(direct)), 500);
    EXPECT_EQ(shown, 0);

    report::PrepareOptions capped = options;
    capped.maxPages = 40;
    EXPECT_EQ(report::PrintAsPrepared(f.printouts.Producer(capped), &error, toFile(dir.filePath("capped.pdf"))),
              report::PrintOutcome::Failed);
    EXPECT_TRUE(error.contains("more than 40 pages")) << error.toStdString();
}

// The export of the report setup page keeps the pages until the file is chosen: pages that
// cannot be kept are told as the export's failure, before any file is asked for.
TEST(LongReportExport, PagesThatCannotBeKeptAreToldAsTheExportsFailure)
{
    QTemporaryDir dir;
    DialogSeam::Activate();
    auto form = std::make_unique<TMainForm>();
    form->workspace().dataDir = dir.path();
    form->workspace().exeDir = dir.path() + "/";
    const std::vector<QString> paths = longreport::WriteReadings(dir.path());
    form->reportsState().reportConfig = longreport::Config();
    form->reportsState().tickedReadings = [&] { return paths; };
    int asked = 0;
    const QString csv = dir.filePath("Daily.csv");
    form->services().chooseExportFile = [&](const QString&, const QString&) { return ++asked, csv; };

    SmallMemory small(64 * 1024);
    DialogSeam::QueueAnswer(mrOk);
    {
        FileSizeCap full(256 * 1024);
        form->reportSetupPage().ButtonExportReportClick();
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Export Report");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("could not be kept in a temporary file")) << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(csv));

    // With room on the disk the same export goes through the temporary file to the CSV.
    DialogSeam::ClearShown();
    form->reportSetupPage().ButtonExportReportClick();
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ReadFile(csv).contains("Total Ounces Dispensed"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".corvane").size(), 0);
    form.reset();
    DialogSeam::Deactivate();
    DialogSeam::ClearShown();
}

} // namespace
