// Builds the report of a year of daily readings for a large installation and for a typical bar,
// and prints the time beside a plain sequential read of the same files by this process.
#include "bench/ReadingYear.h"
#include "reports/ReportData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Installation;
using bench::ResidentKiB;
using bench::WriteYear;

// The floor a build stands on: every file opened, read whole into one buffer and closed, one
// after another, as plainly as the system allows. The buffer is new to each timing, as a build's is.
double SequentialReadSeconds(const std::vector<QString>& paths)
{
    // The buffer starts empty on each call and only grows. Each file gets its size plus one byte,
    // so the read that reaches the end returns zero with room still left: a 4,000-byte file gets
    // 4,001 bytes, its first read returns 4,000 and its second returns 0.
    std::vector<char> buffer;
    QElapsedTimer timer;
    timer.start();
    for (const QString& p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        // A file that cannot be opened is skipped; its time is not counted and no error is raised.
        if (fd < 0)
            continue;
        struct stat st {};
        // If fstat fails, the buffer keeps its current size and the doubling below has to make
        // room.
        if (::fstat(fd, &st) == 0 && buffer.size() < size_t(st.st_size) + 1)
            buffer.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            // An interrupted read is retried. Any other error, or the end of the file, ends this
            // file.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
            // The buffer is full, for example because the file grew after fstat, so it doubles
            // before the next read.
            if (got == buffer.size())
                buffer.resize(buffer.size() * 2);
        }
        ::close(fd);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The vector is taken by copy, so the caller's order is kept. With the seven values each caller
// passes, index 3 is the fourth smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Run(const Installation& inst, const QString& root)
{
    QString dir = QDir(root).filePath(inst.title);
    QDir().mkpath(dir);
    // These are the same files for every timing below; the byte total is only printed.
    std::vector<QString> paths = WriteYear(inst, dir);
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += QFile(p).size();

    ::sync(); // written back first, so that no timing competes with the write-back
    // The result is discarded. This read only loads the files into the page cache.
    SequentialReadSeconds(paths); // the files come from the page cache in every timing

    ReportConfigRecord options = DefaultReportConfig();
    options.includeAllGroups = 1;
    ReportSources sources;
    ReportGroups groups;
    sources.reportGroups = &groups;

    // Reads and builds take turns, so that both meet the same machine.
    constexpr int kRounds = 7;
    std::vector<double> reads, builds, oneThread;
    std::vector<long> growths;
    size_t kept = 0;
    // In each round a read comes first, then a build with the default threads, then a build on one
    // thread.
    for (int round = 0; round < kRounds; ++round) {
        reads.push_back(SequentialReadSeconds(paths));
        auto report = std::make_unique<ReportData>();
        long before = ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        PrepareReportData(*report, options, sources, paths, QString());
        builds.push_back(double(timer.nsecsElapsed()) / 1e9);
        // Growth is a difference of resident KiB, so memory the build frees before returning does
        // not appear. kept is overwritten each round and ends with the last round's count.
        growths.push_back(ResidentKiB() - before);
        kept = 0;
        for (const auto& r : report->readings)
            kept += r->LineCount();
        // Replacing the report frees the first build before the one-thread build starts.
        report = std::make_unique<ReportData>();
        report->buildThreads = 1;
        timer.restart();
        PrepareReportData(*report, options, sources, paths, QString());
        oneThread.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    const double read = Median(reads), build = Median(builds);
    // The growths are converted to doubles so that the same Median can be used.
    const double growth = Median(std::vector<double>(growths.begin(), growths.end()));

    // A configuration that keeps only the PODs of system A.
    ReportConfigRecord systemA = options;
    systemA.includeAllGroups = 0;
    // System 1 is the "system A" of the printout. Each of its PODs is selected, and the other
    // systems keep none.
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

    // This build is not timed. Only the two grand-total passes over its data are timed.
    ReportData report;
    PrepareReportData(report, options, sources, paths, QString());
    QElapsedTimer timer;
    timer.start();
    report.PrepareSection(sectionGrandTotal);
    double grand = double(timer.nsecsElapsed()) / 1e9;
    size_t grandLines = report.lines.size();
    // Changing the sort on the report's own options makes the second pass order the same section
    // by button.
    report.options.sortBy = sortByButton;
    timer.restart();
    report.PrepareSection(sectionGrandTotal);
    double grandByButton = double(timer.nsecsElapsed()) / 1e9;
    size_t buttonLines = report.lines.size();

    std::printf("%s: %d readings, %zu records kept, %.1f MB\n", inst.title, int(paths.size()), kept, double(bytes) / 1e6);
    std::printf("  sequential read          %8.3f s   (median of %d; %.3f .. %.3f)\n", read, kRounds,
                *std::min_element(reads.begin(), reads.end()), *std::max_element(reads.begin(), reads.end()));
    std::printf("  build                    %8.3f s   (median of %d; %.3f .. %.3f; first %.3f)\n", build, kRounds,
                *std::min_element(builds.begin(), builds.end()), *std::max_element(builds.begin(), builds.end()),
                builds.front());
    std::printf("  build / sequential read  %8.2f x\n", build / read);
    std::printf("  build on one thread      %8.3f s   (%.2f x)\n", Median(oneThread), Median(oneThread) / read);
    std::printf("  build, system A only     %8.3f s   (%zu records kept, memory growth %.1f MB)\n", filtered,
                filteredKept, double(filteredGrowth) / 1024.0);
    std::printf("  grand total, by name     %8.3f s   (%zu lines)\n", grand, grandLines);
    std::printf("  grand total, by button   %8.3f s   (%zu lines)\n", grandByButton, buttonLines);
    // growth is in KiB, so times 1024 it is bytes. For example, 10,240 KiB over 100,000 kept
    // records is about 105 bytes each. A count of zero prints 0.
    std::printf("  memory growth of a build %8.1f MB  (%.0f bytes per kept record; a line is %zu bytes)\n",
                growth / 1024.0, kept ? growth * 1024.0 / double(kept) : 0.0,
                sizeof(ReportLineRecord));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temp;
    // Without an argument, the files go under a temporary directory, which is removed when main
    // returns.
    QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // Each installation writes its year into a subdirectory named by its title.
    Run({"large installation (3 systems, 15 PODs, 128 buttons)", 3, 15, 128}, root);
    Run({"typical bar (1 system, 4 PODs, 64 buttons)", 1, 4, 64}, root);
    return 0;
}
