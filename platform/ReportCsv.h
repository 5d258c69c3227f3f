#pragma once
// The CSV export of prepared pages: one row per printed text line, its texts in the layout's
// columns, quoted where RFC 4180 needs it. Page headers are written once per report and page
// footers and headers repeated on continued pages not at all, so that the file does not depend
// on the paper size. The texts of the first page's overlay come first, a row each. UTF-8 with
// a byte-order mark, CRLF line ends.

#include "platform/Report.h"

#include <QByteArray>
#include <filesystem>

namespace report {

QString CsvField(const QString& text);
QByteArray CsvFromPreparedReport(const PreparedDocument& doc);
// Writes the file safely (the old file stays whole on failure); false with a message.
[[nodiscard]] bool ExportCsvFile(const std::filesystem::path& path, const PreparedDocument& doc, QString* error = nullptr);

} // namespace report
