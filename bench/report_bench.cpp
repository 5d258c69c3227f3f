// Times the report layer on a long report (preparing with real font measurement, its CSV
// export, the saved-report round trip and a PDF of its pages), then the export that a large
// installation's daily reading makes when automatic printing is off: a year of readings, every
// reading's section with its items and the grand total, by "Button #", written page by page as
// the report step writes it. Its page count is checked against the layer's page cap, and its
// memory growth (to the peak resident set of the export) against the short export's. Last, the
// same year in the main window (offscreen): "View Report" and "Export Report" as a user starts
// them, each with its time, its memory and the longest time the window did not answer.
#include "app/ui/MainUnit.h"
#include "bench/ReadingYear.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReportPainter.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/WindowServices.h"
#include "reports/ReportPrintouts.h"
#include "reports/ui/CreateReportPage.h"
#include "reports/ui/ReportSetupPage.h"
#include "reports/ui/ReportsState.h"
#include "tests/platform/ReportSample.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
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
    const bool decoded = report::DecodePreparedReport(saved, back);
    const double fileMs = t.nsecsElapsed() / 1e6;
    if (!decoded)
        std::fprintf(stderr, "the saved report did not read back\n");
    QTemporaryDir dir;
    t.restart();
    const bool pdf = report::WritePreparedReportPdf(dir.path() + "/bench.pdf", doc);
    const double pdfMs = t.nsecsElapsed() / 1e6;

    std::printf("%d lines, %zu pages: prepare %.1f ms, CSV %.1f ms (%lld bytes), save+load %.1f ms (%lld bytes), PDF %.1f ms\n",
                lines, doc.pages.size(), prepareMs, csvMs, (long long)csv.size(), fileMs, (long long)saved.size(), pdfMs);
    return pdf && back == doc;
}

void ResetPeakResident()
{
    // What the previous export freed goes back first, so that each export starts from its own floor.
    malloc_trim(0);
    QFile refs("/proc/self/clear_refs");
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        std::fprintf(stderr, "the peak resident set cannot be reset: the second export's peak includes the first's\n");
}

// Passes the pages on, timing what the sink behind it spends on them.
class TimedSink final : public report::PageSink {
public:
    explicit TimedSink(report::PageSink& inner) : inner_(inner) {}
    qint64 nanoseconds = 0;
    size_t pages = 0;
    bool begin(const std::vector<report::PreparedReportInfo>& reports, QString* error) override
    {
        return timed([&] { return inner_.begin(reports, error); });
    }
    bool addPage(report::PreparedPage&& page, QString* error) override
    {
        ++pages;
        return timed([&] { return inner_.addPage(std::move(page), error); });
    }
    bool end(QString* error) override
    {
        return timed([&] { return inner_.end(error); });
    }

private:
    bool timed(const std::function<bool()>& step)
    {
        QElapsedTimer t;
        t.start();
        const bool ok = step();
        nanoseconds += t.nsecsElapsed();
        return ok;
    }
    report::PageSink& inner_;
};

struct ExportCase {
    const char* what;
    bool everyReading; // a section for every reading, with its items
};

const bench::Installation kLarge{"large installation (3 systems, 15 PODs, 128 buttons)", 3, 15, 128};

ReportConfigRecord YearConfig(bool everyReading)
{
    ReportConfigRecord config = DefaultReportConfig();
    config.includeAllGroups = 1;
    config.sortBy = sortByButton;
    config.subtotalByReading = everyReading;
    config.readingShowItems = everyReading;
    return config;
}

bool YearExportBench(const QString& dir, const std::vector<QString>& paths)
{
    std::printf("%s, %zu daily readings exported by \"Button #\":\n", kLarge.title, paths.size());

    bool ok = true;
    double growthMb[2] = {0, 0};
    int k = 0;
    for (const ExportCase& c : {ExportCase{"every reading with its items, and the grand total", true},
                                ExportCase{"the grand total with its items (the starter configuration)", false}}) {
        const ReportConfigRecord config = YearConfig(c.everyReading);
        ReportSources sources;
        ReportGroups groups;
        sources.reportGroups = &groups;

        ResetPeakResident();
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
        QString error;
        size_t pages = 0;
        qint64 csvNs = 0;
        bool prepared = false;
        t.restart();
        const QString csv = QDir(dir).filePath("Daily(2025-12-31_040000).csv");
        const bool exported = report::ExportCsvFile(
            csv.toStdString(),
            [&](report::PageSink& sink, QString* e) {
                TimedSink timed(sink);
                prepared = printouts.Prepare(timed, options, e);
                pages = timed.pages;
                csvNs = timed.nanoseconds;
                return prepared;
            },
            &error);
        const double exportS = t.nsecsElapsed() / 1e9;
        const double csvS = csvNs / 1e9, prepareS = exportS - csvS;
        const long peak = bench::StatusKiB("VmHWM:"); // since the reset

        std::printf("  %s:\n", c.what);
        if (!prepared || !exported) {
            std::printf("    FAILED: %s\n", qPrintable(error));
            ok = false;
            continue;
        }
        std::printf("    %zu pages (page cap %d: %.2f%% of it)\n", pages, options.maxPages,
                    100.0 * double(pages) / double(options.maxPages));
        std::printf("    build %.2f s, prepare %.2f s, CSV %.2f s (%.1f MB), total %.2f s\n", buildS, prepareS, csvS,
                    double(QFileInfo(csv).size()) / 1e6, buildS + exportS);
        std::printf("    time a page %.2f ms\n", 1000.0 * (buildS + exportS) / double(pages));
        growthMb[k] = double(peak - before) / 1024.0;
        std::printf("    memory growth to the prepared pages %.0f MB\n", growthMb[k]);
        std::printf("    peak resident set of the export %.0f MB\n", double(peak) / 1024.0);
        // The cap guards only against a layout that never ends; a real report stays far below it.
        ok = ok && pages * 10 < size_t(options.maxPages);
        ++k;
    }
    if (k == 2 && growthMb[1] > 0)
        std::printf("  the long export's memory growth is %.2fx the short one's\n", growthMb[0] / growthMb[1]);
    return ok;
}

// The longest time the event loop did not come round, measured by a timer that asks to run
// every millisecond: what a desktop sees of a window that does not answer.
class Stillness {
public:
    Stillness()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// The main window at 1024x768 on the year's readings: "View Report" of the Create a Report page
// (the preview window is closed as soon as it opens) and "Export Report" of the report setup page.
bool WindowBench(const QString& dir, const std::vector<QString>& paths)
{
    std::printf("the same year, every reading with its items and the grand total, in the main window (offscreen):\n");
    DialogSeam::Activate();
    auto form = std::make_unique<TMainForm>();
    form->workspace().dataDir = dir;
    form->workspace().exeDir = dir + "/";
    form->resize(1024, 768);
    form->show();
    QCoreApplication::processEvents();
    form->workspace().dataDir = dir; // the first show loaded the default customer
    form->createReportPage();
    form->reportSetupPage();
    form->reportsState().reportConfig = YearConfig(true);
    form->reportsState().tickedReadings = [&paths] { return paths; };
    int previewed = 0;
    DialogSeam::SetDialogHandler([&previewed](QDialog* d) {
        if (auto* window = qobject_cast<report::ReportPreviewWindow*>(d))
            previewed = window->preview()->pageCount();
        return int(QDialog::Rejected);
    });
    const QString csv = QDir(dir).filePath("Daily year.csv");
    form->services().chooseExportFile = [&csv](const QString&, const QString&) { return csv; };

    bool ok = true;
    Stillness still;
    auto measure = [&](const char* what, const std::function<void()>& click, const std::function<QString()>& outcome) {
        ResetPeakResident();
        const long before = bench::ResidentKiB();
        QElapsedTimer t;
        t.start();
        still.start();
        click();
        const qint64 stillMs = still.stop();
        const double seconds = t.nsecsElapsed() / 1e9;
        const long peak = bench::StatusKiB("VmHWM:");
        const QString result = outcome();
        std::printf("  %s: %s\n", what, qPrintable(result));
        std::printf("    time %.2f s\n", seconds);
        std::printf("    memory growth %.0f MB, peak resident set %.0f MB\n", double(peak - before) / 1024.0,
                    double(peak) / 1024.0);
        std::printf("    longest stillness %lld ms\n", (long long)stillMs);
        for (const DialogSeam::ShownBox& box : DialogSeam::Shown()) {
            std::printf("    FAILED: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
            ok = false;
        }
        DialogSeam::ClearShown();
    };
    measure("View Report", [&] { form->createReportPage().ButtonReportsCreateReportViewReportClick(); },
            [&] {
                ok = ok && previewed > 0;
                return QStringLiteral("%1 pages previewed").arg(previewed);
            });
    measure("Export Report", [&] { form->reportSetupPage().ButtonExportReportClick(); },
            [&] {
                ok = ok && QFileInfo(csv).size() > 0;
                return QStringLiteral("%1 MB of CSV").arg(double(QFileInfo(csv).size()) / 1e6, 0, 'f', 1);
            });
    form.reset();
    DialogSeam::Deactivate();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 10000;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool layer = LayerBench(lines);
    QTemporaryDir temp;
    const QString dir = QDir(root.isEmpty() ? temp.path() : root).filePath("year");
    QDir().mkpath(dir);
    const std::vector<QString> paths = bench::WriteYear(kLarge, dir);
    const bool year = YearExportBench(dir, paths);
    const bool window = WindowBench(dir, paths);
    return layer && year && window ? 0 : 1;
}
