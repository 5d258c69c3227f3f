#include "platform/ReportCsv.h"

#include "platform/SafeSave.h"

#include <set>

namespace report {

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvFromPreparedReport(const PreparedDocument& doc)
{
    QString out;
    // A mark across the pages (the sample reading's) stands once, first, so that the file
    // cannot be taken for real figures either.
    if (!doc.pages.empty())
        for (const PreparedItem& it : doc.pages.front().items)
            if (it.kind == ItemKind::Text && it.band == BandKind::Overlay && !it.text.isEmpty())
                out += CsvField(it.text) + QLatin1String("\r\n");
    std::set<int> headerWritten;
    for (const PreparedPage& page : doc.pages) {
        const bool firstOfReport = headerWritten.insert(page.report).second;
        const int columns = page.report >= 0 && size_t(page.report) < doc.reports.size()
                                ? std::max(1, doc.reports[size_t(page.report)].columnCount)
                                : 1;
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
                QString& f = fields[std::clamp<int>(it->column, 0, columns - 1)];
                f = f.isEmpty() ? it->text : f + QLatin1Char(' ') + it->text;
            }
            for (QString& f : fields)
                f = CsvField(f);
            out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
        }
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool ExportCsvFile(const std::filesystem::path& path, const PreparedDocument& doc, QString* error)
{
    const QByteArray bytes = CsvFromPreparedReport(doc);
    if (SaveFileAtomically(path, std::string(bytes.constData(), size_t(bytes.size()))))
        return true;
    if (error)
        *error = QStringLiteral("The report could not be exported to\r\n%1").arg(QString::fromStdString(path.string()));
    return false;
}

} // namespace report
