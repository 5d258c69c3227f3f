#include "platform/ui/ReportPainter.h"

#include "platform/ui/Dialogs.h"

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

constexpr double kUnitsPerMm = 100;
constexpr double kUnitsPerPoint = kUnitsPerMm * 25.4 / 72.0;

QPageSize PageSizeOf(const PreparedPage& page)
{
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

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
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * kUnitsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

struct FontMeasurer::Cache {
    std::deque<std::pair<Font, QFontMetricsF>> fonts;
};

FontMeasurer::FontMeasurer() : cache_(std::make_unique<Cache>()) {}
FontMeasurer::~FontMeasurer() = default;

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
    return metrics(font).horizontalAdvance(text) / kUnitsPerMm;
}

double FontMeasurer::lineHeight(const Font& font) const
{
    return metrics(font).lineSpacing() / kUnitsPerMm;
}

QString DrawnText(const PreparedItem& item, const TextMeasurer& fonts)
{
    return FitText(item.text, item.w - 2 * kTextPadding, item.font, fonts);
}

void PaintPreparedPage(QPainter& painter, const PreparedPage& page, const QRectF& target)
{
    if (page.width <= 0 || page.height <= 0 || target.isEmpty())
        return;
    const double scale = std::min(target.width() / page.width, target.height() / page.height) / kUnitsPerMm;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    FontMeasurer fonts;
    for (const PreparedItem& it : page.items) {
        const QRectF r(it.x * kUnitsPerMm, it.y * kUnitsPerMm, it.w * kUnitsPerMm, it.h * kUnitsPerMm);
        const QColor color = QColor::fromRgba(it.color);
        QPen pen(color, std::max(1.0, it.lineWidth * kUnitsPerMm), Qt::SolidLine, Qt::SquareCap);
        painter.setPen(pen);
        switch (it.kind) {
        case ItemKind::Line:
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemKind::Picture: {
            QImage image;
            if (image.loadFromData(it.image))
                painter.drawImage(r, image);
            break;
        }
        case ItemKind::Text: {
            if (it.frame)
                DrawFrame(painter, r, it.frame);
            if (it.text.isEmpty())
                break;
            painter.setFont(PainterFont(it.font));
            painter.setPen(color);
            const Qt::Alignment h = it.align == Align::Right    ? Qt::AlignRight
                                    : it.align == Align::Center ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
            const double pad = kTextPadding * kUnitsPerMm;
            painter.drawText(r.adjusted(pad, 0, -pad, 0), int(h | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                             DrawnText(it, fonts));
            break;
        }
        }
    }
    painter.restore();
}

bool PaintPreparedPages(QPagedPaintDevice& device, const PreparedDocument& doc, int first, int last,
                        bool followPageSizes, QString* error)
{
    first = std::max(first, 0);
    last = std::min(last, int(doc.pages.size()) - 1);
    if (first > last) {
        if (error)
            *error = QStringLiteral("There is nothing to print.");
        return false;
    }
    if (followPageSizes)
        device.setPageSize(PageSizeOf(doc.pages[size_t(first)]));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    for (int i = first; i <= last; ++i) {
        const PreparedPage& page = doc.pages[size_t(i)];
        if (i > first) {
            if (followPageSizes)
                device.setPageSize(PageSizeOf(page));
            if (!device.newPage()) {
                if (error)
                    *error = QStringLiteral("The printer could not start page %1.").arg(i + 1);
                painter.end();
                return false;
            }
        }
        PaintPreparedPage(painter, page, QRectF(0, 0, device.width(), device.height()));
    }
    return painter.end();
}

bool WritePreparedReportPdf(const QString& path, const PreparedDocument& doc, QString* error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setTitle(doc.reports.empty() ? QString() : doc.reports.front().title);
        ok = PaintPreparedPages(writer, doc, 0, int(doc.pages.size()) - 1, true, error);
    }
    if (ok && file.commit())
        return true;
    file.cancelWriting();
    if (error && (ok || error->isEmpty()))
        *error = QStringLiteral("The report could not be written to\r\n%1").arg(path);
    return false;
}

bool PrintPreparedReportTo(QPrinter& printer, const PreparedDocument& doc, QString* error)
{
    printer.setFullPage(true);
    int first = 0, last = int(doc.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    return PaintPreparedPages(printer, doc, first, last, false, error);
}

PrintOutcome PrintPreparedReport(const PreparedDocument& doc, QWidget* parent, bool interactive, QString* error,
                                 const std::function<void(QPrinter&)>& configure)
{
    if (doc.empty()) {
        if (error)
            *error = QStringLiteral("There is nothing to print.");
        return PrintOutcome::Failed;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!interactive) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (def.isNull() && !configure) {
            if (error)
                *error = QStringLiteral("No default printer is set up.");
            return PrintOutcome::Failed;
        }
        if (!def.isNull())
            printer.setPrinterName(def.printerName());
    }
    printer.setDocName(doc.reports.empty() ? QStringLiteral("Report") : doc.reports.front().title);
    printer.setPageSize(PageSizeOf(doc.pages.front()));
    printer.setFromTo(1, int(doc.pages.size()));
    if (configure)
        configure(printer);
    if (interactive) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, int(doc.pages.size()));
        if (ShowModalDialog(&dialog) != QDialog::Accepted)
            return PrintOutcome::Cancelled;
    }
    return PrintPreparedReportTo(printer, doc, error) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace report
