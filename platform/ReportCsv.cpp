/*
 * Turns prepared pages into CSV text: CsvPages is a page sink whose begin records each report's
 * column count and writes three leading bytes, whose addPage turns each page's text lines into
 * comma-separated rows, and whose end flushes what the piece writer still holds.
 * CsvFromPreparedReport collects the bytes in memory, while ExportCsvFile streams them into a file
 * that SavePagesToFile swaps in only after a good run.
 */
#include "platform/ReportCsv.h"

#include "platform/SafeSave.h"

namespace report {

// Quotes only when needed and doubles inner quotes, so a"b becomes "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

CsvPages::CsvPages(std::function<bool(const QByteArray&)> write)
    : out_(std::move(write), QStringLiteral("The CSV file could not be written."))
{
}

bool CsvPages::begin(const std::vector<PreparedReportInfo>& reports, QString* error)
{
    // Each count is at least 1, so the clamp in addPage always has a valid range.
    columns_.clear();
    for (const PreparedReportInfo& info : reports)
        columns_.push_back(std::max(1, info.columnCount));
    headerWritten_.clear();
    return out_.add(QByteArray("\xEF\xBB\xBF"), error);
}

bool CsvPages::addPage(PreparedPage&& page, QString* error)
{
    QString out;
    // A mark across the pages (the sample reading's) stands once, first, so that the file
    // cannot be taken for real figures either.
    if (headerWritten_.empty())
        for (const PreparedItem& it : page.items)
            if (it.kind == ItemKind::Text && it.band == BandKind::Overlay && !it.text.isEmpty())
                out += CsvField(it.text) + QLatin1String("\r\n");
    // True only the first time this report index is seen, so its page header reaches the CSV once;
    // repeated headers, page footers and overlay marks are always left out.
    const bool firstOfReport = headerWritten_.insert(page.report).second;
    // A report index outside the known reports falls back to a single column.
    const int columns = page.report >= 0 && size_t(page.report) < columns_.size() ? columns_[size_t(page.report)] : 1;
    const auto lines = TextLines(page, [firstOfReport](const PreparedItem& it) {
        if (it.kind != ItemKind::Text || it.text.isEmpty() || (it.flags & PreparedRepeated))
            return false;
        if (it.band == BandKind::PageFooter || it.band == BandKind::Overlay)
            return false;
        return it.band != BandKind::PageHeader || firstOfReport;
    });
    for (const auto& line : lines) {
        QStringList fields(columns);
        for (const PreparedItem* it : line) {
            // Items sharing a column on one line are joined with a space, e.g. "Total" and "12.50"
            // give "Total 12.50".
            QString& f = fields[std::clamp<int>(it->column, 0, columns - 1)];
            f = f.isEmpty() ? it->text : f + QLatin1Char(' ') + it->text;
        }
        for (QString& f : fields)
            f = CsvField(f);
        out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return out_.add(out.toUtf8(), error);
}

bool CsvPages::end(QString* error) { return out_.flush(error); }

QByteArray CsvFromPreparedReport(const PreparedDocument& doc)
{
    QByteArray out;
    CsvPages csv([&out](const QByteArray& piece) {
        out += piece;
        return true;
    });
    // Any failure yields an empty array rather than a partial file.
    if (!ProducerOf(doc)(csv, nullptr))
        return {};
    return out;
}

bool ExportCsvFile(const std::filesystem::path& path, const PreparedDocument& doc, QString* error)
{
    return ExportCsvFile(path, ProducerOf(doc), error);
}

bool ExportCsvFile(const std::filesystem::path& path, const PageProducer& produce, QString* error)
{
    const FileRun run = [&](int fd, QString* why, bool& writeFailed) {
        CsvPages csv([fd](const QByteArray& piece) { return WriteAll(fd, piece.constData(), size_t(piece.size())); });
        const bool produced = produce(csv, why);
        // Tells SavePagesToFile whether the file itself failed, so the error names the path
        // instead of the producer's reason.
        writeFailed = csv.writeFailed();
        return produced;
    };
    return SavePagesToFile(path, run, QStringLiteral("The report could not be exported to\r\n%1"), error);
}

} // namespace report
