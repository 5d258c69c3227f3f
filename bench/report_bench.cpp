// Times the report layer on a long report (preparing with real font measurement, its CSV
// export, the saved-report round trip and a PDF of its pages), then the export that a large
// installation's daily reading makes when automatic printing is off: a year of readings, every
// reading's section with its items and the grand total, by "Button #". Its page count is checked
// against the layer's page cap.
#include "bench/ReadingYear.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/ReportPainter.h"
#include "reports/ReportPrintouts.h"
#include "tests/platform/ReportSample.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

bool LayerBench(int lines)
{
    sample::PourReport rep;
    rep.sections = sample::PourReport::SampleSections();
    for (int i = 1; i <= lines; ++i)
        rep.sections[0].lines.push_back({QStringLiteral("(A3 %1) Brand number %1").arg(i), i % 50, i % 7, i % 3, i * 0.75, i * 0.2});
    report::FontMeasurer fonts;
    report::PrepareOptions o;
    o.measurer = &fonts;

    QElapsedTimer t;
    report::PreparedDocument doc;
    t.start();
    report::PrepareReport(rep.layout, doc, o);
    const double prepareMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QByteArray csv = report::CsvFromPreparedReport(doc);
    const double csvMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QByteArray saved = report::EncodePreparedReport(doc);
    report::PreparedDocument back;
    report::DecodePreparedReport(saved, back);
    const double fileMs = t.nsecsElapsed() / 1e6;
    QTemporaryDir dir;
    t.restart();
    report::WritePreparedReportPdf(dir.path() + "/bench.pdf", doc);
    const double pdfMs = t.nsecsElapsed() / 1e6;

    std::printf("%d lines, %zu pages: prepare %.1f ms, CSV %.1f ms (%lld bytes), save+load %.1f ms (%lld bytes), PDF %.1f ms\n",
                lines, doc.pages.size(), prepareMs, csvMs, (long long)csv.size(), fileMs, (long long)saved.size(), pdfMs);
    return back == doc;
}

struct ExportCase {
    const char* what;
    bool everyReading; // a section for every reading, with its items
};

bool YearExportBench(const QString& root)
{
    const bench::Installation large{"large installation (3 systems, 15 PODs, 128 buttons)", 3, 15, 128};
    QTemporaryDir temp;
    const QString dir = QDir(root.isEmpty() ? temp.path() : root).filePath("year");
    QDir().mkpath(dir);
    const std::vector<QString> paths = bench::WriteYear(large, dir);
    std::printf("%s, %zu daily readings exported by \"Button #\":\n", large.title, paths.size());

    bool ok = true;
    for (const ExportCase& c : {ExportCase{"every reading with its items, and the grand total", true},
                                ExportCase{"the grand total with its items (the starter configuration)", false}}) {
        ReportConfigRecord config = DefaultReportConfig();
        config.includeAllGroups = 1;
        config.sortBy = sortByButton;
        config.subtotalByReading = c.everyReading;
        config.readingShowItems = c.everyReading;
        ReportSources sources;
        ReportGroups groups;
        sources.reportGroups = &groups;

        const long before = bench::ResidentKiB();
        QElapsedTimer t;
        t.start();
        auto data = std::make_unique<ReportData>();
        PrepareReportData(*data, config, sources, paths, QString());
        const double buildS = t.nsecsElapsed() / 1e9;

        ReportPrintouts printouts(*data);
        printouts.version = QStringLiteral("1.7.0.9 (build 9)");
        printouts.customerName = QStringLiteral("Harbour Lights");
        printouts.AssembleCompositeReport();
        report::FontMeasurer fonts;
        report::PrepareOptions options; // the report step's: the default page cap
        options.measurer = &fonts;
        report::PreparedDocument doc;
        QString error;
        t.restart();
        const bool prepared = printouts.Prepare(doc, options, &error);
        const double prepareS = t.nsecsElapsed() / 1e9;
        const long peak = bench::ResidentKiB();

        t.restart();
        const QString csv = QDir(dir).filePath("Daily(2025-12-31_040000).csv");
        const bool exported = prepared && report::ExportCsvFile(csv.toStdString(), doc, &error);
        const double csvS = t.nsecsElapsed() / 1e9;

        const size_t pages = doc.pages.size();
        std::printf("  %s:\n", c.what);
        if (!prepared || !exported) {
            std::printf("    FAILED: %s\n", qPrintable(error));
            ok = false;
            continue;
        }
        std::printf("    %zu pages (page cap %d: %.2f%% of it)\n", pages, options.maxPages,
                    100.0 * double(pages) / double(options.maxPages));
        std::printf("    build %.2f s, prepare %.2f s, CSV %.2f s (%.1f MB), total %.2f s\n", buildS, prepareS, csvS,
                    double(QFileInfo(csv).size()) / 1e6, buildS + prepareS + csvS);
        std::printf("    memory growth to the prepared pages %.0f MB\n", double(peak - before) / 1024.0);
        // The cap guards only against a layout that never ends; a real report stays far below it.
        ok = ok && pages * 10 < size_t(options.maxPages);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 10000;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool layer = LayerBench(lines);
    const bool year = YearExportBench(root);
    return layer && year ? 0 : 1;
}
