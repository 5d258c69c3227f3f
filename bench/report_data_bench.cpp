// Builds the report of a year of daily readings for a large installation and for a typical bar,
// and prints the time beside the time that `cat` takes to read the same files.
#include "bench/ReadingYear.h"
#include "reports/ReportData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Installation;
using bench::ResidentKiB;
using bench::WriteYear;

// Timed by a shell around cat itself, so that starting a process from this large one is not
// counted.
double CatSeconds(const std::vector<QString>& paths)
{
    QStringList args{"-c", "s=$(date +%s%N); cat \"$@\" > /dev/null; e=$(date +%s%N); echo $((e - s))", "sh"};
    for (const QString& p : paths)
        args << p;
    QProcess shell;
    shell.start("sh", args);
    shell.waitForFinished(-1);
    return shell.readAllStandardOutput().trimmed().toDouble() / 1e9;
}

// The same files read into memory by this process, one after another.
double ReadSeconds(const std::vector<QString>& paths)
{
    std::vector<char> buffer;
    QElapsedTimer timer;
    timer.start();
    for (const QString& p : paths) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        buffer.resize(size_t(f.size()));
        f.read(buffer.data(), qint64(buffer.size()));
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void Run(const Installation& inst, const QString& root)
{
    QString dir = QDir(root).filePath(inst.title);
    QDir().mkpath(dir);
    std::vector<QString> paths = WriteYear(inst, dir);
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += QFile(p).size();

    ::sync(); // written back first, so that no timing competes with the write-back
    CatSeconds(paths); // the files come from the page cache in both timings
    std::vector<double> cats;
    for (int i = 0; i < 5; ++i)
        cats.push_back(CatSeconds(paths));
    std::sort(cats.begin(), cats.end());
    const double cat = cats[2];
    double read = 1e9;
    for (int i = 0; i < 3; ++i)
        read = std::min(read, ReadSeconds(paths));

    ReportConfigRecord options = DefaultReportConfig();
    options.includeAllGroups = 1;
    ReportSources sources;
    ReportGroups groups;
    sources.reportGroups = &groups;

    double best = 1e9;
    long rssGrowth = 0;
    size_t kept = 0;
    for (int round = 0; round < 3; ++round) {
        auto report = std::make_unique<ReportData>();
        long before = ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        PrepareReportData(*report, options, sources, paths, QString());
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        rssGrowth = ResidentKiB() - before;
        kept = 0;
        for (const auto& r : report->readings)
            kept += r->LineCount();
    }

    // A configuration that keeps only the PODs of system A.
    ReportConfigRecord systemA = options;
    systemA.includeAllGroups = 0;
    for (int pod = 1; pod <= inst.pods; ++pod)
        systemA.SetPodSelected(1, pod, true);
    double filtered = 0;
    long filteredGrowth = 0;
    size_t filteredKept = 0;
    {
        auto report = std::make_unique<ReportData>();
        long before = ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        PrepareReportData(*report, systemA, sources, paths, QString());
        filtered = double(timer.nsecsElapsed()) / 1e9;
        filteredGrowth = ResidentKiB() - before;
        for (const auto& r : report->readings)
            filteredKept += r->LineCount();
    }

    ReportData report;
    PrepareReportData(report, options, sources, paths, QString());
    QElapsedTimer timer;
    timer.start();
    report.PrepareSection(sectionGrandTotal);
    double grand = double(timer.nsecsElapsed()) / 1e9;
    size_t grandLines = report.lines.size();
    report.options.sortBy = sortByButton;
    timer.restart();
    report.PrepareSection(sectionGrandTotal);
    double grandByButton = double(timer.nsecsElapsed()) / 1e9;
    size_t buttonLines = report.lines.size();

    std::printf("%s: %d readings, %zu records kept, %.1f MB\n", inst.title, int(paths.size()), kept, double(bytes) / 1e6);
    std::printf("  cat of the files         %8.3f s   (median of 5; %.3f .. %.3f)\n", cat, cats.front(), cats.back());
    std::printf("  read by this program     %8.3f s   (best of 3)\n", read);
    std::printf("  build (best of 3)        %8.3f s   (%.2f x cat, %.2f x the program's read)\n", best, best / cat,
                best / read);
    std::printf("  build, system A only     %8.3f s   (%zu records kept, memory growth %.1f MB)\n", filtered,
                filteredKept, double(filteredGrowth) / 1024.0);
    std::printf("  grand total, by name     %8.3f s   (%zu lines)\n", grand, grandLines);
    std::printf("  grand total, by button   %8.3f s   (%zu lines)\n", grandByButton, buttonLines);
    std::printf("  memory growth of a build %8.1f MB  (%.0f bytes per kept record; a line is %zu bytes)\n",
                double(rssGrowth) / 1024.0, kept ? double(rssGrowth) * 1024.0 / double(kept) : 0.0,
                sizeof(ReportLineRecord));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temp;
    QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    Run({"large installation (3 systems, 15 PODs, 128 buttons)", 3, 15, 128}, root);
    Run({"typical bar (1 system, 4 PODs, 64 buttons)", 1, 4, 64}, root);
    return 0;
}
