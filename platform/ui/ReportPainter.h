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

// Draws pages onto a paged device as they come, a device page each, and lets each go. The
// device is started at the first page, once `setUp` (when given) has seen it: the page size and
// the document's name are set there.
class PagePainter final : public PageSink {
public:
    enum class PageSizes {
        Keep,       // the pages are scaled onto the paper the device has (a printer whose paper the user chose)
        FromFirst,  // the device takes the first page's size, and the others are scaled onto it
        FollowEach, // each device page takes the size of its prepared page (PDF files)
    };
    using SetUp = std::function<void(const PreparedPage& first, const std::vector<PreparedReportInfo>& reports)>;
    PagePainter(QPagedPaintDevice& device, PageSizes sizes, SetUp setUp = {});
    ~PagePainter() override;
    bool begin(const std::vector<PreparedReportInfo>& reports, QString* error) override;
    bool addPage(PreparedPage&& page, QString* error) override;
    bool end(QString* error) override; // false when there was no page: nothing to print

private:
    QPagedPaintDevice& device_;
    PageSizes sizes_;
    SetUp setUp_;
    std::vector<PreparedReportInfo> reports_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;
};

// Draws pages first..last (0-based, inclusive) of the document, a device page each. With
// `followPageSizes` each device page takes the size of its prepared page (PDF files); without,
// the pages are scaled onto the paper the device has (a printer, whose paper the user chose).
bool PaintPreparedPages(QPagedPaintDevice& device, const PageSource& pages, int first, int last,
                        bool followPageSizes, QString* error = nullptr);
bool PaintPreparedPages(QPagedPaintDevice& device, const PreparedDocument& doc, int first, int last,
                        bool followPageSizes, QString* error = nullptr);

// Writes the document as a PDF file; false with a message (the old file stays whole).
[[nodiscard]] bool WritePreparedReportPdf(const QString& path, const PreparedDocument& doc, QString* error = nullptr);
// The same with each page written as `produce` prepares it.
[[nodiscard]] bool WritePreparedReportPdf(const QString& path, const PageProducer& produce, QString* error = nullptr);

enum class PrintOutcome { Printed, Cancelled, Failed };
// Interactive: through the print dialog (shown with ShowModalDialog), the pages then printed
// with the progress of long work, whose cancel stops the job (Cancelled); otherwise straight to
// the default printer. `configure`, when given, sees the printer before it is used (tests send it
// to a file).
PrintOutcome PrintPreparedReport(const PageSource& pages, QWidget* parent, bool interactive,
                                 QString* error = nullptr,
                                 const std::function<void(QPrinter&)>& configure = {});
PrintOutcome PrintPreparedReport(const PreparedDocument& doc, QWidget* parent, bool interactive,
                                 QString* error = nullptr,
                                 const std::function<void(QPrinter&)>& configure = {});
// Straight to the default printer, no dialog, every page printed as `produce` prepares it.
PrintOutcome PrintAsPrepared(const PageProducer& produce, QString* error = nullptr,
                             const std::function<void(QPrinter&)>& configure = {});
// The same on a printer set up by the caller; the printer's page range is kept. Each page is a
// step of `progress` when there is one; a cancel stops and aborts the job.
bool PrintPreparedReportTo(QPrinter& printer, const PageSource& pages, QString* error = nullptr,
                           Progress* progress = nullptr);
bool PrintPreparedReportTo(QPrinter& printer, const PreparedDocument& doc, QString* error = nullptr);

} // namespace report
