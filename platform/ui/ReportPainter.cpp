/*
 * Turns prepared report pages into drawing on paged devices. PaintPreparedPage draws one page in
 * hundredths of a millimetre, and FontMeasurer measures with the same pixel-sized fonts, so text
 * cut for the page matches what is drawn. PagePainter is a page sink: its first addPage runs the
 * set-up hook, sizes the device and starts the painter; each later call opens a new device page;
 * end closes the painter. The PDF writer and the printer routines each build a PagePainter with a
 * page-size policy and feed it through CopyPages or a page producer. On failure or cancel they
 * drop what was written, discarding the save file or aborting the print job.
 */
#include "platform/ui/ReportPainter.h"

#include "platform/Progress.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressDialog.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cmath>
#include <deque>

namespace report {

namespace {

// The drawing unit is a hundredth of a millimetre, so an item at x = 12.5 mm is placed at 1250
// units.
constexpr double kUnitsPerMm = 100;
// A point is 25.4/72 mm, about 0.3528 mm, which is 35.28 units; a 10-point font therefore gets a
// pixel size of 353.
constexpr double kUnitsPerPoint = kUnitsPerMm * 25.4 / 72.0;

// Built from the prepared page's millimetres; FuzzyMatch lets Qt take a standard size that lies
// close to these dimensions.
QPageSize PageSizeOf(const PreparedPage& page)
{
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// Draws only the sides whose bits are set, so a frame value of zero draws nothing.
void DrawFrame(QPainter& p, const QRectF& r, uint8_t sides)
{
    if (sides & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

QFont PainterFont(const Font& font)
{
    QFont f(font.family);
    // The pixel size is the point size in drawing units, because the painter works in 1/100 mm
    // while it draws. It is at least 1, so a zero or tiny point size still gives a usable font.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * kUnitsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Hinting and kerning are off so that measured widths stay the same whatever the device, and
    // the measurer's widths match the drawn text.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// A deque, because metrics hands out references into it, and appending to a deque leaves earlier
// elements where they are.
struct FontMeasurer::Cache {
    std::deque<std::pair<Font, QFontMetricsF>> fonts;
};

FontMeasurer::FontMeasurer() : cache_(std::make_unique<Cache>()) {}
FontMeasurer::~FontMeasurer() = default;

// Searches by Font equality. A font not seen before is measured once and kept for the life of this
// measurer, so the cache grows with each distinct font.
const QFontMetricsF& FontMeasurer::metrics(const Font& font) const
{
    for (const auto& [f, m] : cache_->fonts)
        if (f == font)
            return m;
    cache_->fonts.emplace_back(font, QFontMetricsF(PainterFont(font)));
    return cache_->fonts.back().second;
}

double FontMeasurer::textWidth(const Font& font, const QString& text) const
{
    // The metrics are in drawing units, so dividing by 100 gives millimetres, the unit of the
    // prepared items.
    return metrics(font).horizontalAdvance(text) / kUnitsPerMm;
}

double FontMeasurer::lineHeight(const Font& font) const
{
    return metrics(font).lineSpacing() / kUnitsPerMm;
}

QString DrawnText(const PreparedItem& item, const TextMeasurer& fonts)
{
    // The text's width is the item width less kTextPadding on each side, the same inset
    // PaintPreparedPage uses when it draws the text.
    return FitText(item.text, item.w - 2 * kTextPadding, item.font, fonts);
}

void PaintPreparedPage(QPainter& painter, const PreparedPage& page, const QRectF& target)
{
    // A page or target without area draws nothing; this also keeps the scale below from dividing
    // by zero.
    if (page.width <= 0 || page.height <= 0 || target.isEmpty())
        return;
    // One scale for both axes, the smaller of the two fits, so the page keeps its proportions. The
    // extra division by 100 is there because items are placed in 1/100 mm. Example: a 210 × 297 mm
    // page in a 2100 × 4000 target scales by min(10, 13.47) / 100 = 0.1 device units per drawing
    // unit.
    const double scale = std::min(target.width() / page.width, target.height() / page.height) / kUnitsPerMm;
    // Save and restore keep this page's transform and hints from leaking into the caller's
    // painter.
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    // A measurer for this page only, so each font is measured once per page and every item is cut
    // consistently.
    FontMeasurer fonts;
    for (const PreparedItem& it : page.items) {
        const QRectF r(it.x * kUnitsPerMm, it.y * kUnitsPerMm, it.w * kUnitsPerMm, it.h * kUnitsPerMm);
        const QColor color = QColor::fromRgba(it.color);
        // The pen is at least one unit (0.01 mm) wide, so a line width of zero still draws.
        QPen pen(color, std::max(1.0, it.lineWidth * kUnitsPerMm), Qt::SolidLine, Qt::SquareCap);
        painter.setPen(pen);
        switch (it.kind) {
        case ItemKind::Line:
            // A line runs from the item's top-left to its bottom-right corner; a horizontal rule
            // has a height of zero.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemKind::Picture: {
            QImage image;
            // Bytes that do not decode as an image leave the place blank, and the page is still
            // drawn.
            if (image.loadFromData(it.image))
                painter.drawImage(r, image);
            break;
        }
        case ItemKind::Text: {
            if (it.frame)
                DrawFrame(painter, r, it.frame);
            // The frame is drawn even when there is no text; only the font setup and the text are
            // skipped.
            if (it.text.isEmpty())
                break;
            painter.setFont(PainterFont(it.font));
            // Text gets a plain pen of the item's colour, dropping the frame pen's width.
            painter.setPen(color);
            const Qt::Alignment h = it.align == Align::Right    ? Qt::AlignRight
                                    : it.align == Align::Center ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
            const double pad = kTextPadding * kUnitsPerMm;
            // The text is padded horizontally only and centred vertically. It is drawn unclipped,
            // because DrawnText has already cut it to fit the padded width.
            painter.drawText(r.adjusted(pad, 0, -pad, 0), int(h | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                             DrawnText(it, fonts));
            break;
        }
        }
    }
    painter.restore();
}

PagePainter::PagePainter(QPagedPaintDevice& device, PageSizes sizes, SetUp setUp)
    : device_(device), sizes_(sizes), setUp_(std::move(setUp))
{
}

// Ends a painter that is still active, as when a producer fails without calling end.
PagePainter::~PagePainter()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

// Only keeps the report infos for the set-up hook; the device is not touched until the first page
// arrives.
bool PagePainter::begin(const std::vector<PreparedReportInfo>& reports, QString*)
{
    reports_ = reports;
    return true;
}

bool PagePainter::addPage(PreparedPage&& page, QString* error)
{
    // The first page sets up the device. The hook runs first, so it can name the document or
    // title. The size and margins are then set before QPainter::begin starts the device on that
    // first page.
    if (pages_ == 0) {
        if (setUp_)
            setUp_(page, reports_);
        if (sizes_ != PageSizes::Keep)
            device_.setPageSize(PageSizeOf(page));
        // With zero margins, the full device rectangle used as the target below is the whole
        // paper.
        device_.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&device_)) {
            if (error)
                *error = QStringLiteral("The printer could not be started.");
            return false;
        }
    } else {
        // Only FollowEach resizes later pages; with FromFirst and Keep they are scaled onto the
        // paper already set.
        if (sizes_ == PageSizes::FollowEach)
            device_.setPageSize(PageSizeOf(page));
        if (!device_.newPage()) {
            if (error)
                *error = QStringLiteral("The printer could not start page %1.").arg(pages_ + 1);
            // The painter is ended here so a failed device page does not leave the device open.
            painter_->end();
            return false;
        }
    }
    ++pages_;
    // The target is the whole device page in device pixels, and PaintPreparedPage fits the
    // prepared page into it.
    PaintPreparedPage(*painter_, page, QRectF(0, 0, device_.width(), device_.height()));
    return true;
}

bool PagePainter::end(QString* error)
{
    // Without a page the painter was never created, so there is nothing to end.
    if (pages_ == 0) {
        if (error)
            *error = QStringLiteral("There is nothing to print.");
        return false;
    }
    return painter_->end();
}

bool PaintPreparedPages(QPagedPaintDevice& device, const PageSource& pages, int first, int last,
                        bool followPageSizes, QString* error)
{
    PagePainter painter(device, followPageSizes ? PagePainter::PageSizes::FollowEach : PagePainter::PageSizes::Keep);
    return CopyPages(pages, painter, error, first, last);
}

bool PaintPreparedPages(QPagedPaintDevice& device, const PreparedDocument& doc, int first, int last,
                        bool followPageSizes, QString* error)
{
    return PaintPreparedPages(device, DocumentPages::Over(doc), first, last, followPageSizes, error);
}

bool WritePreparedReportPdf(const QString& path, const PreparedDocument& doc, QString* error)
{
    return WritePreparedReportPdf(path, ProducerOf(doc), error);
}

bool WritePreparedReportPdf(const QString& path, const PageProducer& produce, QString* error)
{
    // QSaveFile writes to a temporary file, and only commit replaces the file at `path`, so a
    // failed run leaves any existing file whole.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QPdfWriter writer(&file);
        // The PDF's device resolution is 600 dpi; pages are scaled onto device pixels of that
        // density.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Corvane"));
        // FollowEach gives every PDF page its prepared size, and the hook sets the PDF title from
        // the first report before the painter starts.
        PagePainter painter(writer, PagePainter::PageSizes::FollowEach,
                            [&writer](const PreparedPage&, const std::vector<PreparedReportInfo>& reports) {
                                writer.setTitle(reports.empty() ? QString() : reports.front().title);
                            });
        ok = produce(painter, error);
    }
    if (ok && file.commit())
        return true;
    file.cancelWriting();
    // A message from the producer is kept. The generic message is used when the producer succeeded
    // but the commit failed, or when no message was given.
    if (error && (ok || error->isEmpty()))
        *error = QStringLiteral("The report could not be written to\r\n%1").arg(path);
    return false;
}

bool PrintPreparedReportTo(QPrinter& printer, const PageSource& pages, QString* error, Progress* progress)
{
    // Full-page mode makes the device rectangle the whole paper, matching the zero margins
    // PagePainter sets.
    printer.setFullPage(true);
    int first = 0, last = pages.pageCount() - 1;
    // The printer's range is 1-based and pages are 0-based. Example: a range of 3 to 5 becomes
    // first = 2, last = 4. A to-page of 0, or one past the end, keeps the document's last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    // Keep: the pages are scaled onto whatever paper the printer, or the user in the dialog,
    // chose.
    PagePainter painter(printer, PagePainter::PageSizes::Keep);
    if (CopyPages(pages, painter, error, first, last, progress))
        return true;
    // A print stopped part-way does not come out: the job goes before the painter ends it.
    if (progress && progress->Cancelled())
        printer.abort();
    return false;
}

bool PrintPreparedReportTo(QPrinter& printer, const PreparedDocument& doc, QString* error)
{
    return PrintPreparedReportTo(printer, DocumentPages::Over(doc), error, nullptr);
}

namespace {

QString DocName(const std::vector<PreparedReportInfo>& reports)
{
    return reports.empty() ? QStringLiteral("Report") : reports.front().title;
}

// Without a dialog the default printer takes the report; false when there is none to take it.
bool UseDefaultPrinter(QPrinter& printer, bool configured, QString* error)
{
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    // A missing default printer is accepted when `configure` is given, since configure then sets
    // the printer up itself.
    if (def.isNull() && !configured) {
        if (error)
            *error = QStringLiteral("No default printer is set up.");
        return false;
    }
    if (!def.isNull())
        printer.setPrinterName(def.printerName());
    return true;
}

} // namespace

PrintOutcome PrintPreparedReport(const PageSource& pages, QWidget* parent, bool interactive, QString* error,
                                 const std::function<void(QPrinter&)>& configure)
{
    // Page 1 is read before anything else: its size becomes the printer's paper, and if it cannot
    // be read, the function stops before any dialog.
    const PreparedPage* first = pages.page(0);
    if (!first) {
        if (error)
            *error = pages.empty() ? QStringLiteral("There is nothing to print.")
                                   : QStringLiteral("Page 1 of the report could not be read back.");
        return PrintOutcome::Failed;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!interactive && !UseDefaultPrinter(printer, bool(configure), error))
        return PrintOutcome::Failed;
    printer.setDocName(DocName(pages.reports()));
    printer.setPageSize(PageSizeOf(*first));
    // The dialog's range starts as the whole document.
    printer.setFromTo(1, pages.pageCount());
    if (configure)
        configure(printer);
    if (!interactive)
        return PrintPreparedReportTo(printer, pages, error) ? PrintOutcome::Printed : PrintOutcome::Failed;
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages.pageCount());
    if (ShowModalDialog(&dialog) != QDialog::Accepted)
        return PrintOutcome::Cancelled;
    bool printed = false, cancelled = false;
    {
        // The progress window lives only in this block; whether it was cancelled is read before it
        // goes.
        WindowProgress progress(parent, QStringLiteral("Print"));
        progress.Begin(QStringLiteral("Printing"), QStringLiteral("Page"));
        printed = PrintPreparedReportTo(printer, pages, error, &progress);
        cancelled = progress.Cancelled();
    }
    if (!cancelled)
        return printed ? PrintOutcome::Printed : PrintOutcome::Failed;
    // A print into a file leaves no part of a file.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return PrintOutcome::Cancelled;
}

PrintOutcome PrintPreparedReport(const PreparedDocument& doc, QWidget* parent, bool interactive, QString* error,
                                 const std::function<void(QPrinter&)>& configure)
{
    return PrintPreparedReport(DocumentPages::Over(doc), parent, interactive, error, configure);
}

PrintOutcome PrintAsPrepared(const PageProducer& produce, QString* error,
                             const std::function<void(QPrinter&)>& configure)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!UseDefaultPrinter(printer, bool(configure), error))
        return PrintOutcome::Failed;
    if (configure)
        configure(printer);
    // Set after configure, so full-page drawing holds whatever configure changed.
    printer.setFullPage(true);
    // FromFirst: with no dialog to choose paper, the printer takes the first prepared page's size,
    // and the hook names the job after the first report.
    PagePainter painter(printer, PagePainter::PageSizes::FromFirst,
                        [&printer](const PreparedPage&, const std::vector<PreparedReportInfo>& reports) {
                            printer.setDocName(DocName(reports));
                        });
    if (produce(painter, error))
        return PrintOutcome::Printed;
    // What was printed of a report that could not be prepared whole does not come out.
    printer.abort();
    return PrintOutcome::Failed;
}

} // namespace report
