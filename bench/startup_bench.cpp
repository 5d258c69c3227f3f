// Start-up benchmark, run by hand: the time from starting the program to the first paint of its
// main window, beside the same for a bare Qt Widgets window built with the same Qt, in one run.
// Both run on the offscreen platform; the first paint is the first flush of the window's
// backing store, which Qt reports on its "qt.widgets.painting" log category.
//   bench_startup [runs]          (default: 15 of each, alternating)
//   bench_startup --bare          (the bare window itself)
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Milliseconds from the start of the process to the first flush of the named window.
double TimeToFirstPaint(const QString& program, const QStringList& args, const QString& windowName)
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
    double ms = -1;
    while (ms < 0 && child.waitForReadyRead(10000)) {
        pending += child.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("qt.widgets.painting: Flushing QRegion") && line.endsWith(marker)) {
                ms = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    child.kill();
    child.waitForFinished(5000);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName("BareWindow");
    window.resize(1024, 768);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return Bare(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QCoreApplication::applicationDirPath() + "/../corvane";
    // One start of each first, so that both come from the page cache.
    TimeToFirstPaint(self, {"--bare"}, "BareWindow");
    TimeToFirstPaint(program, {}, "MainForm");
    std::vector<double> bare, main;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(TimeToFirstPaint(self, {"--bare"}, "BareWindow"));
        main.push_back(TimeToFirstPaint(program, {}, "MainForm"));
        if (bare.back() < 0 || main.back() < 0) {
            std::fprintf(stderr, "no first paint seen (bare %.1f, Corvane %.1f)\n", bare.back(), main.back());
            return 1;
        }
    }
    const double b = Median(bare), m = Median(main);
    std::printf("bare Qt window   %7.1f ms to first paint (median of %d; %.1f .. %.1f)\n", b, runs,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    std::printf("Corvane          %7.1f ms to first paint (median of %d; %.1f .. %.1f)\n", m, runs,
                *std::min_element(main.begin(), main.end()), *std::max_element(main.begin(), main.end()));
    std::printf("ratio            %7.2f x the bare window\n", m / b);
    return 0;
}
