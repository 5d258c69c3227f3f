// The line-fault matrix: the emulator's installation in memory on virtual time, the link worker
// driven pass by pass, and for every way the line can misbehave a reading and an Online read that
// end with their status and message, store nothing wrong and never hang.
#include "link/CommErrors.h"
#include "link/CommRequest.h"
#include "reports/TakeReading.h"
#include "store/CustomerTables.h"
#include "tests/link/EmulatorInMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Tallies of four digits that are not 0, so that a digit lost or garbled shows.
constexpr const char* kScenario = "node 1 pop outputs=2\nnode 2 pod outputs=3\n"
                                  "tally 2 1 1234 5678 9012\ntally 2 2 2345 6789 1357\ntally 2 3 8642 9753 1470\n";
constexpr int32_t kTruth[3][3] = {{1234, 5678, 9012}, {2345, 6789, 1357}, {8642, 9753, 1470}};
// An hour of virtual time: far beyond every wait of the protocol, so reaching it means a hang.
constexpr int64_t kHangMs = 3600 * 1000;

using LineFaults = EmulatorInMemory::LineFaults;

LineFaults Faults(void (*set)(LineFaults&))
{
    LineFaults f;
    set(f);
    return f;
}

// Faults that begin with the first tally read, once the status has been read whole.
using TallyFaults = void (*)(emu::Faults&);

// The first two replies to the tally read come later than the silence limit (the idle
// worker's pings between them on time).
void TwoLateReplies(emu::Faults& f)
{
    f.delayMs = 1500;
    f.delayReplies = 2;
    f.delayOnly = "R11,";
}
// Every 20th character garbled: of the 13-character tally replies, a garbled one is followed
// by a clean one within two more attempts.
void GarbleEvery20(emu::Faults& f) { f.garbleEvery = 20; }

// The reading's side of the main window, over the emulated line.
class LineHost : public ReadingHost {
public:
    LineHost(EmulatorInMemory& line, TallyFaults atTallies) : line_(line), atTallies_(atTallies) {}
    TDateTime Now() override { return 46000.25; }
    int OpenCommLink(int32_t, int32_t) override { return line_.Open() ? 0 : 1; }
    void CloseCommLink() override { line_.Close(); }
    void LinkReady() override {}
    int RunCommOperation(int32_t s, int32_t node, int32_t first, int32_t count, uint32_t ops) override
    {
        if ((ops & commOpReadTallies) && atTallies_) {
            line_.RunUntilIdle();
            atTallies_(line_.installation.faults);
            atTallies_ = nullptr;
        }
        return line_.Run(s, node, first, count, ops);
    }
    void ShowBox(const QString&, const QString&, bool) override {}
    void ReportStep(ReadingOutcome&) override {}
    void ReadingTaken() override {}

private:
    EmulatorInMemory& line_;
    TallyFaults atTallies_;
};

class LineFaultMatrix : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SystemModel> model;
    std::unique_ptr<CustomerTables> tables;
    std::unique_ptr<EmulatorInMemory> line;

    void Start(const LineFaults& faults)
    {
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        model = std::make_unique<SystemModel>();
        model->activeSystems = model->systems;
        model->numberOfCCPs = 1;
        tables = std::make_unique<CustomerTables>(*model);
        tables->SetDataDir(QFile::encodeName(dir.path()).toStdString());
        tables->RegisterTables();
        SystemRecord& a = model->systems[0];
        a.comPort = 1;
        a.baudRate = 115200;
        a.nodeSlots[0].type = kNodePop;
        a.nodes[0].outputCount = 2;
        a.nodeSlots[1].type = kNodePod;
        a.nodes[1].connectedPop = 1;
        a.nodes[1].outputCount = 3;
        std::vector<ButtonRecord> buttons(3);
        for (int b = 0; b < 3; ++b) {
            buttons[size_t(b)].number = b + 1;
            buttons[size_t(b)].pump = b % 2 + 1;
            buttons[size_t(b)].pourStyle = 1;
        }
        ASSERT_EQ(tables->SaveButtons(0, 1, buttons.data(), 3), 0);
        ReadingSetupRecord setup;
        setup.systems[0] = 1;
        setup.pods[0][1] = 1;
        setup.resetTallies = 1;
        ASSERT_TRUE(SaveReadingSetupFile(*tables, dir.filePath("Nightly.red"), setup));
        line = std::make_unique<EmulatorInMemory>(*model, kScenario, faults);
    }

    std::vector<uint8_t> Tallies()
    {
        const emu::Node* pod = line->installation.FindNode(0, 1);
        const auto at = pod->memory.begin() + emu::TallyBase(pod->model);
        return std::vector<uint8_t>(at, at + 3 * tallyRecordSize);
    }
    QString Stem() const { return dir.filePath("Nightly" + ReadingTimeSuffix(46000.25)); }
    QStringList LogLines() const
    {
        QFile f(Stem() + ".log");
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
        lines.removeLast();
        return lines;
    }
    qint64 ReadingFileSize() const { return QFileInfo(Stem() + ".cvd").size(); }
    // The button records of the reading file, after its header.
    std::vector<ReadingButtonRecord> StoredButtons() const
    {
        QFile f(Stem() + ".cvd");
        std::vector<ReadingButtonRecord> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QByteArray bytes = f.readAll();
        for (qsizetype at = qsizetype(ReadingFileHeaderRecord::kSize);
             at + qsizetype(ReadingButtonRecord::kSize) <= bytes.size(); at += qsizetype(ReadingButtonRecord::kSize))
            out.push_back(ReadingButtonRecord::Decode(reinterpret_cast<const uint8_t*>(bytes.constData() + at)));
        return out;
    }
};

struct ReadingCase {
    const char* what;
    LineFaults faults;
    int32_t status;
    const char* logLine;
    bool podRead;       // the POD's records are in the reading file
    bool talliesReset;  // the controller's tallies were cleared afterwards
    TallyFaults atTallies = nullptr;
};

const char* const kRead = "System A Node #2... Tallies read succesfully.";
const char* const kUnreachable = "System A was not responding/does not appear to exist on the live system!  Skipped!";
const char* const kTalliesFailed =
    "System A Node #2... node was checked, but communications while reading tallies failed!  Skipped!";
const char* const kNotReset = "System A Node #2 Failed while attempting to reset tallies!  Tallies not cleared!";

} // namespace

TEST_F(LineFaultMatrix, ReadingsEndWithTheirStatusAndLogLineAndStoreNothingWrong)
{
    const ReadingCase cases[] = {
        {"a sound line", {}, readingComplete, kRead, true, true},
        {"silence", Faults([](LineFaults& f) { f.emulator.silent = true; }), readingSystemUnreachable, kUnreachable,
         false, false},
        {"refused headers", Faults([](LineFaults& f) { f.emulator.refuseHeaders = 100; }), readingComplete, kNotReset,
         true, false},
        {"refused data lines", Faults([](LineFaults& f) { f.emulator.refuseData = 100; }), readingComplete, kNotReset,
         true, false},
        {"replies one short", Faults([](LineFaults& f) { f.emulator.lengthSlip = -1; }), readingSystemUnreachable,
         kUnreachable, false, false},
        {"replies one long", Faults([](LineFaults& f) { f.emulator.lengthSlip = 1; }), readingSystemUnreachable,
         kUnreachable, false, false},
        // A garbled node table shows the POD as absent.
        {"garbled bytes", Faults([](LineFaults& f) { f.emulator.garbleEvery = 5; }), readingPodOffline,
         "System A Node #2... Node offline.  Tallies NOT READ.", false, false},
        // Garbled tallies are asked again until they come whole.
        {"garbled tallies", {}, readingComplete, kRead, true, true, GarbleEvery20},
        // Every answer later than the silence limit: each is drained, none is taken for the
        // next command's, and the controller counts as not answering.
        {"replies later than the silence limit", Faults([](LineFaults& f) { f.replyDelayMs = 1500; }),
         readingSystemUnreachable, kUnreachable, false, false},
        {"two tally replies later than the silence limit", {}, readingComplete, kRead, true, true, TwoLateReplies},
        {"a line that never goes quiet", Faults([](LineFaults& f) { f.neverQuiet = true; }), readingSystemUnreachable,
         kUnreachable, false, false},
        {"a line cut during the tallies", Faults([](LineFaults& f) { f.emulator.cutAfter = 9; }), readingPodFailed,
         kTalliesFailed, false, false},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.faults);
        const std::vector<uint8_t> before = Tallies();
        LineHost host(*line, c.atTallies);
        ReadingWorkState state;
        EXPECT_EQ(TakeReadingRun(*model, *tables, dir.path(), host, state, "Nightly", true), c.status);
        EXPECT_LT(line->clock.NowMs(), kHangMs);
        const QStringList log = LogLines();
        EXPECT_TRUE(log.contains(c.logLine)) << log.join("\n").toStdString();
        ReadingFileHeaderRecord header;
        EXPECT_EQ(ReadReadingFileHeader(Stem() + ".cvd", header, false, dir.path()), 0);
        EXPECT_EQ(header.status, c.status);
        // Only a POD read whole gives records, each with the controller's own tallies; tallies
        // are cleared only after they are stored.
        const qint64 records = c.podRead ? 3 : 0;
        EXPECT_EQ(ReadingFileSize(), qint64(ReadingFileHeaderRecord::kSize + records * ReadingButtonRecord::kSize));
        for (const ReadingButtonRecord& r : StoredButtons()) {
            ASSERT_GE(r.button, 1);
            ASSERT_LE(r.button, 3);
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(r.pours[p], kTruth[r.button - 1][p]) << "button " << r.button << ", size " << p + 1;
        }
        if (c.talliesReset)
            EXPECT_EQ(Tallies(), std::vector<uint8_t>(before.size(), 0));
        else
            EXPECT_EQ(Tallies(), before);
    }
}

TEST_F(LineFaultMatrix, OnlineReadsEndWithTheirErrorAndKeepTheLiveCopyWhole)
{
    struct OnlineCase {
        const char* what;
        LineFaults faults;
        CommErrorCode error; // commErrorNone: both reads succeed
        int32_t result;
        bool wholeTruth = false; // every tally read is the node's
        TallyFaults atTallies = nullptr;
    } cases[] = {
        {"a sound line", {}, commErrorNone, 0, true},
        {"silence", Faults([](LineFaults& f) { f.emulator.silent = true; }), commErrorReadSystemStatus,
         commResultNoReply},
        {"refused headers", Faults([](LineFaults& f) { f.emulator.refuseHeaders = 100; }), commErrorNone, 0, true},
        {"replies one short", Faults([](LineFaults& f) { f.emulator.lengthSlip = -1; }), commErrorReadSystemStatus,
         commResultShortReply},
        {"replies one long", Faults([](LineFaults& f) { f.emulator.lengthSlip = 1; }), commErrorReadSystemStatus,
         commResultLongReply},
        // The garbled node table only hides the POD; garbled tallies are asked again.
        {"garbled bytes", Faults([](LineFaults& f) { f.emulator.garbleEvery = 5; }), commErrorNone, 0},
        {"garbled tallies", {}, commErrorNone, 0, true, GarbleEvery20},
        {"replies later than the silence limit", Faults([](LineFaults& f) { f.replyDelayMs = 1500; }),
         commErrorReadSystemStatus, commResultNoReply},
        {"two tally replies later than the silence limit", {}, commErrorNone, 0, true, TwoLateReplies},
        {"a line that never goes quiet", Faults([](LineFaults& f) { f.neverQuiet = true; }),
         commErrorReadSystemStatus, commResultNoReply},
        {"a line cut during the tallies", Faults([](LineFaults& f) { f.emulator.cutAfter = 9; }),
         commErrorReadTallies, commResultNoReply},
    };
    for (const OnlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.faults);
        // The live copy holds what the last good read found.
        for (int b = 0; b < 3; ++b)
            for (int p = 0; p < 3; ++p)
                model->liveSystems[0].nodes[1].tallies[b][p] = -5;
        ASSERT_TRUE(line->Open());
        int32_t result = line->Run(0, -1, 0, 0, commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus);
        if (c.atTallies) {
            line->RunUntilIdle();
            c.atTallies(line->installation.faults);
        }
        if (result == 0)
            result = line->Run(0, 1, 0, 3, commOpReadTallies);
        EXPECT_LT(line->clock.NowMs(), kHangMs);
        ASSERT_TRUE(line->thread);
        if (c.error == commErrorNone) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(line->panels[0], "ONLINE");
        } else {
            EXPECT_NE(result, 0);
            EXPECT_EQ(line->thread->errorCode.load(), c.error);
            const int node = c.error == commErrorReadTallies ? 1 : -1;
            EXPECT_EQ(line->panels[1], CommErrorMessage(c.error, node, c.result)) << line->panels[1].toStdString();
        }
        // What was read is the node's own; nothing else changes.
        for (int b = 0; b < 3; ++b)
            for (int p = 0; p < 3; ++p) {
                const int32_t t = model->liveSystems[0].nodes[1].tallies[b][p];
                EXPECT_TRUE(t == kTruth[b][p] || (!c.wholeTruth && t == -5)) << b << "," << p << ": " << t;
            }
    }
}

TEST_F(LineFaultMatrix, ALateAcknowledgementIsNotTakenForTheNextLine)
{
    Start({});
    ValveConnectRecord& item = model->systems[0].nodes[1].valveConnects[0][0];
    item = {4, 0, 2};
    ASSERT_TRUE(line->Open());
    ASSERT_EQ(line->Run(0, -1, 0, 0, commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus), 0);
    line->RunUntilIdle();
    // The header's first two acknowledgements come late, and the first data line is refused:
    // a late "!" taken for the data line's would report a write the POD refused.
    emu::Faults& f = line->installation.faults;
    f.delayMs = 1500;
    f.delayReplies = 2;
    f.delayOnly = "R27,";
    f.refuseData = 1;
    EXPECT_EQ(line->Run(0, 1, 0, 1, commOpWriteValveConnects), 0);
    EXPECT_LT(line->clock.NowMs(), kHangMs);
    EXPECT_EQ(f.refuseData, 0) << "the refusal was met";
    const emu::Node* pod = line->installation.FindNode(0, 1);
    const size_t at = size_t(emu::ValveBase(pod->model));
    EXPECT_EQ(std::vector<uint8_t>(pod->memory.begin() + at, pod->memory.begin() + at + 3),
              (std::vector<uint8_t>{4, 0, 2}));
    EXPECT_EQ(model->liveSystems[0].nodes[1].valveConnects[0][0].airValve, 4);
}
