// Link benchmark, run by hand: the tally read (in blocks) and the pour-time write of a
// 256-button POD against the emulator with both directions paced at the line's speed. Prints the
// elapsed time beside the line-time limit: the characters exchanged at 10 bits each over the
// baud rate, plus the waits the protocol itself prescribes (drains of 100 ms, 250 ms per record).
//   bench_link [baud ...]        (default: 2400 115200)
#include "link/NodeProtocol.h"
#include "platform/SerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// Counts the characters that cross the line in either direction.
class CountingLink : public CommLink {
public:
    explicit CountingLink(CommLink& inner) : inner_(inner) {}
    int64_t characters = 0;
    int64_t received = 0;
    int Write(const char* data, int size) override
    {
        const int n = inner_.Write(data, size);
        characters += n;
        return n;
    }
    int ReadByte(unsigned char& byte, int timeoutMs) override
    {
        const int r = inner_.ReadByte(byte, timeoutMs);
        characters += r == kByteRead;
        received += r == kByteRead;
        return r;
    }

private:
    CommLink& inner_;
};

// The emulator paces both directions, so the whole exchange is held against the line's limit.
void Report(const char* what, int baud, double elapsedS, const CountingLink& c, double waitsS)
{
    const double lineS = double(c.characters) * 10.0 / baud;
    const double limit = lineS + waitsS;
    std::printf("%-18s %6d baud: %7.2f s elapsed; limit %7.2f s (%lld chars both ways, %lld received, "
                "waits %.2f s): %.3f x the limit\n",
                what, baud, elapsedS, limit, static_cast<long long>(c.characters),
                static_cast<long long>(c.received), waitsS, elapsedS / limit);
}

bool RunAt(int baud)
{
    QTemporaryDir dir;
    const QString link = dir.path() + "/ttyBENCH";
    const QString scenario = dir.path() + "/bench.txt";
    {
        FILE* f = std::fopen(scenario.toLocal8Bit().constData(), "w");
        std::fprintf(f, "node 1 pod outputs=256\n");
        for (int b = 1; b <= 256; ++b)
            std::fprintf(f, "tally 1 %d %d %d %d\n", b, b, b * 2, b * 3);
        std::fclose(f);
    }
    QProcess emulator;
    emulator.start(QCoreApplication::applicationDirPath() + "/../corvane-emulator",
                   {"--link", link, "--scenario", scenario, "--pace", "--baud", QString::number(baud)});
    if (!emulator.waitForStarted(5000))
        return false;
    for (int i = 0; i < 500 && !QFileInfo(link).exists(); ++i)
        QThread::msleep(10);
    SerialPort port;
    std::string error;
    if (!port.Open(link.toStdString(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    port.SetLine(baud, baud == 115200 ? 8 : 7, baud == 115200 ? 'N' : 'O', 1);
    CountingLink counting(port);
    RealClock clock;
    auto model = std::make_unique<SystemModel>();
    NodeProtocol proto(counting, clock, *model);
    model->liveSystems[0].nodeSlots[0].type = kNodePod;
    model->liveSystems[0].nodes[0].outputCount = 256;
    model->systems[0].nodes[0].outputCount = 256;
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 5; ++i)
            for (int s = 0; s < 3; ++s)
                model->systems[0].nodes[0].pourTimes[b][i][s] = b * 15 + i * 3 + s;

    QElapsedTimer t;
    t.start();
    int r = proto.ReadTalliesInBlocks(0);
    const double readS = t.elapsed() / 1000.0;
    if (r != 0 || model->liveSystems[0].nodes[0].tallies[255][2] != 768) {
        std::fprintf(stderr, "tally read failed: %d\n", r);
        return false;
    }
    // 13 blocks: 250 ms each and one drain before each command.
    Report("tallies in blocks", baud, readS, counting, 13 * (0.25 + 0.1));

    counting.characters = 0;
    counting.received = 0;
    TableRange all;
    all.recordCount = 256;
    t.restart();
    r = proto.WritePourTimes(0, all, false);
    const double writeS = t.elapsed() / 1000.0;
    if (r != 0) {
        std::fprintf(stderr, "pour-time write failed: %d\n", r);
        return false;
    }
    // 256 records: 250 ms each and a drain before the header and before the data line.
    Report("pour-time write", baud, writeS, counting, 256 * (0.25 + 2 * 0.1));
    port.Close();
    emulator.terminate();
    emulator.waitForFinished(3000);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> bauds;
    for (int i = 1; i < argc; ++i)
        bauds.push_back(std::atoi(argv[i]));
    if (bauds.empty())
        bauds = {2400, 115200};
    for (int baud : bauds)
        if (!RunAt(baud))
            return 1;
    return 0;
}
