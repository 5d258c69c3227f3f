// Start-up benchmark, run by hand: the time from starting the program to the first paint of its
// main window, beside the same for a bare Qt Widgets window built with the same Qt, in one run.
// Both run on the offscreen platform; the first paint is the first flush of the window's
// backing store, which Qt reports on its "qt.widgets.painting" log category.
// A third window, the bare one with one line of text, shows what Qt's loading of the fonts costs:
// the bare window draws no text and so never loads them. Beside the wall time each start's CPU
// time up to that paint is given (all its threads), which a loaded machine disturbs far less.
//   bench_startup [runs [program]] (default: 15 of each, alternating; the corvane beside the bench)
//   bench_startup --bare          (the bare window itself)
//   bench_startup --bare-text     (the bare window with a line of text)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Start {
    double wallMs = -1; // from the start of the process to the first flush of the window
    double cpuMs = -1;  // the CPU time the process had used by then
};

// The first field of a thread's schedstat is its time on a CPU, in nanoseconds.
double CpuMs(qint64 pid)
{
    const QString tasks = QString("/proc/%1/task").arg(pid);
    double ns = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + task + "/schedstat");
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

Start TimeToFirstPaint(const QString& program, const QStringList& args, const QString& windowName)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "qt.widgets.painting.info=true");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    const QByteArray marker = "name=\"" + windowName.toUtf8() + "\")";
    QElapsedTimer timer;
    timer.start();
    child.start(program, args);
    QByteArray pending;
    Start start;
    while (start.wallMs < 0 && child.waitForReadyRead(10000)) {
        pending += child.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("qt.widgets.painting: Flushing QRegion") && line.endsWith(marker)) {
                start.wallMs = double(timer.nsecsElapsed()) / 1e6;
                start.cpuMs = CpuMs(child.processId());
                break;
            }
        }
    }
    child.kill();
    child.waitForFinished(5000);
    return start;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Bare(int argc, char** argv, bool withText)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName("BareWindow");
    if (withText)
        window.setCentralWidget(new QLabel("A bare window with one line of text"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}

struct Series {
    std::vector<double> wall, cpu;
    bool Add(const Start& s)
    {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        return s.wallMs >= 0;
    }
};

void Print(const char* what, const Series& s)
{
    std::printf("%-16s %7.1f ms to first paint (median of %zu; %.1f .. %.1f), CPU %.1f ms\n", what,
                Median(s.wall), s.wall.size(), *std::min_element(s.wall.begin(), s.wall.end()),
                *std::max_element(s.wall.begin(), s.wall.end()), Median(s.cpu));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return Bare(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--bare-text") == 0)
        return Bare(argc, argv, true);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = argc > 2 ? QString(argv[2]) : QCoreApplication::applicationDirPath() + "/../corvane";
    // One start of each first, so that all come from the page cache.
    TimeToFirstPaint(self, {"--bare"}, "BareWindow");
    TimeToFirstPaint(self, {"--bare-text"}, "BareWindow");
    TimeToFirstPaint(program, {}, "MainForm");
    Series bare, text, main;
    for (int i = 0; i < runs; ++i) {
        if (!bare.Add(TimeToFirstPaint(self, {"--bare"}, "BareWindow")) ||
            !text.Add(TimeToFirstPaint(self, {"--bare-text"}, "BareWindow")) ||
            !main.Add(TimeToFirstPaint(program, {}, "MainForm"))) {
            std::fprintf(stderr, "no first paint seen\n");
            return 1;
        }
    }
    Print("bare Qt window", bare);
    Print("  with text", text);
    Print("Corvane", main);
    std::printf("ratio            %7.2f x the bare window (%.2f x the one with text); CPU %.2f x (%.2f x)\n",
                Median(main.wall) / Median(bare.wall), Median(main.wall) / Median(text.wall),
                Median(main.cpu) / Median(bare.cpu), Median(main.cpu) / Median(text.cpu));
    return 0;
}
