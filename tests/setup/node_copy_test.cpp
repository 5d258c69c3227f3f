// Copying a POP or POD onto other node slots without the dialog: systems.db, the setup copy,
// the node status files, the table files, the calibration base and the tables in memory.
#include "setup/NodeCopy.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TableBytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Slots of the fixture (node indexes): system B is current and on the switch with A.
constexpr int kA = 0, kB = 1, kC = 2;
// Slot indexes are one below the number in a table file's name: the source POD, slot 1 of system
// B, reads "1buttons_node2.db", and OLD, slot 4 of system A, writes "0buttons_node5.db".
constexpr int kSourcePop = 0, kSourcePod = 1; // B: POP "PUMPS", POD "WELL" on it
constexpr int kOldPod = 4;                    // A: POD "OLD"
constexpr int kOldPop = 7;                    // A: POP "APOP"

// SetUp builds the systems in memory, saves their status files and systems.db, and loads them back
// so the model starts as the files say. It then writes the table files of the two sources and of
// the two nodes of A that copies land on.
class NodeCopy : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        tables = std::make_unique<CustomerTables>(*model);
        tables->SetDataDir(dir.string());
        tables->RegisterTables();
        // The clock is pinned, so anything the store stamps with the time is the same on every
        // run.
        tables->currentTime = [] { return 46000.5; };
        ASSERT_EQ(tables->LoadSystems(), 0);
        // Three systems, so C (index 2) is a valid target alongside A and B.
        model->numberOfCCPs = 3;
        model->currentSystem = kB;
        // Distinct addresses let the first copy test check that each system keeps its own after
        // systems.db is rewritten.
        model->systems[kA].blackBoxAddress = 1;
        model->systems[kB].blackBoxAddress = 2;
        // Node sets firstNullPump to count + 1, so this ten-output POP's NULL pumps start at 11.
        Node(kB, kSourcePop, kNodePop, "PUMPS", 0, 10);
        // The source POD hangs on POP 1 with four outputs and OLD on POP 3 with eight. A copy that
        // takes or keeps the connection, the count and the PLU offsets therefore shows either way.
        NodeRecord& well = Node(kB, kSourcePod, kNodePod, "WELL", 1, 4);
        well.pluOffsets = {10, 20, 30, 40};
        NodeRecord& old = Node(kA, kOldPod, kNodePod, "OLD", 3, 8);
        old.pluOffsets = {1, 2, 3, 4};
        Node(kA, kOldPop, kNodePop, "APOP", 0, 6);
        // Source output i gets 500 + i and OLD gets 999 throughout. A copied base then reads 507
        // at output 7, and an untouched one reads 999.
        for (int i = 0; i < kMaxOutputs; ++i) {
            model->basePourTimes[kB][kSourcePod][i] = 500 + i;
            model->basePourTimes[kA][kOldPod][i] = 999;
        }
        // The status files and systems.db must exist before any copy, because the failure cases
        // hold them.
        for (int s : {kA, kB, kC})
            ASSERT_EQ(tables->SaveNodeStatus(s), 0);
        ASSERT_EQ(tables->SaveSystems(), 0);
        ASSERT_EQ(tables->LoadSystems(), 0);

        // The source POD has four buttons from value 100 and two recipes, and OLD has eight
        // buttons of its own from 900. The source POP has ten pumps from 1 and three NULL pumps
        // from 11; APOP has six pumps from 50 and two NULL pumps from 60.
        WriteFile("1buttons_node2.db", Encoded(Buttons(4, 100, "SRC")));
        WriteFile("1recipes_node2.db", Encoded(std::vector<RecipeRecord>{Recipe(1), Recipe(2)}));
        WriteFile("0buttons_node5.db", Encoded(Buttons(8, 900, "OWN")));
        WriteFile("1pumps_node1.db", Encoded(Pumps(10, 1)));
        WriteFile("1nullpumps_node1.db", Encoded(Pumps(3, 11)));
        WriteFile("0pumps_node8.db", Encoded(Pumps(6, 50)));
        WriteFile("0nullpumps_node8.db", Encoded(Pumps(2, 60)));
    }
    void TearDown() override
    {
        tables.reset();
        StoreTest::TearDown();
    }

    // Returns the node so a caller can add PLU offsets; firstNullPump always follows the last
    // output.
    NodeRecord& Node(int system, int slot, char type, const char* name, int pop, int count)
    {
        SystemRecord& s = model->systems[system];
        s.nodeSlots[slot].type = type;
        std::strcpy(s.nodes[slot].name, name);
        s.nodes[slot].connectedPop = pop;
        s.nodes[slot].outputCount = count;
        s.nodes[slot].firstNullPump = count + 1;
        return s.nodes[slot];
    }
    // Buttons numbered 1..count; the second of each file is a cocktail.
    static std::vector<ButtonRecord> Buttons(int count, int value, const char* name)
    {
        // With value 100, button 1 gets pump 100, price style 104 and pour style 105. Button 2
        // gets recipe 107 and pour style -1, which the tests read as a cocktail.
        std::vector<ButtonRecord> v(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ButtonRecord& b = v[size_t(i)];
            b.number = i + 1;
            SetRecordText(b.name, name);
            b.solenoid = i + 1;
            b.pump = value + i;
            b.recipe = i == 1 ? value + 7 : 0;
            b.buttonGroup = value + 2;
            b.basePlu = value + 3;
            b.priceStyle = value + 4;
            b.pourStyle = i == 1 ? -1 : value + 5;
        }
        return v;
    }
    static RecipeRecord Recipe(int id)
    {
        RecipeRecord r;
        r.id = id;
        SetRecordText(r.name, "MARGARITA");
        return r;
    }
    static std::vector<PumpRecord> Pumps(int count, int value)
    {
        // With value 1, each pump gets bottle size 751, cost 0.25 and spout marker 1. A target's
        // first pump then shows whether its size came from the source (751) or stayed its own (800
        // for value 50).
        std::vector<PumpRecord> v(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            v[size_t(i)].number = i + 1;
            v[size_t(i)].brand = value + i;
            v[size_t(i)].bottleSize = float(750 + value);
            v[size_t(i)].bottleCost = float(value) / 4;
            v[size_t(i)].spoutMarker = uint8_t(value);
        }
        return v;
    }
    template <class R>
    std::vector<R> Stored(const std::string& name) const
    {
        return DecodeTable<R>(ReadFile(name));
    }
    // An index past the file's end yields a default record, so a short file fails the comparison
    // instead of reading out of range.
    SystemsDbRecord StoredSystem(int index) const
    {
        const std::vector<SystemsDbRecord> all = Stored<SystemsDbRecord>(kSystemsFile);
        return size_t(index) < all.size() ? all[size_t(index)] : SystemsDbRecord{};
    }
    NodeStatusRecord StoredStatus(int system, int slot) const
    {
        const std::vector<NodeStatusRecord> all = Stored<NodeStatusRecord>(std::to_string(system) + "status.db");
        return size_t(slot) < all.size() ? all[size_t(slot)] : NodeStatusRecord{};
    }
    // Marks each named (system, slot) pair as chosen; every other pair stays unmarked.
    NodeSelection Targets(std::initializer_list<std::pair<int, int>> picks)
    {
        NodeSelection t;
        for (auto [sys, slot] : picks)
            t.chosen[sys][slot] = 1;
        return t;
    }
    // The question callback counts each time it is asked and gives the fixed answer. stop receives
    // where a stopped copy ended, for the failure tests to read.
    int32_t Copy(int source, char kind, const NodeSelection& targets, const NodeCopyOptions& options,
                 bool answer = true)
    {
        return CopyNodeToTargets(
            *tables, *model, source, kind, targets, options,
            [this, answer] {
                ++questions;
                return answer;
            },
            stop);
    }
    // What the next start loads for node `slot` of `system` matches the setup copy and the
    // calibration base.
    void ExpectModelAsLoaded(int system, int slot)
    {
        // A second model and store load systems.db, the node status file and the pour times from
        // disk as a new start would. The in-memory node is then compared with that load field by
        // field.
        const auto loaded = std::make_unique<SystemModel>();
        TableStore reader(*loaded);
        reader.SetDataDir(dir.string());
        reader.RegisterTables();
        ASSERT_EQ(reader.LoadSystems(), 0);
        ASSERT_EQ(reader.LoadNodeStatus(system), 0);
        ASSERT_EQ(reader.LoadPourTimes(), 0);
        const NodeRecord &shown = model->systems[system].nodes[slot], &stored = loaded->systems[system].nodes[slot];
        EXPECT_EQ(model->systems[system].nodeSlots[slot].type, loaded->systems[system].nodeSlots[slot].type);
        EXPECT_STREQ(shown.name, stored.name);
        EXPECT_EQ(shown.outputCount, stored.outputCount);
        EXPECT_EQ(shown.connectedPop, stored.connectedPop);
        EXPECT_EQ(shown.pluOffsets.ps2Offset, stored.pluOffsets.ps2Offset);
        EXPECT_TRUE(std::equal(std::begin(model->basePourTimes[system][slot]),
                               std::end(model->basePourTimes[system][slot]),
                               std::begin(loaded->basePourTimes[system][slot])));
    }

    std::unique_ptr<CustomerTables> tables;
    int questions = 0;
    CopyStop stop;
};

TEST_F(NodeCopy, APodOntoEmptySlotsAndANodeAsksOnceAndNamesOnlyTheNewNodes)
{
    // A3 (empty), A5 (OLD), B7 (empty, current system), C2 (empty), C4 (a second POD).
    Node(kC, 3, kNodePod, "SECOND", 1, 2);
    // Saved first so systems.db already holds C's POD "SECOND", whose name the copy must keep.
    ASSERT_EQ(tables->SaveSystems(), 0);
    EXPECT_EQ(Copy(kSourcePod, kNodePod, Targets({{kA, 2}, {kA, kOldPod}, {kB, 6}, {kC, 1}, {kC, 3}}), {}), 0);
    EXPECT_EQ(questions, 1) << "asked at the first node only";

    const SystemsDbRecord a = StoredSystem(kA), b = StoredSystem(kB), c = StoredSystem(kC);
    EXPECT_EQ(a.nodeTypes[2], kNodePod);
    EXPECT_STREQ(a.nodeNames[2], "WELL") << "an empty slot takes the source's name";
    EXPECT_STREQ(a.nodeNames[kOldPod], "OLD") << "a node keeps its own";
    EXPECT_STREQ(c.nodeNames[3], "SECOND");
    EXPECT_STREQ(c.nodeNames[1], "WELL");
    EXPECT_EQ(a.blackBoxAddress, 1) << "the systems stay on the switch";
    EXPECT_EQ(b.blackBoxAddress, 2);
    EXPECT_STREQ(model->systems[kA].nodes[2].name, "WELL") << "the setup copy is reloaded from the file";
    EXPECT_STREQ(model->systems[kA].nodes[kOldPod].name, "OLD");
    EXPECT_NE(model->NodeIdentity(kA, kOldPod), 0u) << "another node in the slot: what a page kept for it goes";
    EXPECT_EQ(model->NodeIdentity(kA, kOldPod + 1), 0u);

    // Every option: the buttons and recipes files whole, the calibration base, the connection
    // and PLU offsets.
    for (const char* name : {"0buttons_node3.db", "0buttons_node5.db", "1buttons_node7.db", "2buttons_node2.db"})
        EXPECT_EQ(ReadFile(name), ReadFile("1buttons_node2.db")) << name;
    EXPECT_EQ(ReadFile("0recipes_node5.db"), ReadFile("1recipes_node2.db"));
    // 507 is the source's 500 + 7; OLD held 999 there.
    EXPECT_EQ(model->basePourTimes[kA][kOldPod][7], 507);
    // Output 255 of the new slot C2 gets 500 + 255.
    EXPECT_EQ(model->basePourTimes[kC][1][255], 755);
    // The tables of the target in the current system are loaded again.
    EXPECT_EQ(tables->buttonCount[6], 4);
    EXPECT_EQ(tables->buttons[6][1].pourStyle, -1);
    EXPECT_EQ(tables->recipeCount[6], 2);

    // The status file gives OLD the source's output count 4, POP 1 and PLU offsets, the second of
    // which is 20.
    const NodeStatusRecord old = StoredStatus(kA, kOldPod);
    EXPECT_EQ(old.outputCount, 4);
    EXPECT_EQ(old.connectedPop, 1);
    EXPECT_EQ(old.pluOffsets[1], 20);
    // The calibration base is stored: a load brings the copied times back.
    std::memset(model->basePourTimes, 0, sizeof model->basePourTimes);
    ASSERT_EQ(tables->LoadPourTimes(), 0);
    EXPECT_EQ(model->basePourTimes[kA][kOldPod][7], 507);
}

TEST_F(NodeCopy, NoToTheQuestionStopsBeforeTheFirstNodeAndABadSourceDoesNothing)
{
    // Each bad source is refused before anything is written or asked: -1 and 16 both return 1 and
    // leave systems.db as it was.
    const std::vector<uint8_t> systemsBefore = ReadFile(kSystemsFile);
    EXPECT_EQ(Copy(-1, kNodePod, Targets({{kA, 2}}), {}), 1);
    EXPECT_EQ(Copy(16, kNodePod, Targets({{kA, 2}}), {}), 1);
    EXPECT_EQ(ReadFile(kSystemsFile), systemsBefore);
    EXPECT_EQ(questions, 0);

    // Empty A3 is copied without a question. The question comes at OLD, the first occupied target,
    // and No returns 2 with OLD and C2 untouched.
    EXPECT_EQ(Copy(kSourcePod, kNodePod, Targets({{kA, 2}, {kA, kOldPod}, {kC, 1}}), {}, false), 2);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(StoredSystem(kA).nodeTypes[2], kNodePod) << "the slot before the question is copied";
    EXPECT_TRUE(Exists("0buttons_node3.db"));
    EXPECT_EQ(Stored<ButtonRecord>("0buttons_node5.db")[0].pump, 900) << "the node is not overwritten";
    EXPECT_EQ(model->basePourTimes[kA][kOldPod][0], 999);
    EXPECT_EQ(StoredSystem(kC).nodeTypes[1], kNodeEmpty) << "nothing after a No";
    EXPECT_FALSE(Exists("2buttons_node2.db"));
}

TEST_F(NodeCopy, TheControllersSlotIsNoTarget)
{
    // Even a controller slot that the model calls empty is skipped, so no question is asked and no
    // buttons file for node 16 appears.
    model->systems[kC].nodeSlots[kControllerIndex].type = kNodeEmpty; // as a damaged file may say
    EXPECT_EQ(Copy(kSourcePod, kNodePod, Targets({{kA, kControllerIndex}, {kC, kControllerIndex}}), {}), 0);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(StoredSystem(kA).nodeTypes[kControllerIndex], kNodeController);
    EXPECT_EQ(model->systems[kC].nodeSlots[kControllerIndex].type, kNodeEmpty);
    EXPECT_FALSE(Exists("0buttons_node16.db"));
    EXPECT_FALSE(Exists("2buttons_node16.db"));
}

TEST_F(NodeCopy, APodWithAndWithoutItsPourTimesAndCocktails)
{
    // The flags set here turn off everything but the price styles; pour times and cocktails are
    // set per case.
    NodeCopyOptions priceStyles; // "Copy to other PODs": the price styles of the buttons only
    priceStyles.copyButtonGroups = priceStyles.copyPLUs = priceStyles.copyPourStyles = false;
    priceStyles.copyPumps = priceStyles.copySolenoids = priceStyles.copyCocktails = false;
    priceStyles.copyPopConnection = false;
    struct Case {
        const char* what;
        bool pourTimes, cocktails;
    } cases[] = {
        {"price styles with the pour times", true, false},
        {"price styles without the pour times", false, false},
        {"price styles and cocktails", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from OLD's own buttons, no recipes file and 999 pour times, because the
        // previous case changed them.
        WriteFile("0buttons_node5.db", Encoded(Buttons(8, 900, "OWN")));
        fs::remove(dir / "0recipes_node5.db");
        for (int& t : model->basePourTimes[kA][kOldPod])
            t = 999;
        NodeCopyOptions o = priceStyles;
        o.copyPourTimes = c.pourTimes;
        o.copyCocktails = c.cocktails;
        ASSERT_EQ(Copy(kSourcePod, kNodePod, Targets({{kA, kOldPod}}), o), 0);

        const std::vector<ButtonRecord> b = Stored<ButtonRecord>("0buttons_node5.db");
        ASSERT_EQ(b.size(), 8u) << "the target's own buttons beyond the source's stay";
        // Button 1 takes the source's price style 104. Button 6 lies beyond the source's four, so
        // it keeps its own 904.
        EXPECT_EQ(b[0].priceStyle, 104);
        EXPECT_EQ(b[5].priceStyle, 904);
        EXPECT_EQ(b[0].pump, 900);
        EXPECT_STREQ(b[0].name, "OWN");
        // Button 2's recipe is the source's 107 only when cocktails are copied; otherwise it keeps
        // its own 907.
        EXPECT_EQ(b[1].recipe, c.cocktails ? 107 : 907);
        EXPECT_EQ(b[1].pourStyle, -1) << "the target's second button is a cocktail of its own too";
        EXPECT_EQ(b[2].pourStyle, 905);
        EXPECT_EQ(Exists("0recipes_node5.db"), c.cocktails);
        if (c.cocktails) {
            EXPECT_EQ(ReadFile("0recipes_node5.db"), ReadFile("1recipes_node2.db"));
        }
        EXPECT_EQ(model->basePourTimes[kA][kOldPod][3], c.pourTimes ? 503 : 999);

        const NodeStatusRecord old = StoredStatus(kA, kOldPod);
        EXPECT_EQ(old.connectedPop, 3) << "the target keeps its POP";
        EXPECT_EQ(old.pluOffsets[0], 1) << "and its PLU offsets";
        EXPECT_EQ(old.outputCount, 4) << "the count is always the source's";
    }
}

TEST_F(NodeCopy, APopWholeOrWithItsSizesAndCostsOnly)
{
    // Default options with brands turned off: sizes and costs go to the target's existing pumps,
    // and the source's extra pumps are appended.
    NodeCopyOptions costs; // "Copy to other POPs"
    costs.copyPumpBrands = false;
    EXPECT_EQ(Copy(kSourcePop, kNodePop, Targets({{kA, kOldPop}, {kB, 8}}), costs), 0);
    EXPECT_EQ(questions, 1);
    // APOP had six pumps and the source ten. Records 1–6 keep their brand and marker but take size
    // 751 and cost 0.25; records 7–10 are added without a brand.
    const std::vector<PumpRecord> p = Stored<PumpRecord>("0pumps_node8.db");
    ASSERT_EQ(p.size(), 10u) << "the source's further pumps appended";
    EXPECT_EQ(p[0].brand, 50) << "the target's brands stay";
    EXPECT_EQ(p[0].spoutMarker, 50);
    EXPECT_EQ(p[0].bottleSize, 751.0f);
    EXPECT_EQ(p[0].bottleCost, 0.25f);
    EXPECT_EQ(p[8].brand, 0) << "an appended pump has no brand";
    // The NULL-pumps file grows from two records to three. Record 2 keeps its own brand 61 but
    // takes the source's size of 750 + 11.
    const std::vector<PumpRecord> nulls = Stored<PumpRecord>("0nullpumps_node8.db");
    ASSERT_EQ(nulls.size(), 3u);
    EXPECT_EQ(nulls[1].brand, 61);
    EXPECT_EQ(nulls[1].bottleSize, 761.0f);
    EXPECT_STREQ(StoredSystem(kA).nodeNames[kOldPop], "APOP");
    EXPECT_EQ(StoredStatus(kA, kOldPop).outputCount, 10);
    // The target in the current system: a new POP whose tables are loaded again.
    EXPECT_EQ(StoredSystem(kB).nodeTypes[8], kNodePop);
    EXPECT_EQ(tables->pumpCount[8], 10);
    EXPECT_EQ(tables->pumps[8][3].bottleCost, 0.25f);
    EXPECT_EQ(tables->pumps[8][3].brand, 0);

    // "Copy This POP": both files whole.
    EXPECT_EQ(Copy(kSourcePop, kNodePop, Targets({{kA, kOldPop}}), {}), 0);
    EXPECT_EQ(ReadFile("0pumps_node8.db"), ReadFile("1pumps_node1.db"));
    EXPECT_EQ(ReadFile("0nullpumps_node8.db"), ReadFile("1nullpumps_node1.db"));
}

// A write that fails ends the copy at once: the stop names the target and the file, the files
// after it are not touched, the target's settings and slot go together, and the setup copy and
// the calibration base are what the next start will load.
struct FailedWrite {
    const char* what;
    int source;
    char kind;
    bool allOptions;   // else the sizes and costs of a POP only
    int system, slot;  // the target; a second one, C2, follows it
    const char* held;  // the file another program holds
    // Files allowed to differ after the stop; every other file must keep its bytes.
    std::set<std::string> mayChange;
};

class NodeCopyFailure : public NodeCopy, public ::testing::WithParamInterface<FailedWrite> {};

TEST_P(NodeCopyFailure, StopsAtTheFirstFailedWrite)
{
    const FailedWrite& c = GetParam();
    // Writes the pour times file so it exists to be held in the calibration-base case.
    ASSERT_EQ(tables->SavePourTimes(), 0);
    ASSERT_TRUE(Exists(c.held));
    NodeCopyOptions options;
    options.copyPumpBrands = c.allOptions;
    const auto before = FolderFiles(dir);
    {
        // The file is held only inside this block, so the checks below run with it free again.
        HeldFile held(dir / c.held);
        ASSERT_TRUE(held.Held());
        // C2 follows as a second target, and the stop must end the copy before it is reached.
        EXPECT_EQ(Copy(c.source, c.kind, Targets({{c.system, c.slot}, {kC, 1}}), options), kNodeCopyStopped);
    }
    EXPECT_EQ(stop.system, c.system);
    EXPECT_EQ(stop.node, c.slot);
    EXPECT_EQ(stop.file, c.held);
    ExpectFilesKept(before, FolderFiles(dir), c.mayChange);
    // A copy that changed no file says so.
    EXPECT_EQ(stop.left, c.mayChange.empty() ? CopyLeft::nothing : CopyLeft::earlierCopies);
    EXPECT_EQ(CopyStopText(stop).contains("Nothing was copied to "), c.mayChange.empty());
    EXPECT_EQ(StoredSystem(kC).nodeTypes[1], kNodeEmpty) << "no target after the stop";
    // The model for the failed target must match what a reload of the files gives.
    ExpectModelAsLoaded(c.system, c.slot);
}

// The mayChange sets show the order of writes: the status file, then systems.db, then the buttons
// or pumps file, then the calibration base or the NULL-pumps file. A failure at either of the
// first two leaves every file as it was.
INSTANTIATE_TEST_SUITE_P(
    Files, NodeCopyFailure,
    ::testing::Values(
        FailedWrite{"the target's status file", kSourcePod, kNodePod, true, kA, 2, "0status.db", {}},
        // The status file is put back, byte for byte.
        FailedWrite{"systems.db", kSourcePod, kNodePod, true, kA, 2, "systems.db", {}},
        FailedWrite{"the buttons file", kSourcePod, kNodePod, true, kA, kOldPod, "0buttons_node5.db",
                    {"0status.db", "systems.db"}},
        FailedWrite{"the calibration base", kSourcePod, kNodePod, true, kA, kOldPod, "pour_times.db",
                    {"0status.db", "systems.db", "0buttons_node5.db"}},
        FailedWrite{"the NULL-pumps file", kSourcePop, kNodePop, true, kA, kOldPop, "0nullpumps_node8.db",
                    {"0status.db", "systems.db", "0pumps_node8.db"}},
        FailedWrite{"the pumps file copied field by field", kSourcePop, kNodePop, false, kA, kOldPop,
                    "0pumps_node8.db", {"0status.db", "systems.db"}}),
    [](const ::testing::TestParamInfo<FailedWrite>& info) { return CaseName(info.param.what); });

} // namespace
