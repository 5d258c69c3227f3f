/*
 * Checks that a prepared report is painted, printed and previewed as laid out. SampleDocument
 * prepares a sample pour report with a fixed clock, optionally grown by extra lines. IsPdf and
 * PdfMediaBoxes inspect the files the painter writes. SeamGuard routes each dialog shown during a
 * test to a handler that stands in for the user. The tests cover the gaps and column edges of the
 * texts, drawing colour and cutting, printing with and without a dialog, and paging in the
 * preview.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReportPainter.h"
#include "platform/ui/ReportPreview.h"
#include "tests/platform/ReportSample.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Adds extraLines lines to the second section, numbered from 1; fifty of them are enough to give
// two pages. The EXPECT fails the test but the document is still returned.
PreparedDocument SampleDocument(int extraLines = 0)
{
    sample::PourReport rep;
    rep.sections = sample::PourReport::SampleSections();
    for (int i = 1; i <= extraLines; ++i)
        rep.sections[1].lines.push_back({QStringLiteral("Whisky no. %1").arg(i), i, 1, 0, 9.5, 3.25});
    FontMeasurer fonts;
    PrepareOptions o;
    o.measurer = &fonts;
    // A fixed time keeps the date printed on the report the same on every run.
    o.now = [] { return EncodeDate(2026, 12, 15) + EncodeTime(14, 30, 0); };
    PreparedDocument doc;
    EXPECT_TRUE(PrepareReport(rep.layout, doc, o));
    return doc;
}

bool IsPdf(const QString& path)
{
    QFile f(path);
    // Besides the header, a size above 1000 bytes rules out a file that was only begun.
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 1000;
}

QByteArray PdfMediaBoxes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QByteArray boxes;
    // Searching on from at + 1 moves past the match just found, so each /MediaBox is listed once,
    // 20 bytes of it per line.
    for (qsizetype at = all.indexOf("/MediaBox"); at >= 0; at = all.indexOf("/MediaBox", at + 1))
        boxes += all.mid(at, 20) + '\n';
    return boxes;
}

// The destructor runs even when an ASSERT leaves a test early, so no handler or active seam is
// left for the tests after it.
struct SeamGuard {
    SeamGuard() { DialogSeam::Activate(); }
    ~SeamGuard()
    {
        DialogSeam::SetDialogHandler({});
        DialogSeam::Deactivate();
    }
};

} // namespace

TEST(ReportPainter, SamplePdfHasAlignedColumnsAndNoOverlappingText)
{
    const PreparedDocument doc = SampleDocument(50);
    ASSERT_EQ(doc.pages.size(), 2u);

    // Measured with the painter's fonts, the texts of a line keep clear of each other, and the
    // numbers of a column end at one edge.
    FontMeasurer fonts;
    // Right edges are kept per column in hundredths, rounded, so tiny float differences do not
    // count as two edges.
    std::map<int, std::set<long>> rightEdges;
    for (const PreparedPage& page : doc.pages) {
        const auto lines = TextLines(page, [](const PreparedItem& it) { return it.kind == ItemKind::Text && !it.text.isEmpty(); });
        for (const auto& line : lines) {
            double previousEnd = -1;
            for (const PreparedItem* it : line) {
                const double w = fonts.textWidth(it->font, it->text);
                // The text must fit inside its box less the padding on both sides, with 0.01
                // allowed for rounding.
                ASSERT_LE(w, it->w - 2 * kTextPadding + 0.01) << it->text.toStdString();
                // Where the painter starts the text: for a right-aligned item at x 100, w 50 and a
                // text 20 wide, left is 150 minus the padding minus 20.
                double left = it->x + kTextPadding;
                if (it->align == Align::Right)
                    left = it->x + it->w - kTextPadding - w;
                else if (it->align == Align::Center)
                    left = it->x + (it->w - w) / 2;
                EXPECT_GT(left, previousEnd) << it->text.toStdString();
                previousEnd = left + w;
                // Footer texts are left out of the column edges.
                if (it->align == Align::Right && it->band != BandKind::PageFooter)
                    rightEdges[it->column].insert(std::lround((it->x + it->w) * 100));
            }
        }
    }
    // Six right-aligned columns, each ending at a single edge on both pages.
    EXPECT_EQ(rightEdges.size(), 6u);
    for (const auto& [column, edges] : rightEdges)
        EXPECT_EQ(edges.size(), 1u) << column;

    const QString pdf = QStringLiteral(CORVANE_BINARY_DIR "/report_sample.pdf");
    QString error;
    ASSERT_TRUE(WritePreparedReportPdf(pdf, doc, &error)) << error.toStdString();
    EXPECT_TRUE(IsPdf(pdf));
    // The written pages keep the width of the layout, 612 points.
    EXPECT_TRUE(PdfMediaBoxes(pdf).contains(QByteArray("/MediaBox [0 0 612"))) << PdfMediaBoxes(pdf).toStdString();
    // Writing into a directory that does not exist must fail and say why.
    EXPECT_FALSE(WritePreparedReportPdf(QStringLiteral("/nonexistent-dir/x.pdf"), doc, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportPainter, DrawsItemsInTheirColourAndCutsATextWiderThanItsPlace)
{
    PreparedPage page;
    page.width = 100;
    page.height = 20;
    PreparedItem mark;
    mark.text = QStringLiteral("SAMPLE");
    mark.w = 100;
    mark.h = 20;
    mark.font.pointSize = 30;
    mark.font.bold = true;
    mark.color = 0xFFD8D8D8u;
    page.items.push_back(mark);
    QImage image(1000, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintPreparedPage(painter, page, QRectF(0, 0, 1000, 200));
    }
    // Counts the pixels that are not pure white and the darkest grey among them; the edges of the
    // glyphs blend toward white, so none should be darker than the colour itself.
    int darkest = 255, drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            darkest = std::min(darkest, g);
            drawn += g < 255;
        }
    EXPECT_GT(drawn, 1000) << "the text was drawn";
    EXPECT_GE(darkest, 200) << "in its light colour";

    FontMeasurer fonts;
    PreparedItem name;
    name.text = QStringLiteral("(A12 256) Curlew Whisky 12 yr Single Malt");
    // The place is exactly as wide as "(A12 256) Curlew"; the "..." needs room of its own, so the
    // kept text ends earlier, at "Cu".
    name.w = fonts.textWidth(name.font, QStringLiteral("(A12 256) Curlew")) + 2 * kTextPadding;
    const QString cut = DrawnText(name, fonts);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("(A12 256) Cu")) && cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(fonts.textWidth(name.font, cut), name.w - 2 * kTextPadding);
    // At 200 the whole name is expected to fit and is drawn uncut.
    name.w = 200;
    EXPECT_EQ(DrawnText(name, fonts), name.text);
}

TEST(ReportPainter, PrintsThroughTheDialogOrStraightToAPrinter)
{
    const PreparedDocument doc = SampleDocument(50);
    QTemporaryDir dir;
    SeamGuard seam;
    QString error;

    const QString viaDialog = dir.path() + QStringLiteral("/dialog.pdf");
    int shown = 0;
    // Stands in for the user: points the dialog's printer at a PDF file on A4 paper and accepts
    // it.
    DialogSeam::SetDialogHandler([&](QDialog* d) {
        ++shown;
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(viaDialog);
        dialog->printer()->setPageSize(QPageSize(QPageSize::A4)); // the user's paper, not the layout's
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(PrintPreparedReport(doc, nullptr, true, &error), PrintOutcome::Printed) << error.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(IsPdf(viaDialog));
    // The file has the A4 width of 595 points rather than the layout's 612, so printing follows
    // the paper chosen in the dialog.
    EXPECT_TRUE(PdfMediaBoxes(viaDialog).contains(QByteArray("/MediaBox [0 0 595")));
    EXPECT_FALSE(PdfMediaBoxes(viaDialog).contains(QByteArray("/MediaBox [0 0 612")));

    // A rejected dialog gives Cancelled, and no file is written even though a path was set.
    DialogSeam::SetDialogHandler([](QDialog*) { return int(QDialog::Rejected); });
    const QString cancelled = dir.path() + QStringLiteral("/cancelled.pdf");
    auto toFile = [](const QString& path) {
        return [path](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
        };
    };
    EXPECT_EQ(PrintPreparedReport(doc, nullptr, true, &error, toFile(cancelled)), PrintOutcome::Cancelled);
    EXPECT_FALSE(QFile::exists(cancelled));

    // Unattended: no dialog at all.
    const QString direct = dir.path() + QStringLiteral("/direct.pdf");
    shown = 0;
    // With false, no dialog is shown and the printer set up by toFile is used as it is.
    EXPECT_EQ(PrintPreparedReport(doc, nullptr, false, &error, toFile(direct)), PrintOutcome::Printed);
    EXPECT_TRUE(IsPdf(direct));
    // An empty document cannot be printed and leaves an error.
    EXPECT_EQ(PrintPreparedReport(PreparedDocument(), nullptr, false, &error), PrintOutcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportPreview, WindowPagesThroughAndPreviewDrawsThePage)
{
    ReportPreviewWindow window;
    window.resize(700, 900);
    window.setDocument(SampleDocument(50));
    auto* label = window.findChild<QLabel*>();
    QPushButton *next = nullptr, *last = nullptr, *first = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(">")) next = b;
        if (b->text() == QLatin1String(">|")) last = b;
        if (b->text() == QLatin1String("|<")) first = b;
    }
    ASSERT_TRUE(label && next && last && first);
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of 2"));
    // On the first page the button to the first page is disabled; on the last, next and last are.
    EXPECT_FALSE(first->isEnabled());
    next->click();
    EXPECT_EQ(window.preview()->currentPage(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("Page 2 of 2"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    first->click();
    EXPECT_EQ(window.preview()->currentPage(), 0);

    // The embedded preview paints paper and print.
    ReportPreview preview;
    preview.resize(500, 700);
    preview.setZoomMode(ReportPreview::ZoomMode::WholePage);
    preview.setDocument(SampleDocument());
    // Samples every second pixel each way: white counts the paper, dark counts the print.
    const QImage shot = preview.widget()->grab().toImage();
    int dark = 0, white = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const int g = qGray(shot.pixel(x, y));
            dark += g < 60;
            white += g > 250;
        }
    EXPECT_GT(white, 1000);
    EXPECT_GT(dark, 50);
    preview.clear();
    // After clear there is no page, shown as -1.
    EXPECT_EQ(preview.currentPage(), -1);
}
