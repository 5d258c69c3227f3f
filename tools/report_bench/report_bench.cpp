// Builds the report of a year of daily readings for a large installation and for a typical bar,
// and prints the time beside the time that `cat` takes to read the same files.
#include "reports/ReportData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Installation {
    const char* title;
    int systems;
    int pods;
    int buttons;
};

// Returns the process's resident set size in KiB from the VmRSS line of /proc/self/status, or 0
// when the file can't be opened or has no such line. For example, "VmRSS:   12345 kB" becomes "
// 12345 kB" after mid(6), "12345 kB" after trimming, and the first space-separated field, 12345,
// is returned.
long ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// One reading: every button of every POD, the last eighth of each POD's buttons cocktails made
// of the POD's first buttons.
QByteArray ReadingBytes(const Installation& inst, int day, TDateTime time, TDateTime previous)
{
    // Only the first seven entries are chosen by b % 7, which runs 0 to 6; cocktail buttons set
    // "Cocktails" by name instead.
    static const char* groups[] = {"Well", "Call", "Premium", "Top Shelf", "Beer", "Wine", "House", "Cocktails"};
    ReadingFileHeaderRecord h;
    h.readingTime = time;
    h.SetSetupName("Daily");
    h.setup.version = 1;
    h.setup.allSystems = 1;
    h.setup.lastReadingTime = previous;
    // One day in seven, the day where day % 7 == 5, is read under the happy-hour price shift.
    h.setup.SetPriceShiftName(day % 7 == 5 ? "HAPPY HOUR" : "REGULAR");
    // Counts one record per button of every POD of every system; the large installation gives 3 *
    // 15 * 128 = 5760 records.
    const size_t count = size_t(inst.systems) * inst.pods * inst.buttons;
    QByteArray out(int(ReadingFileHeaderRecord::kSize + count * ReadingButtonRecord::kSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    h.Encode(p);
    p += ReadingFileHeaderRecord::kSize;
    int record = 0;
    // Buttons above this number are cocktails. With 128 buttons it is 128 - 16 = 112, so buttons
    // 113 to 128 are cocktails; with 64 buttons it is 56.
    const int firstCocktail = inst.buttons - inst.buttons / 8;
    for (int s = 1; s <= inst.systems; ++s)
        for (int pod = 1; pod <= inst.pods; ++pod) {
            // record counts the records already written, starting at 0, so this is the 1-based
            // record number of the POD's button 1.
            const int podFirst = record + 1;
            for (int b = 1; b <= inst.buttons; ++b, ++record, p += ReadingButtonRecord::kSize) {
                ReadingButtonRecord r;
                r.system = s;
                r.pod = pod;
                r.button = b;
                for (int k = 0; k < 3; ++k) {
                    // Pours vary with day, button, POD and size but stay in 0..49.
                    r.pours[k] = (day * 7 + b * 3 + pod + k) % 50;
                    r.prices[k] = 4.0f + float(k) + float(b % 5);
                }
                if (b > firstCocktail) {
                    std::string name = "Cocktail ";
                    name += std::to_string(b - firstCocktail);
                    r.SetItemName(name);
                    r.SetButtonGroupName("Cocktails");
                    r.isCocktail = 1;
                    for (int i = 0; i < 3; ++i) {
                        // (b + i) % firstCocktail is below firstCocktail, so each ingredient is a
                        // plain brand of the same POD. For example, b = 113 and i = 0 give offset
                        // 1, which is record podFirst + 1, button 2.
                        r.ingredientRecords[i] = podFirst + (b + i) % firstCocktail;
                        r.amounts[i][0] = 15.0f;
                    }
                } else {
                    std::string name = "Brand ";
                    name += std::to_string(b);
                    if (s > 1)
                        name += char('A' + s - 1);
                    r.SetItemName(name);
                    r.SetButtonGroupName(groups[b % 7]);
                    for (int k = 0; k < 3; ++k)
                        r.amounts[0][k] = 30.0f + 15.0f * float(k);
                    r.bottleSize = 750;
                    r.costPerUnit = 0.02f + 0.001f * float(b % 10);
                }
                r.Encode(p);
            }
        }
    return out;
}

std::vector<QString> WriteYear(const Installation& inst, const QString& dir)
{
    std::vector<QString> paths;
    const TDateTime start = EncodeDate(2025, 1, 1) + EncodeTime(4, 0, 0);
    for (int day = 0; day < 365; ++day) {
        TDateTime t = start + day;
        QString path = QDir(dir).filePath(ReadingFileName("Daily", t));
        QFile f(path);
        // Each reading names the one before it as its previous reading, and the first names 0. A
        // failed open or write stops the whole run.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ReadingBytes(inst, day, t, day ? t - 1 : 0)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        paths.push_back(path);
    }
    return paths;
}

// Wall time for one cat process to read every file, with its output discarded. The time includes
// starting the process, and the wait has no timeout.
double CatSeconds(const std::vector<QString>& paths)
{
    QStringList args;
    for (const QString& p : paths)
        args << p;
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start("cat", args);
    cat.waitForFinished(-1);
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

    // This untimed run's result is thrown away.
    CatSeconds(paths); // the files come from the page cache in both timings
    std::vector<double> cats;
    for (int i = 0; i < 5; ++i)
        cats.push_back(CatSeconds(paths));
    std::sort(cats.begin(), cats.end());
    // The five times are sorted, so index 2 is the median.
    const double cat = cats[2];

    ReportConfigRecord options = DefaultReportConfig();
    options.includeAllGroups = 1;
    ReportSources sources;
    ReportGroups groups;
    sources.reportGroups = &groups;

    double best = 1e9;
    long rssGrowth = 0;
    size_t kept = 0;
    // Only the fastest build time is kept, but the memory growth and kept-record count are
    // overwritten each round, so they come from the last round.
    for (int round = 0; round < 3; ++round) {
        // A fresh ReportData each round keeps the RSS difference to what this build allocates
        // while the report is still alive.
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
    // Turning off includeAllGroups makes the POD selection below decide what is kept, so only PODs
    // of system 1 are selected.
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
    // The build is not timed here; only the two grand-total sections after it are.
    PrepareReportData(report, options, sources, paths, QString());
    QElapsedTimer timer;
    timer.start();
    report.PrepareSection(sectionGrandTotal);
    double grand = double(timer.nsecsElapsed()) / 1e9;
    size_t grandLines = report.lines.size();
    // The same built data is re-sectioned with button order, so only the sorting differs between
    // the two timings.
    report.options.sortBy = sortByButton;
    timer.restart();
    report.PrepareSection(sectionGrandTotal);
    double grandByButton = double(timer.nsecsElapsed()) / 1e9;
    size_t buttonLines = report.lines.size();

    std::printf("%s: %d readings, %zu records kept, %.1f MB\n", inst.title, int(paths.size()), kept, double(bytes) / 1e6);
    std::printf("  cat of the files         %8.3f s   (median of 5; %.3f .. %.3f)\n", cat, cats.front(), cats.back());
    std::printf("  build (best of 3)        %8.3f s   (%.2f x cat)\n", best, best / cat);
    std::printf("  build, system A only     %8.3f s   (%zu records kept, memory growth %.1f MB)\n", filtered,
                filteredKept, double(filteredGrowth) / 1024.0);
    std::printf("  grand total, by name     %8.3f s   (%zu lines)\n", grand, grandLines);
    std::printf("  grand total, by button   %8.3f s   (%zu lines)\n", grandByButton, buttonLines);
    // rssGrowth is in KiB, so it is multiplied by 1024 to get bytes per kept record, with 0 shown
    // when nothing was kept.
    std::printf("  memory growth of a build %8.1f MB  (%.0f bytes per kept record; a line is %zu bytes)\n",
                double(rssGrowth) / 1024.0, kept ? double(rssGrowth) * 1024.0 / double(kept) : 0.0,
                sizeof(ReportLineRecord));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temp;
    // Without an argument, the files go into a temporary directory that is removed when temp is
    // destroyed at exit. With an argument, they stay under that folder, in one subfolder per
    // installation title.
    QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    Run({"large installation (3 systems, 15 PODs, 128 buttons)", 3, 15, 128}, root);
    Run({"typical bar (1 system, 4 PODs, 64 buttons)", 1, 4, 64}, root);
    return 0;
}
