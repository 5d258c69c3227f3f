#pragma once
// The CSV export of prepared pages: one row per printed text line, its texts in the layout's
// columns, quoted where RFC 4180 needs it. Page headers are written once per report and page
// footers and headers repeated on continued pages not at all, so that the file does not depend
// on the paper size. The texts of the first page's overlay come first, a row each. UTF-8 with
// a byte-order mark, CRLF line ends.

#include "platform/Report.h"

#include <QByteArray>
#include <filesystem>
#include <set>

namespace report {

QString CsvField(const QString& text);

// Writes the rows of each page as it comes and lets the page go; `write` gets the file's bytes
// in pieces and returns false when they could not be written.
class CsvPages final : public PageSink {
public:
    explicit CsvPages(std::function<bool(const QByteArray&)> write);
    bool begin(const std::vector<PreparedReportInfo>& reports, QString* error) override;
    bool addPage(PreparedPage&& page, QString* error) override;
    bool end(QString* error) override;
    bool writeFailed() const { return out_.failed(); }

private:
    PieceWriter out_;
    std::vector<int> columns_; // of each report
    std::set<int> headerWritten_; // the reports whose first page, with its headings, is written
};

QByteArray CsvFromPreparedReport(const PreparedDocument& doc);
// Writes the file safely (the old file stays whole on failure); false with a message.
[[nodiscard]] bool ExportCsvFile(const std::filesystem::path& path, const PreparedDocument& doc,
                                 QString* error = nullptr);
// The same with the pages written as `produce` prepares them. When the producer fails, the
// error is its own; when the file cannot be written, it says so.
[[nodiscard]] bool ExportCsvFile(const std::filesystem::path& path, const PageProducer& produce,
                                 QString* error = nullptr);

} // namespace report
