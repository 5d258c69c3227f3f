// Times preparing a long report with real font measurement, its CSV export, the saved-report
// round trip and a PDF of its pages.
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/ReportPainter.h"
#include "tests/platform/ReportSample.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 10000;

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
    return back == doc ? 0 : 1;
}
