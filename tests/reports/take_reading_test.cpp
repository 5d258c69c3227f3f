// The road of a reading without a window: a host stands in for the link and the boxes, the
// customer's tables are real files in a data directory of the test's own.
#include "reports/TakeReading.h"

#include "link/CommRequest.h"
#include "store/CustomerTables.h"
#include "store/TableLock.h"
#include "tests/reports/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

// The exact mask that Run treats as a status request. It is compared with ==, so any other
// combination of bits falls through to the tally branches or to the unexpected-request failure.
constexpr uint32_t kStatusOps = commOpSwitchSystem | commOpReadNodeStatus | commOpReadStatus;

// How one node looks on the live side: the type that a status request reports, the output count it
// reports, and two switches that make its tally read or tally clear return 2000 instead of 0.
struct FakeNode {
    char type = kNodePod;
    int outputs = 0;
    bool talliesFail = false;
    bool clearFails = false;
};

// Stands in for the link and for the window. Each request is recorded as a short string in `ops`
// and each box as (caption, text), so tests can assert on the exact order of requests. Link state
// is tracked only as a count of open links.
class FakeHost : public ReadingHost {
public:
    explicit FakeHost(SystemModel& m) : model(m) {}
    SystemModel& model;
    // Tests change this to move a run to another time. Stem and LogLines derive file names from it
    // through ReadingTimeSuffix, so a later time can name new files or the same ones.
    TDateTime now = 46000.25; // 05/06/2025 06:00
    // Ports that OpenCommLink refuses with 1. An afterOp hook can add one during a run, so a port
    // that opened for reading is refused for the reset pass.
    std::set<int> badPorts;
    std::map<int, QString> portCauses; // why a bad port would not open, as the link says it
    QString lastCause;
    // Systems whose status requests return 2000 before any live data is copied into the model. A
    // hook can erase an entry, so the system answers later in the same run.
    std::set<int> silentSystems;
    // Keyed by system and zero-based node index. Only the pairs present here exist on the live
    // side; a status request turns every other slot into an empty one with no outputs.
    std::map<std::pair<int, int>, FakeNode> live; // (system, node index)
    std::vector<std::pair<QString, QString>> boxes;
    std::vector<std::string> ops;
    // Counts successful opens; CloseCommLink sets it back to zero. Run expects exactly one, so a
    // request sent before opening or after closing fails the test.
    int openLinks = 0;
    int reportSteps = 0;
    std::function<void()> afterOp; // runs after every request, once its op is in `ops`
    // When false, SyncToDisk reports failure without calling the base, which lets a test check
    // that no tally is cleared after a failed sync.
    bool syncWorks = true;

    TDateTime Now() override { return now; }
    // The cause is cleared on every call, so a port that opens after a refused one reports no
    // stale reason. A refused port with nothing in portCauses gets an empty cause, because
    // operator[] inserts an empty QString.
    int OpenCommLink(int32_t port, int32_t) override
    {
        lastCause.clear();
        if (badPorts.count(port)) {
            lastCause = portCauses[port];
            return 1;
        }
        ++openLinks;
        return 0;
    }
    QString LinkOpenCause() override { return lastCause; }
    // Sets the count to zero rather than subtracting one, so after any number of opens a single
    // close counts as closed.
    void CloseCommLink() override { openLinks = 0; }
    void LinkReady() override {}
    // afterOp runs after Run has pushed its op, so a hook can look at ops.back() to switch
    // behaviour for the requests that follow, for example refusing the port once "tallies 0:2 1"
    // has been sent.
    int RunCommOperation(int32_t s, int32_t node, int32_t first, int32_t count, uint32_t op) override
    {
        const int result = Run(s, node, first, count, op);
        if (afterOp)
            afterOp();
        return result;
    }
    // "sync" is recorded before the outcome is decided, so it shows in `ops` even when it fails.
    // The && means the base sync is never called while syncWorks is false.
    bool SyncToDisk(int fd, const QString& folder) override
    {
        ops.push_back("sync");
        return syncWorks && ReadingHost::SyncToDisk(fd, folder);
    }
    // Node indices are zero-based, but the recorded strings use node + 1. So "tallies 0:2 10"
    // means system 0, node index 1, with a count of 10.
    int Run(int32_t s, int32_t node, int32_t, int32_t count, uint32_t op)
    {
        EXPECT_EQ(openLinks, 1) << "every request goes over an open link";
        if (op == kStatusOps) {
            ops.push_back("status " + std::to_string(s));
            if (silentSystems.count(s))
                return 2000;
            // Copies the fake's view of every slot into the model's live record for system s. This
            // is what the reading compares against the tables.
            SystemRecord& sys = model.liveSystems[s];
            for (int k = 0; k < kNodesPerSystem; ++k) {
                auto it = live.find({s, k});
                sys.nodeSlots[k].type = it == live.end() ? kNodeEmpty : it->second.type;
                sys.nodes[k].outputCount = it == live.end() ? 0 : it->second.outputs;
            }
            return 0;
        }
        // operator[] inserts a default FakeNode for a node not in `live`: a POD with no outputs
        // and no failures. After this, such a node is present on the live side.
        const FakeNode& n = live[{s, node}];
        if (op == commOpReadTallies) {
            ops.push_back("tallies " + std::to_string(s) + ":" + std::to_string(node + 1) + " " + std::to_string(count));
            if (n.talliesFail)
                return 2000;
            // Every tally cell of every output, not only the `count` requested, gets (node index +
            // 1) * 1000 + (button index + 1) * 10 + pour index, so a record shows where it came
            // from. For example, node index 1, button index 0, pour index 2 gives 2000 + 10 + 2 =
            // 2012, and node index 2, button index 1, pour 0 gives 3020.
            for (int b = 0; b < kMaxOutputs; ++b)
                for (int p = 0; p < 3; ++p)
                    model.liveSystems[s].nodes[node].tallies[b][p] = (node + 1) * 1000 + (b + 1) * 10 + p;
            return 0;
        }
        if (op == commOpClearTallies) {
            ops.push_back("clear " + std::to_string(s) + ":" + std::to_string(node + 1) + " " + std::to_string(count));
            return n.clearFails ? 2000 : 0;
        }
        // Any op mask other than status, tally read or tally clear fails the test and returns -1.
        ADD_FAILURE() << "unexpected request " << op;
        return -1;
    }
    // The bool argument is ignored; only the caption and the text are kept, in the order shown.
    void ShowBox(const QString& text, const QString& caption, bool) override { boxes.push_back({caption, text}); }
    void ReportStep(ReadingOutcome&) override { ++reportSteps; }
    void ReadingTaken() override {}
};

// A button that pours through pump `pump`. Pour style 1 is the one saved in SetUp; 0 is used for a
// button that pours nothing. The price style is always 1.
ButtonRecord Brand(int number, int pump, int pourStyle = 1, int nullPump = 0)
{
    ButtonRecord b;
    b.number = number;
    b.pump = pump;
    b.pourStyle = pourStyle;
    b.nullPump = nullPump;
    b.priceStyle = 1;
    return b;
}

// Cocktail buttons are marked by pour style -1 and name a recipe id. A recipe id with no saved
// recipe is what the reading logs as an invalid cocktail.
ButtonRecord Cocktail(int number, int recipe)
{
    ButtonRecord b;
    b.number = number;
    b.pourStyle = -1;
    b.recipe = recipe;
    return b;
}

// Each test gets its own temporary data directory. The model, tables and host are held by
// unique_ptr so StartAfresh can replace them. Members are built in declaration order, so `model`
// exists before `tables` and `host` bind references to it.
class TakeReadingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CustomerTables> tables = std::make_unique<CustomerTables>(*model);
    std::unique_ptr<FakeHost> host = std::make_unique<FakeHost>(*model);
    // Kept across Take calls and not replaced by StartAfresh. Tests read its flags (resetFailed,
    // logFailed, notOnDisk, logPath) after each run.
    ReadingWorkState state;

    // One system at COM3; brands Rum (1) and Gin (2); pumps 1 and 2 pour those brands and pump 3
    // none, each with a 1000 bottle costing 20 (20 / 1000 = 0.02 per unit); group "Well"; pour
    // style 1 of 30, 45 and 60. The lists are loaded back so lookups by id see them.
    void SetUp() override
    {
        tables->SetDataDir(dir.path().toStdString());
        tables->RegisterTables();
        model->numberOfCCPs = 1;
        PlaceSystem(0, 3); // system A

        std::vector<BrandRecord> brands(2);
        brands[0].id = 1;
        SetRecordText(brands[0].name, "Rum");
        brands[1].id = 2;
        SetRecordText(brands[1].name, "Gin");
        ASSERT_EQ(tables->SaveBrandList(brands.data(), 2), 0);
        std::vector<PumpRecord> pumps(3);
        for (int i = 0; i < 3; ++i) {
            pumps[size_t(i)].number = i + 1;
            pumps[size_t(i)].brand = i < 2 ? i + 1 : 0;
            pumps[size_t(i)].bottleSize = 1000;
            pumps[size_t(i)].bottleCost = 20;
        }
        ASSERT_EQ(tables->SavePumps(0, 0, pumps.data(), 3), 0);
        ButtonGroupRecord group;
        group.id = 1;
        SetRecordText(group.name, "Well");
        ASSERT_EQ(tables->SaveButtonGroups(&group, 1), 0);
        PourStyleRecord style;
        style.id = 1;
        style.amounts[0] = 30;
        style.amounts[1] = 45;
        style.amounts[2] = 60;
        ASSERT_EQ(tables->SavePourStyles(&style, 1), 0);
        EXPECT_EQ(tables->LoadBrandList(), 0);
        EXPECT_EQ(tables->LoadButtonGroups(), 0);
        EXPECT_EQ(tables->LoadPourStyles(), 0);
    }

    // The POP in slot 1 with 3 pumps, PODs in slots 2 and 3, on COM `comPort`.
    void PlaceSystem(int s, int comPort)
    {
        // Only the table side is set here. The PODs are not put on the live side, so they read as
        // offline until SetButtons or a test adds them.
        SystemRecord& sys = model->systems[s];
        sys.comPort = comPort;
        sys.baudRate = 2400;
        sys.nodeSlots[0].type = kNodePop;
        sys.nodes[0].outputCount = 3;
        for (int k : {1, 2}) {
            sys.nodeSlots[k].type = kNodePod;
            sys.nodes[k].connectedPop = 1;
        }
        // The POP is always live, with its 3 pump outputs, so the status request finds it.
        host->live[{s, 0}] = {kNodePop, 3};
    }

    // `k` is the zero-based node index, so 1 is POD 2. The table's output count follows the number
    // of buttons. liveOutputs makes the live POD report another count, for example 40 live against
    // 48 in the table.
    void SetButtons(int k, std::vector<ButtonRecord> buttons, int liveOutputs = -1)
    {
        model->systems[0].nodes[k].outputCount = int(buttons.size());
        ASSERT_EQ(tables->SaveButtons(0, k, buttons.data(), int(buttons.size())), 0);
        host->live[{0, k}] = {kNodePod, liveOutputs < 0 ? int(buttons.size()) : liveOutputs};
    }

    // The setup is saved as <name>.red in the data directory, where Take looks it up by the same
    // name.
    void WriteSetup(const ReadingSetupRecord& setup, const QString& name = "Nightly")
    {
        QFile f(dir.filePath(name + ".red"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteReadingSetupRecord(f, setup));
    }

    // POD numbers are one-based here and stored at n - 1. Only system A is included, and the price
    // shift is always 1.
    static ReadingSetupRecord SetupOf(std::initializer_list<int> pods, bool reset = false)
    {
        ReadingSetupRecord r;
        r.systems[0] = 1;
        for (int n : pods)
            r.pods[0][n - 1] = 1;
        r.resetTallies = reset;
        r.priceShiftId = 1;
        return r;
    }

    // An empty data directory and a new model, tables and host, for the next case of a table.
    void StartAfresh()
    {
        // QDir::Files lists no folders, so a folder left in the data directory survives this loop.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        // The model must be replaced first, because the new tables and host take references to it.
        // SetUp then fills the fresh data directory again.
        model = std::make_unique<SystemModel>();
        tables = std::make_unique<CustomerTables>(*model);
        host = std::make_unique<FakeHost>(*model);
        SetUp();
    }

    // Silent, the default, is the unattended run: the tests expect no boxes from it, apart from
    // what a box-showing run shows.
    int Take(bool silent = true, const QString& name = "Nightly")
    {
        return TakeReadingRun(*model, *tables, dir.path(), *host, state, name, silent);
    }

    // The data-file path with no extension; the reading's .cvd and .log share it. Two times in the
    // same minute give the same stem.
    QString Stem(const QString& name = "Nightly") const { return dir.filePath(name + ReadingTimeSuffix(host->now)); }

    // Every line ends in CRLF, so split leaves an empty last item, which removeLast drops. The
    // check above makes an unterminated last line fail the test.
    QStringList LogLines(const QString& name = "Nightly") const
    {
        QFile f(Stem(name) + ".log");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(text.endsWith("\r\n"));
        QStringList lines = text.split("\r\n");
        lines.removeLast();
        return lines;
    }

    // The header and the records of the reading file.
    bool ReadReading(ReadingFileHeaderRecord& header, std::vector<ReadingButtonRecord>& records) const
    {
        QFile f(Stem() + ".cvd");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = f.readAll();
        if (bytes.size() < qsizetype(ReadingFileHeaderRecord::kSize))
            return false;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        header.DecodeOwn(p);
        header.setup = ReadingSetupRecord::Decode(p + ReadingFileHeaderRecord::kOwnSize, false);
        const size_t rest = size_t(bytes.size()) - ReadingFileHeaderRecord::kSize;
        EXPECT_EQ(rest % ReadingButtonRecord::kSize, 0u);
        for (size_t i = 0; i + ReadingButtonRecord::kSize <= rest; i += ReadingButtonRecord::kSize)
            records.push_back(ReadingButtonRecord::Decode(p + ReadingFileHeaderRecord::kSize + i));
        return true;
    }
};

// Button 3 pours nothing, button 9's recipe does not exist, and button 10's pump 9 does not exist,
// so POD 2 gives 7 records and POD 3 gives 3. Ingredients point at one-based record positions in
// the whole file, which is why POD 3's records follow POD 2's.
TEST_F(TakeReadingTest, ReadsBothPodsWritesTheirRecordsAndResetsWhatWasRead)
{
    // POD 2: buttons 1, 2, 4..7 pour brands, 3 pours nothing, 8 is a cocktail of 1 and 7,
    // 9 a cocktail whose recipe is gone, 10 a brand button with no pump.
    std::vector<ButtonRecord> pod2;
    for (int b = 1; b <= 7; ++b)
        pod2.push_back(b == 3 ? Brand(3, 1, 0) : Brand(b, b % 2 + 1));
    pod2[0].buttonGroup = 1;
    pod2.push_back(Cocktail(8, 1));
    pod2.push_back(Cocktail(9, 5));
    pod2.push_back(Brand(10, 9));
    SetButtons(1, pod2);
    RecipeRecord recipe;
    recipe.id = 1;
    SetRecordText(recipe.name, "Mojito");
    // Button 1 is record 1 and button 7 is record 6, after buttons 1, 2, 4, 5 and 6. Button 3 has
    // no record, so its ingredient position stays 0.
    recipe.ingredientButtons[0] = 1;
    recipe.ingredientButtons[1] = 7;
    recipe.ingredientButtons[2] = 3;  // pours nothing: no record to point at
    recipe.amounts[1][0] = 15;
    ASSERT_EQ(tables->SaveRecipes(0, 1, &recipe, 1), 0);
    // POD 3: two brands and a cocktail of both, whose records follow POD 2's in the file.
    SetButtons(2, {Brand(1, 2), Brand(2, 1), Cocktail(3, 1)});
    RecipeRecord collins;
    collins.id = 1;
    SetRecordText(collins.name, "Collins");
    collins.ingredientButtons[0] = 2;
    collins.ingredientButtons[1] = 1;
    ASSERT_EQ(tables->SaveRecipes(0, 2, &collins, 1), 0);
    WriteSetup(SetupOf({2, 3}, true));

    // A silent run with reset selected: the expected result is a complete reading that also clears
    // both PODs.
    EXPECT_EQ(Take(), readingComplete);

    ReadingFileHeaderRecord header;
    std::vector<ReadingButtonRecord> records;
    ASSERT_TRUE(ReadReading(header, records));
    EXPECT_EQ(header.status, readingComplete);
    EXPECT_EQ(header.readingTime, host->now);
    EXPECT_EQ(header.SetupName(), "Nightly");
    EXPECT_EQ(header.setup.resetTallies, 1);
    ASSERT_EQ(records.size(), 10u); // 6 brands and a cocktail on POD 2, 2 brands and a cocktail on POD 3
    const ReadingButtonRecord& first = records[0];
    EXPECT_EQ(first.ItemName(), "Gin");
    EXPECT_EQ(first.ButtonGroupName(), "Well");
    EXPECT_EQ(records[1].ButtonGroupName(), "None");
    EXPECT_EQ(first.system, 1);
    EXPECT_EQ(first.pod, 2);
    EXPECT_EQ(first.button, 1);
    EXPECT_EQ(first.pours[2], 2012);
    EXPECT_FLOAT_EQ(first.amounts[0][1], 45);
    EXPECT_FLOAT_EQ(first.costPerUnit, 0.02f);
    EXPECT_FLOAT_EQ(first.bottleSize, 1000);
    EXPECT_EQ(first.isCocktail, 0);
    const ReadingButtonRecord& cocktail = records[6];
    EXPECT_EQ(cocktail.button, 8);
    EXPECT_EQ(cocktail.isCocktail, 1);
    EXPECT_EQ(cocktail.ItemName(), "Mojito");
    EXPECT_EQ(cocktail.ingredientRecords[0], 1);
    EXPECT_EQ(cocktail.ingredientRecords[1], 6) << "buttons 1, 2, 4, 5 and 6 come before button 7";
    EXPECT_EQ(cocktail.ingredientRecords[2], 0);
    EXPECT_FLOAT_EQ(cocktail.amounts[1][0], 15);
    EXPECT_EQ(cocktail.costPerUnit, 0);
    EXPECT_EQ(records[7].pod, 3);
    EXPECT_EQ(records[8].pours[0], 3020);
    EXPECT_EQ(records[9].ItemName(), "Collins");
    EXPECT_EQ(records[9].ingredientRecords[0], 9) << "POD 3's button 2, after POD 2's seven records";
    EXPECT_EQ(records[9].ingredientRecords[1], 8);

    // The reading is on the disk before the first tally is cleared.
    EXPECT_EQ(host->ops, (std::vector<std::string>{"status 0", "tallies 0:2 10", "tallies 0:3 3", "sync", "status 0",
                                                   "clear 0:2 10", "clear 0:3 3"}));
    // Only button 9 gets a line of its own; the brand button on a missing pump and the button that
    // pours nothing drop out without one.
    const QStringList expected = {
        "Data directory: " + dir.path(),
        "Reading Configuration: Nightly",
        "Start reading tallies...",
        "System A Node #2... Tallies read succesfully.",
        "  Button #9 Invalid cocktail.  Skipped!",
        "System A Node #3... Tallies read succesfully.",
        "Reading of tallies finished.",
    };
    EXPECT_EQ(LogLines(), expected);
    // On a complete run the link is closed, the host is told of one step, and the model is stamped
    // with the reading's time.
    EXPECT_EQ(host->openLinks, 0) << "the link is closed at the end";
    EXPECT_EQ(host->reportSteps, 1);
    EXPECT_EQ(model->lastReadingTaken, host->now);
    EXPECT_FALSE(state.resetFailed);
    EXPECT_FALSE(state.logFailed);
}

// Each case: what goes wrong on system A's POD 2, the status and the log line it gives.
struct FailureCase {
    const char* name;
    // Changes the freshly built host before the run, for example by removing POD 2 from the live
    // side or refusing COM3.
    std::function<void(FakeHost&)> arrange;
    int32_t status;
    QString line;
};

// Each case starts from an empty directory, with 48 brand buttons on POD 2 and one on POD 3. The
// records follow the smaller of the table and live counts: 40 of 48 gives 40 + 1 = 41, while 60
// live against 48 gives 48 + 1 = 49 and no error.
TEST_F(TakeReadingTest, EachFailureSetsItsStatusAndWritesItsLine)
{
    const std::vector<FailureCase> cases = {
        {"POD absent on the live system", [](FakeHost& h) { h.live.erase({0, 1}); }, readingPodOffline,
         "System A Node #2... Node offline.  Tallies NOT READ."},
        {"tally read fails", [](FakeHost& h) { h.live[{0, 1}].talliesFail = true; }, readingPodFailed,
         "System A Node #2... node was checked, but communications while reading tallies failed!  Skipped!"},
        {"status read fails", [](FakeHost& h) { h.silentSystems.insert(0); }, readingSystemUnreachable,
         "System A was not responding/does not appear to exist on the live system!  Skipped!"},
        {"port cannot be opened", [](FakeHost& h) { h.badPorts.insert(3); }, readingSystemUnreachable,
         "System A could not open COM3!  Skipped!"},
        {"fewer buttons live than in the table", [](FakeHost& h) { h.live[{0, 1}].outputs = 40; },
         readingButtonMismatch,
         "System A Node #2... The number of buttons in the database (48) does not match the number of buttons "
         "read (40), this may cause problems with the data!"},
        {"more buttons live than in the table", [](FakeHost& h) { h.live[{0, 1}].outputs = 60; },
         readingComplete, "System A Node #2... Tallies read succesfully."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        std::vector<ButtonRecord> buttons;
        for (int b = 1; b <= 48; ++b)
            buttons.push_back(Brand(b, 1));
        SetButtons(1, buttons);
        SetButtons(2, {Brand(1, 1)});
        WriteSetup(SetupOf({2, 3}));
        c.arrange(*host);
        // Clearing ops leaves only the requests of this run for a case to look at.
        host->ops.clear();
        EXPECT_EQ(Take(), c.status);
        EXPECT_TRUE(LogLines().contains(c.line)) << LogLines().join("\n").toStdString();
        ReadingFileHeaderRecord header;
        std::vector<ReadingButtonRecord> records;
        // A silent run keeps its reading file even when it failed, with the failure in the
        // header's status.
        ASSERT_TRUE(ReadReading(header, records)) << "a failed reading stays with its status when silent";
        EXPECT_EQ(header.status, c.status);
        if (c.status == readingButtonMismatch) {
            EXPECT_EQ(records.size(), 41u) << "40 read on POD 2, 1 on POD 3";
        }
        // c.name is a const char*, so it is wrapped in std::string to compare text rather than
        // pointers.
        if (c.name == std::string("more buttons live than in the table")) {
            EXPECT_EQ(records.size(), 49u);
        }
    }
}

// With allSystems set, every slot of every system is tried. Node 1 is the POP and node 15 is an
// empty slot, so neither is a POD. Node 3 is live with 4 outputs but has no buttons in the table.
// System B's refused port is logged, yet the run still ends complete.
TEST_F(TakeReadingTest, AllSystemsTriesEverySlotAndAnUnreachableSystemIsNoError)
{
    SetButtons(1, {Brand(1, 1)});
    host->live[{0, 2}] = {kNodePod, 4};
    // Two CCPs make systems A and B. B has only a port, which badPorts refuses.
    model->numberOfCCPs = 2;
    model->systems[1].comPort = 4;
    host->badPorts.insert(4);
    ReadingSetupRecord setup;
    setup.allSystems = 1;
    WriteSetup(setup);
    EXPECT_EQ(Take(), readingComplete);
    const QStringList lines = LogLines();
    EXPECT_TRUE(lines.contains("System A Node #1... node was checked, but it is not a POD on live system!  Skipped!"));
    EXPECT_TRUE(lines.contains("System A Node #15... node was checked, but it is not a POD on live system!  Skipped!"));
    EXPECT_TRUE(lines.contains("System A Node #3... node was checked, but there are no buttons on this POD.  Skipped!"));
    EXPECT_TRUE(lines.contains("System B could not open COM4!  Skipped!"));
}

// A port that will not open: the reason the link gives is in its log line and its boxes, and a
// reading that reached no system does not send the user to a setup that is whole.
TEST_F(TakeReadingTest, APortThatWillNotOpenSaysWhy)
{
    // The cause is passed through as the link gives it, appended to the log line and to the boxes.
    const QString cause = "This user may not use /dev/ttyS2, which belongs to the group dialout. Add your user to "
                          "the group dialout and log in again.";
    const QString nothingStored = "Could not communicate with system(s).\r\n\r\nNo tallies were collected and no "
                                  "reading was stored!\r\n\r\nSystem A could not open COM3!  " + cause;
    using Boxes = std::vector<std::pair<QString, QString>>;
    // With only system A, a refused port gives readingSystemUnreachable and a box for the port
    // before the final box. With all systems it gives readingNothingRead and only the final box,
    // which still names the port and the cause.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all systems" : "system A");
        StartAfresh();
        SetButtons(1, {Brand(1, 1)});
        ReadingSetupRecord setup = SetupOf({2});
        setup.allSystems = all;
        WriteSetup(setup);
        host->badPorts.insert(3);
        host->portCauses[3] = cause;
        // Not silent, so the boxes are shown and can be compared as a whole.
        EXPECT_EQ(Take(false), all ? readingNothingRead : readingSystemUnreachable);
        EXPECT_TRUE(LogLines().contains("System A could not open COM3!  Skipped!  " + cause)) << LogLines().join("\n").toStdString();
        Boxes expected;
        if (!all)
            expected.push_back({"Error opening com port",
                                "System A could not open COM3!\r\nThis system will be skipped.\r\n\r\n" + cause});
        expected.push_back({"No reading stored!", nothingStored});
        EXPECT_EQ(host->boxes, expected);
    }

    // The same port refused by the time of the reset pass.
    StartAfresh();
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}, true));
    host->portCauses[3] = cause;
    // The port is refused only after the tally read, so the reading completes and only the reset
    // pass fails to open it. That gives one box saying this system will not have tallies reset.
    host->afterOp = [&] {
        if (host->ops.back() == "tallies 0:2 1")
            host->badPorts.insert(3);
    };
    EXPECT_EQ(Take(false), readingComplete);
    EXPECT_TRUE(LogLines().contains("System A could not open COM3!  Tallies not reset!  " + cause));
    EXPECT_EQ(host->boxes, (Boxes{{"Error opening com port", "System A could not open COM3!\r\nThis system will not "
                                                             "have tallies reset.\r\n\r\n" + cause}}));

    // A link that failed without a reason keeps the texts as they were.
    StartAfresh();
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}));
    // No cause is mapped for port 3, so the texts end where the cause would start, with no
    // trailing separator.
    host->badPorts.insert(3);
    EXPECT_EQ(Take(false), readingSystemUnreachable);
    EXPECT_TRUE(LogLines().contains("System A could not open COM3!  Skipped!"));
    ASSERT_EQ(host->boxes.size(), 2u);
    EXPECT_EQ(host->boxes[0].second, "System A could not open COM3!\r\nThis system will be skipped.");
    EXPECT_TRUE(host->boxes[1].second.endsWith("no reading was stored!\r\n\r\nSystem A could not open COM3!"));
}

// A log that cannot be made or written does not stop the reading, whose file holds the tallies,
// but the run is not taken for a good one: it says so, in a box or on stderr.
TEST_F(TakeReadingTest, AReadingWhoseLogCannotBeWrittenIsStoredAndSaysSo)
{
    // Writes to /dev/full fail for lack of space, so a log linked to it opens but cannot be
    // written.
    ASSERT_TRUE(QFileInfo::exists("/dev/full"));
    struct Case {
        const char* what;
        bool silent;
        std::function<bool(const QString& log)> spoil;
    };
    // A folder at the log's path stops the log from being created; a link to /dev/full lets it be
    // created but makes every write fail.
    const Case cases[] = {
        {"the log is a folder", false, [](const QString& log) { return QDir().mkdir(log); }},
        {"the log's disk is full", false, [](const QString& log) { return QFile::link("/dev/full", log); }},
        {"the log's disk is full, unattended", true, [](const QString& log) { return QFile::link("/dev/full", log); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        SetButtons(1, {Brand(1, 1), Brand(2, 2)});
        WriteSetup(SetupOf({2}, true));
        // The case before may have left its folder or link, which are no plain files.
        QFile::remove(Stem() + ".log");
        QDir(Stem() + ".log").removeRecursively();
        // The stem is known before the run because `now` is fixed, so the log's path can be
        // spoiled before Take creates anything.
        ASSERT_TRUE(c.spoil(Stem() + ".log"));
        // The reading, its file and its reset still succeed; only logFailed and the box or stderr
        // report the log.
        EXPECT_EQ(Take(c.silent), readingComplete);
        EXPECT_TRUE(state.logFailed);
        ReadingFileHeaderRecord header;
        std::vector<ReadingButtonRecord> records;
        ASSERT_TRUE(ReadReading(header, records));
        EXPECT_EQ(header.status, readingComplete);
        EXPECT_EQ(records.size(), 2u);
        EXPECT_EQ(host->ops.back(), "clear 0:2 2") << "the reading itself is whole on the disk";
        if (c.silent) {
            EXPECT_TRUE(host->boxes.empty());
        } else {
            ASSERT_EQ(host->boxes.size(), 1u);
            EXPECT_EQ(host->boxes[0].first, "Error writing reading log!");
            EXPECT_TRUE(host->boxes[0].second.startsWith("The log of this reading could not be written:\r\n" + Stem() +
                                                         ".log\r\n"))
                << host->boxes[0].second.toStdString();
        }
    }
}

// A default setup includes no system. Not silent, the empty reading file is deleted, each system
// gets a skipped line, the one box sends the user to Setup, and no step is reported.
TEST_F(TakeReadingTest, NothingIncludedIsDeletedAndAsksForTheSetup)
{
    model->numberOfCCPs = 2;
    WriteSetup(ReadingSetupRecord{});
    EXPECT_EQ(Take(false), readingNothingRead);
    EXPECT_FALSE(QFile::exists(Stem() + ".cvd"));
    EXPECT_EQ(LogLines(), (QStringList{"Data directory: " + dir.path(), "Reading Configuration: Nightly",
                                       "Start reading tallies...", "System A... not included in reading -- skipped.",
                                       "System B... not included in reading -- skipped.", "Reading of tallies finished."}));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].first, "No reading stored!");
    EXPECT_TRUE(host->boxes[0].second.startsWith("You need to go to Setup"));
    EXPECT_EQ(host->reportSteps, 0);
}

// No setup file was written. Silent, the reading file is kept with readingSetupMissing; one day
// later (the time unit is days) and not silent, it is deleted and the communication box is shown.
TEST_F(TakeReadingTest, MissingSetupFileKeepsItsReadingOnlyWhenSilent)
{
    EXPECT_EQ(Take(true), readingSetupMissing);
    EXPECT_TRUE(QFile::exists(Stem() + ".cvd"));
    EXPECT_TRUE(LogLines().contains("ERROR: Unable to open reading configuration file!"));
    EXPECT_TRUE(host->boxes.empty());

    host->now += 1.0;
    EXPECT_EQ(Take(false), readingSetupMissing);
    EXPECT_FALSE(QFile::exists(Stem() + ".cvd"));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_TRUE(host->boxes[0].second.startsWith("Could not communicate with system(s)."));

    // One cut short reads as the empty setup, which includes nothing, and the log says why.
    WriteSetup(SetupOf({2}));
    // A setup file truncated to 1200 bytes is read as the empty setup, so the result is
    // readingNothingRead with an error line rather than readingSetupMissing.
    ASSERT_TRUE(QFile::resize(dir.filePath("Nightly.red"), 1200));
    host->now += 1.0;
    EXPECT_EQ(Take(true), readingNothingRead);
    EXPECT_TRUE(LogLines().contains(
        "ERROR: The reading configuration file could not be read whole; the reading includes nothing!"));
}

// A setup cut by one byte, as a copy that stopped early leaves it: each reading with it includes
// nothing, the file as it was found is kept beside it and left as it is, and an unattended run
// says so in its log, once in the run; an interactive one leaves it to the window's box.
TEST_F(TakeReadingTest, ASetupCutShortIsKeptBesideItAndToldOnce)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "unattended" : "interactive");
        StartAfresh();
        // A fixed clock gives the damaged copy a name the test can predict.
        tables->currentTime = [] { return 46000.25; };
        WriteSetup(SetupOf({2}));
        const QString red = dir.filePath("Nightly.red");
        // One byte short of a whole record is the smallest cut.
        ASSERT_TRUE(QFile::resize(red, qint64(ReadingSetupRecord::kSize) - 1));
        auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray cut = bytesOf(red);
        const QString copy = red + ".damaged-2025-12-09_0600";
        const QString told = "WARNING: The file " + red +
                             " is damaged and could not be read whole; it is left as it was found, and a copy of it "
                             "is kept as " + copy + ".";
        // Each reading is one minute later (1/1440 of a day), so each gets its own stem and log.
        // The warning is expected only in the first silent reading, because a second damaged copy
        // is not made.
        for (int reading = 0; reading < 2; ++reading) {
            host->now += 1.0 / 1440;
            EXPECT_EQ(Take(silent), readingNothingRead);
            const QStringList lines = LogLines();
            EXPECT_EQ(lines.count(told), silent && reading == 0 ? 1 : 0) << lines.join("\n").toStdString();
            EXPECT_TRUE(lines.contains(
                "ERROR: The reading configuration file could not be read whole; the reading includes nothing!"));
        }
        // Both the damaged file and its copy keep the cut bytes, and exactly one copy exists after
        // the two readings.
        EXPECT_EQ(bytesOf(red), cut);
        EXPECT_EQ(bytesOf(copy), cut);
        EXPECT_EQ(QDir(dir.path()).entryList({"*.damaged-*"}).size(), 1);
        // A silent run takes the repaired-file notice into its log; an interactive one leaves it
        // in the tables for the window to show.
        EXPECT_EQ(tables->TakeRepairedFiles().size(), silent ? 0u : 1u);
    }
}

TEST_F(TakeReadingTest, ASetupListedWithAnUpperCaseExtensionIsReadByItsName)
{
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}));
    // Only the extension's case differs from the name Take is given.
    ASSERT_TRUE(QFile::rename(dir.filePath("Nightly.red"), dir.filePath("Nightly.RED")));
    EXPECT_EQ(Take(), readingComplete);
    EXPECT_FALSE(LogLines().contains("ERROR: Unable to open reading configuration file!"));
}

// Twenty seconds later gives the same stem. The second run is refused before any request is sent,
// the first reading file keeps its bytes, and the refusal line is appended to the first run's log
// rather than replacing it.
TEST_F(TakeReadingTest, ASecondReadingInTheSameMinuteLeavesTheFirstWhole)
{
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}, true));
    ASSERT_EQ(Take(), readingComplete);
    QFile first(Stem() + ".cvd");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();
    const QStringList firstLog = LogLines();

    host->now += 20.0 / 86400; // 20 s later, the same minute
    host->ops.clear();
    EXPECT_EQ(Take(false), kReadingFileNotCreated);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), before);
    EXPECT_TRUE(host->ops.empty()) << "no tally read or reset before the refusal";
    const QStringList log = LogLines();
    EXPECT_EQ(log.mid(0, firstLog.size()), firstLog) << "the first log is kept; the second run appends";
    EXPECT_EQ(log.last(), "ERROR: Unable to create a file to save reading data!");
    ASSERT_EQ(host->boxes.size(), 1u);
    // The box caption carries the result code, as the file-error test checks with "Error #(%1)".
    EXPECT_EQ(host->boxes[0].first, "Error #(-1)");
}

// Failing to clear POD 2 does not stop the clear of POD 3. The status stays complete, but
// resetFailed and one box tell the caller.
TEST_F(TakeReadingTest, ResetFailuresLeaveTheReadingStored)
{
    SetButtons(1, {Brand(1, 1)});
    SetButtons(2, {Brand(1, 1)});
    host->live[{0, 1}].clearFails = true;
    WriteSetup(SetupOf({2, 3}, true));
    EXPECT_EQ(Take(false), readingComplete);
    EXPECT_TRUE(LogLines().contains("System A Node #2 Failed while attempting to reset tallies!  Tallies not cleared!"));
    EXPECT_EQ(host->ops.back(), "clear 0:3 1") << "the other POD is still cleared";
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].first, "Error resetting tallies!");
    EXPECT_TRUE(state.resetFailed) << "the status stays 0; the run tells its caller all the same";

    // A port that no longer opens for the reset pass clears nothing, and says so too.
    StartAfresh();
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}, true));
    // The port is refused after the tally read, so the reset pass cannot open the link and no
    // clear of POD 2 is sent, yet the reading stays complete.
    host->afterOp = [&] {
        if (host->ops.back() == "tallies 0:2 1")
            host->badPorts.insert(model->systems[0].comPort);
    };
    EXPECT_EQ(Take(true), readingComplete);
    EXPECT_EQ(std::count(host->ops.begin(), host->ops.end(), "clear 0:2 1"), 0);
    EXPECT_TRUE(state.resetFailed);
}

// Only the reset pass could reach B here, because the hook lets it answer after its first status
// request. Tests check that nothing after the sync asks B anything.
TEST_F(TakeReadingTest, TheResetPassLeavesASystemThatDidNotAnswerAlone)
{
    // System B's POD 2 has a brand, but B was silent while the tallies were read, and answers later.
    SetButtons(1, {Brand(1, 1)});
    model->numberOfCCPs = 2;
    PlaceSystem(1, 4);
    // System B's table gets one button on POD 2, which SetButtons would only give to system A.
    model->systems[1].nodes[1].outputCount = 1;
    const ButtonRecord button = Brand(1, 1);
    ASSERT_EQ(tables->SaveButtons(1, 1, &button, 1), 0);
    host->live[{1, 1}] = {kNodePod, 1};
    host->silentSystems.insert(1);
    host->afterOp = [&] {
        if (host->ops.back() == "status 1")
            host->silentSystems.erase(1);
    };
    ReadingSetupRecord setup = SetupOf({2}, true);
    setup.systems[1] = 1;
    setup.pods[1][1] = 1;
    WriteSetup(setup);

    EXPECT_EQ(Take(false), readingSystemUnreachable);
    EXPECT_TRUE(LogLines().contains(
        "System B was not responding/does not appear to exist on the live system!  Skipped!"));
    const auto sync = std::find(host->ops.begin(), host->ops.end(), "sync");
    ASSERT_NE(sync, host->ops.end());
    // After the sync, only system A is asked for status and cleared, because B's tallies were
    // never read.
    EXPECT_EQ(std::vector<std::string>(sync + 1, host->ops.end()), (std::vector<std::string>{"status 0", "clear 0:2 1"}))
        << "B's tallies were not read, so the reset asks nothing of B";
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_FALSE(state.resetFailed);
}

// When the sync fails, the requests stop at "sync": there is no second status and no clear.
// notOnDisk is set, and the reading file still holds its one record.
TEST_F(TakeReadingTest, AReadingThatCannotBeSyncedToDiskClearsNoTally)
{
    SetButtons(1, {Brand(1, 1)});
    WriteSetup(SetupOf({2}, true));
    host->syncWorks = false;
    EXPECT_EQ(Take(false), readingComplete);
    EXPECT_EQ(host->ops, (std::vector<std::string>{"status 0", "tallies 0:2 1", "sync"}));
    EXPECT_TRUE(state.notOnDisk);
    EXPECT_EQ(LogLines().last(), "ERROR: The reading could not be saved to disk. Tallies not cleared!");
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].first, "Error resetting tallies!");
    ReadingFileHeaderRecord header;
    std::vector<ReadingButtonRecord> records;
    ASSERT_TRUE(ReadReading(header, records));
    EXPECT_EQ(records.size(), 1u);
}

// Each case: the file write that fails (by a cap on the size of files written, set when the
// run comes to it), the result, the last log line and the box.
struct WriteFailureCase {
    const char* write;
    const char* capAfter; // the request after which the cap is set; nullptr: before the run
    // The largest file size allowed while the cap is in force; FileSizeCap applies it.
    rlim_t cap;
    int result;
    QString logLine;
    QString box;
    // Whether a clear of POD 2 is expected among the requests.
    bool cleared;
};

// Case one caps the file after the tally read, at the header plus 100 bytes, so writing the
// records fails before any clear. Case two caps it after the clear, so only the final header
// rewrite fails, with every record already written.
TEST_F(TakeReadingTest, AReadingThatCannotBeWrittenEndsWithItsFileError)
{
    const std::vector<WriteFailureCase> cases = {
        {"a record", "tallies 0:2 2", ReadingFileHeaderRecord::kSize + 100, kReadingRecordNotWritten,
         "ERROR: An error occurred while attempting to save reading data!",
         "Error #(-3) occured while attempting to save reading data for reading: Nightly!", false},
        // After the reset the tallies are gone from the POD; the records are all on the disk.
        {"the final header", "clear 0:2 2", 2000, kReadingFinalHeaderNotWritten,
         "An error occured while attempting to save header data!",
         "Error #(-20) occured while attempting to save header data for reading: Nightly!", true},
    };
    for (const WriteFailureCase& c : cases) {
        SCOPED_TRACE(c.write);
        StartAfresh();
        SetButtons(1, {Brand(1, 1), Brand(2, 2)});
        WriteSetup(SetupOf({2}, true));
        // Held in an optional so the cap can be set either before the run or from inside the hook,
        // and reset() can lift it before the test reads the files again.
        std::optional<FileSizeCap> cap;
        if (!c.capAfter)
            cap.emplace(c.cap);
        host->afterOp = [&] {
            if (c.capAfter && host->ops.back() == c.capAfter)
                cap.emplace(c.cap);
        };
        const int result = Take(false);
        // The cap is lifted here, before any file is read, so the checks are not affected by it.
        cap.reset();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(LogLines().last(), c.logLine);
        ASSERT_FALSE(host->boxes.empty());
        EXPECT_EQ(host->boxes.back().first, QString("Error #(%1)").arg(c.result));
        EXPECT_EQ(host->boxes.back().second, c.box);
        const bool cleared = std::find(host->ops.begin(), host->ops.end(), "clear 0:2 2") != host->ops.end();
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(host->openLinks, 0);
        // A run that ends in a file error leaves lastReadingTaken at 0.
        EXPECT_EQ(model->lastReadingTaken, 0) << "a file error stamps nothing";
        if (c.cleared) {
            ReadingFileHeaderRecord header;
            std::vector<ReadingButtonRecord> records;
            ASSERT_TRUE(ReadReading(header, records));
            EXPECT_EQ(records.size(), 2u);
        }
    }
}

// What the process says on stderr while one lives, read through a pipe, which no cap on the size
// of files stops (it holds up to 64 KiB).
class StderrPipe {
public:
    // stderr is flushed first, so output buffered earlier goes to the real stderr and not into the
    // pipe. If pipe() fails, saved_ stays -1, nothing is redirected, and Said returns nothing.
    StderrPipe()
    {
        std::fflush(stderr);
        if (::pipe(fds_) == 0) {
            saved_ = ::dup(2);
            ::dup2(fds_[1], 2);
        }
    }
    ~StderrPipe() { Restore(); }
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;
    // Restores fd 2 and closes the write end first, so the read loop reaches end of file once the
    // buffered data is taken. Until then nothing reads the pipe, so a run's output must fit in the
    // pipe's buffer.
    std::string Said()
    {
        Restore();
        std::string said;
        char buffer[4096];
        ssize_t n;
        while (fds_[0] >= 0 && (n = ::read(fds_[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, size_t(n));
        return said;
    }

private:
    // saved_ = -1 makes a second call do nothing, so Said and the destructor can both call it.
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        ::close(fds_[1]);
        saved_ = -1;
    }
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

// A disk too full for the header: no reading is kept, so no file is left for the readings list to
// show as a failed reading without a date, and the log is as it was before the run. What the log
// would have held is told: in the box, or on stderr unattended, as there is no log to read.
TEST_F(TakeReadingTest, AReadingWhoseHeaderCannotBeWrittenLeavesNoFile)
{
    const QString box = "Error #(-2) occured while attempting to save header data for reading: Nightly!\r\n\r\n"
                        "No tallies were read and no reading was kept.";
    // A cap of 0 lets nothing be written; 1000 lets the log's lines fit but not the header. The
    // last case puts an earlier log of the same stem in place before the run.
    const struct {
        const char* what;
        rlim_t cap; // 0: nothing at all can be written; else the log's lines fit and the header not
        bool silent;
        QByteArray earlierLog; // of a reading of the same minute
    } cases[] = {
        {"a full disk", 0, false, {}},
        {"a full disk, unattended", 0, true, {}},
        {"room for the log only, unattended", 1000, true, {}},
        {"after a reading of the same minute", 1000, false, "Data directory: earlier\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        SetButtons(1, {Brand(1, 1)});
        WriteSetup(SetupOf({2}, true));
        // The earlier log is written before `before` is listed, so it counts as a file that was
        // already there, and it must keep its bytes.
        if (!c.earlierLog.isEmpty()) {
            QFile earlier(Stem() + ".log");
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(c.earlierLog);
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        StderrPipe stderrPipe;
        int result = 0;
        {
            // The cap is scoped to the run, so it is lifted before Said and before the directory
            // is listed.
            FileSizeCap cap(c.cap);
            result = Take(c.silent);
        }
        const std::string said = stderrPipe.Said();
        EXPECT_EQ(result, kReadingHeaderNotWritten);
        // The list of files must match the one taken before the run, so neither a reading file nor
        // a new log is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "a file was left";
        if (!c.earlierLog.isEmpty()) {
            QFile earlier(Stem() + ".log");
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), c.earlierLog);
        }
        EXPECT_TRUE(state.logPath.isEmpty()) << "later lines of the run go to no log";
        // rfind with position 0 is a starts-with test: no request beginning with "tallies" may
        // have been sent.
        EXPECT_TRUE(std::none_of(host->ops.begin(), host->ops.end(), [](const std::string& op) { return op.rfind("tallies", 0) == 0; }));
        if (c.silent) {
            EXPECT_TRUE(host->boxes.empty());
            const QString text = QString::fromStdString(said);
            // Unattended, the lines the log would have held go to stderr, each with the program's
            // prefix, together with the sentence that no reading was kept.
            EXPECT_TRUE(text.contains("corvane: Reading Configuration: Nightly\n")) << said;
            EXPECT_TRUE(text.contains("corvane: ERROR: An error occurred while attempting to save header data!\n")) << said;
            EXPECT_TRUE(text.contains("No tallies were read and no reading was kept.")) << said;
        } else {
            ASSERT_EQ(host->boxes.size(), 1u);
            EXPECT_EQ(host->boxes[0].first, "Error #(-2)");
            EXPECT_EQ(host->boxes[0].second, box);
        }
    }
}

TEST_F(TakeReadingTest, ResetWithNothingReadSaysSo)
{
    // POD 2 was never live, so this erase only makes the point plain. POD 3 is put on the live
    // side by SetButtons and then removed, so both PODs read as offline.
    host->live.erase({0, 1});
    SetButtons(2, {Brand(1, 1)});
    host->live.erase({0, 2});
    WriteSetup(SetupOf({2, 3}, true));
    EXPECT_EQ(Take(), readingPodOffline);
    // Reset was selected, but nothing was read, so the last log line says no tallies were reset.
    EXPECT_EQ(LogLines().last(), "'Reset tallies' was selected, however due to errors, no tallies were reset!");
}

// And those that could not be read.
TEST_F(TakeReadingTest, AnUnattendedReadingLogsTheFilesThatWereRepaired)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "unattended" : "interactive");
        StartAfresh();
        tables->currentTime = [] { return 46000.25; };
        // systems.db cut inside system Z's record, repaired as the program started; POD 2's
        // second button numbered 5, repaired as the reading loads system A.
        ASSERT_EQ(tables->SaveSystems(), 0);
        const QString systems = dir.filePath("systems.db");
        // 25 whole records plus 100 bytes leaves a cut inside the next record, which LoadSystems
        // repairs at once.
        ASSERT_TRUE(QFile::resize(systems, 25 * SystemsDbRecord::kSize + 100));
        ASSERT_EQ(tables->LoadSystems(), 0);
        // POD 2's second button carries number 5 where 2 would follow. This is what the reading
        // repairs when it loads system A.
        SetButtons(1, {Brand(1, 1), Brand(5, 2)});
        WriteSetup(SetupOf({2}));
        // POD 2's cocktails held by another program while the reading loads them.
        const QString recipes = dir.filePath("0recipes_node2.db");
        // The temporary QFile creates an empty file and closes it at the end of the statement; the
        // held descriptor then stops the reading from loading it.
        QFile(recipes).open(QIODevice::WriteOnly);
        const int holder = OpenTableFd(QFile::encodeName(recipes).toStdString(), TableOpen::Hold);
        ASSERT_GE(holder, 0);
        EXPECT_EQ(Take(silent), readingComplete);
        ::close(holder);
        // The tables are loaded again after the log is closed; that load must not write into the
        // log.
        EXPECT_FALSE(state.logFailed) << "the reload after the log is closed writes nothing into it";

        const QString buttons = dir.filePath("0buttons_node2.db");
        const QString text = "WARNING: The file %1 was damaged and has been repaired. The file as it was found is "
                             "kept as %1.damaged-2025-12-09_0600.";
        const QStringList lines = LogLines();
        // Silent, both repaired files and the unreadable one are written to the log. Interactive,
        // all three stay in the tables' lists (2 and 1) for the window.
        EXPECT_EQ(lines.contains(text.arg(systems)), silent) << lines.join("\n").toStdString();
        EXPECT_EQ(lines.contains(text.arg(buttons)), silent);
        EXPECT_EQ(lines.contains("ERROR: The file " + recipes +
                                 " could not be read. Nothing will be saved over it until Corvane is started again."),
                  silent);
        // An interactive run leaves them to the window's boxes.
        EXPECT_EQ(tables->TakeRepairedFiles().size(), silent ? 0u : 2u);
        EXPECT_EQ(tables->TakeUnreadableFiles().size(), silent ? 0u : 1u);
    }
}

TEST_F(TakeReadingTest, ANameThatCouldLeaveTheDataDirectoryTouchesNothing)
{
    // A parent reference, a path separator, ".." on its own, or a newline in the name are each
    // refused with kReadingFileNotCreated.
    for (const QString& name : {QString("../Nightly"), QString("a/b"), QString(".."), QString("x\ny")}) {
        EXPECT_EQ(Take(true, name), kReadingFileNotCreated);
    }
    // No reading file or log is made in the data directory, and none in its parent, for any of
    // those names.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.cvd", "*.log"}, QDir::Files).size(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("../Nightly" + ReadingTimeSuffix(host->now) + ".log")));
}

} // namespace
