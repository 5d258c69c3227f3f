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

constexpr const char* kScenario = "node 1 pop outputs=2\nnode 2 pod outputs=3\n"
                                  "tally 2 1 5 6 7\ntally 2 2 1 2 3\ntally 2 3 9 0 4\n";
// An hour of virtual time: far beyond every wait of the protocol, so reaching it means a hang.
constexpr int64_t kHangMs = 3600 * 1000;

using LineFaults = EmulatorInMemory::LineFaults;

LineFaults Faults(void (*set)(LineFaults&))
{
    LineFaults f;
    set(f);
    return f;
}

// The reading's side of the main window, over the emulated line.
class LineHost : public ReadingHost {
public:
    explicit LineHost(EmulatorInMemory& line) : line_(line) {}
    TDateTime Now() override { return 46000.25; }
    int OpenCommLink(int32_t, int32_t) override { return line_.Open() ? 0 : 1; }
    void CloseCommLink() override { line_.Close(); }
    void LinkReady() override {}
    int RunCommOperation(int32_t s, int32_t node, int32_t first, int32_t count, uint32_t ops) override
    {
        return line_.Run(s, node, first, count, ops);
    }
    void ShowBox(const QString&, const QString&, bool) override {}
    void ReportStep(ReadingOutcome&) override {}
    void ReadingTaken() override {}

private:
    EmulatorInMemory& line_;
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
        ASSERT_TRUE(SaveReadingSetupFile(dir.filePath("Nightly.red"), setup));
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
};

struct ReadingCase {
    const char* what;
    LineFaults faults;
    int32_t status;
    const char* logLine;
    bool podRead;       // the POD's records are in the reading file
    bool talliesReset;  // the controller's tallies were cleared afterwards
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
        // Answers later than the silence limit are taken for the next command's: the POD's
        // count comes from the POP's late answer. The reading says so and clears nothing.
        {"replies later than the silence limit", Faults([](LineFaults& f) { f.replyDelayMs = 1500; }),
         readingButtonMismatch,
         "System A Node #2... The number of buttons in the database (3) does not match the number of buttons read "
         "(2), this may cause problems with the data!",
         true, false},
        {"a line that never goes quiet", Faults([](LineFaults& f) { f.neverQuiet = true; }), readingSystemUnreachable,
         kUnreachable, false, false},
        {"a line cut during the tallies", Faults([](LineFaults& f) { f.emulator.cutAfter = 9; }), readingPodFailed,
         kTalliesFailed, false, false},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.faults);
        const std::vector<uint8_t> before = Tallies();
        LineHost host(*line);
        ReadingWorkState state;
        EXPECT_EQ(TakeReadingRun(*model, *tables, dir.path(), host, state, "Nightly", true), c.status);
        EXPECT_LT(line->clock.NowMs(), kHangMs);
        const QStringList log = LogLines();
        EXPECT_TRUE(log.contains(c.logLine)) << log.join("\n").toStdString();
        ReadingFileHeaderRecord header;
        EXPECT_EQ(ReadReadingFileHeader(Stem() + ".cvd", header, false, dir.path()), 0);
        EXPECT_EQ(header.status, c.status);
        // Only a POD read whole gives records; tallies are cleared only after they are stored.
        const qint64 records = !c.podRead ? 0 : c.status == readingButtonMismatch ? 2 : 3;
        EXPECT_EQ(ReadingFileSize(), qint64(ReadingFileHeaderRecord::kSize + records * ReadingButtonRecord::kSize));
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
    } cases[] = {
        {"a sound line", {}, commErrorNone, 0, true},
        {"silence", Faults([](LineFaults& f) { f.emulator.silent = true; }), commErrorReadSystemStatus,
         commResultNoReply},
        {"refused headers", Faults([](LineFaults& f) { f.emulator.refuseHeaders = 100; }), commErrorNone, 0},
        {"replies one short", Faults([](LineFaults& f) { f.emulator.lengthSlip = -1; }), commErrorReadSystemStatus,
         commResultShortReply},
        {"replies one long", Faults([](LineFaults& f) { f.emulator.lengthSlip = 1; }), commErrorReadSystemStatus,
         commResultLongReply},
        // Garbled tallies are asked again; the garbled node table only hides the POD.
        {"garbled bytes", Faults([](LineFaults& f) { f.emulator.garbleEvery = 5; }), commErrorNone, 0},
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
        const int32_t truth[3][3] = {{5, 6, 7}, {1, 2, 3}, {9, 0, 4}};
        for (int b = 0; b < 3; ++b)
            for (int p = 0; p < 3; ++p) {
                const int32_t t = model->liveSystems[0].nodes[1].tallies[b][p];
                EXPECT_TRUE(t == truth[b][p] || (!c.wholeTruth && t == -5)) << b << "," << p << ": " << t;
            }
    }
}
