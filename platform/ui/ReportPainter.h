#pragma once
// The one routine that draws prepared report pages, and the outputs built on it: the printer
// (print dialog, or the default printer in an unattended run) and PDF files. The previews
// (ReportPreview.h) draw with it too.

#include "platform/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <memory>
#include <QRectF>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace report {

// Fonts are set in hundredths of a millimetre, the painter's unit while it draws a page.
QFont PainterFont(const Font& font);

// Measures with the fonts the painter draws with, so that wrapping and page breaks match print.
class FontMeasurer final : public TextMeasurer {
public:
    FontMeasurer();
    ~FontMeasurer() override;
    double textWidth(const Font& font, const QString& text) const override;
    double lineHeight(const Font& font) const override;

private:
    const QFontMetricsF& metrics(const Font& font) const;
    struct Cache;
    std::unique_ptr<Cache> cache_; // a run uses a handful of fonts, measured thousands of times
};

// The text of a text item as the painter draws it: cut with "..." where it is wider than its
// item, so that it never runs over its neighbours. The prepared item (and so the CSV) keeps it whole.
QString DrawnText(const PreparedItem& item, const TextMeasurer& fonts);

// Draws the page scaled into `target` (device coordinates), keeping its proportions, from the
// target's top left corner.
void PaintPreparedPage(QPainter& painter, const PreparedPage& page, const QRectF& target);

// Draws pages first..last (0-based, inclusive) of the document, a device page each. With
// `followPageSizes` each device page takes the size of its prepared page (PDF files); without,
// the pages are scaled onto the paper the device has (a printer, whose paper the user chose).
bool PaintPreparedPages(QPagedPaintDevice& device, const PreparedDocument& doc, int first, int last,
                        bool followPageSizes, QString* error = nullptr);

// Writes the document as a PDF file; false with a message (the old file stays whole).
[[nodiscard]] bool WritePreparedReportPdf(const QString& path, const PreparedDocument& doc, QString* error = nullptr);

enum class PrintOutcome { Printed, Cancelled, Failed };
// Interactive: through the print dialog (shown with ShowModalDialog); otherwise straight to the
// default printer. `configure`, when given, sees the printer before it is used (tests send it
// to a file).
PrintOutcome PrintPreparedReport(const PreparedDocument& doc, QWidget* parent, bool interactive,
                                 QString* error = nullptr,
                                 const std::function<void(QPrinter&)>& configure = {});
// The same on a printer set up by the caller.
bool PrintPreparedReportTo(QPrinter& printer, const PreparedDocument& doc, QString* error = nullptr);

} // namespace report
