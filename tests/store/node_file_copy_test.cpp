/*
 * Tests for copying one node's table files onto another node, and one whole system onto others,
 * through the fixture's data folder. Button records are built with every field derived from one
 * value, so each field in a result shows whether it came from the source or stayed the target's.
 * Records turns them into the bytes of a table file. The button and pump tests check which fields
 * the chosen flags bring over, and CopyDataFile's test checks whole-or-nothing copies. The system
 * tests check what a copy carries and keeps, and, over a set of held files, that a stopped copy
 * leaves the folder and the model as a fresh load sees them.
 */
#include "StoreFixture.h"
#include "TableBytes.h"

#include "setup/SystemCopy.h"

#include <cstring>
#include <memory>
#include <optional>

namespace {

// Each field is value plus its own offset, so Button(1, 1000, ...) has solenoid 1001, nullPump
// 1002 up to pourStyle 1009; a field equal to the source's value was copied, one equal to the
// target's was kept.
ButtonRecord Button(int number, int value, const char* name)
{
    ButtonRecord b;
    b.number = number;
    SetRecordText(b.name, name);
    b.solenoid = value + 1;
    b.nullPump = value + 2;
    b.pump = value + 3;
    b.recipe = value + 4;
    b.buttonGroup = value + 5;
    b.basePlu = value + 6;
    b.subOffset = value + 7;
    b.priceStyle = value + 8;
    b.pourStyle = value + 9;
    return b;
}

// Lays the records back to back, R::kSize bytes each, as the table files hold them; an empty
// vector gives no bytes.
template <class R>
std::vector<uint8_t> Records(const std::vector<R>& records)
{
    std::vector<uint8_t> bytes(records.size() * R::kSize);
    for (size_t i = 0; i < records.size(); ++i)
        EncodeRecord(records[i], bytes.data() + i * R::kSize);
    return bytes;
}

// Buttons are numbered from 1 and their values step by 100, so button 3 of Buttons(n, 1000, ...)
// has solenoid 1201.
std::vector<ButtonRecord> Buttons(int count, int value, const char* name)
{
    std::vector<ButtonRecord> v;
    for (int i = 0; i < count; ++i)
        v.push_back(Button(i + 1, value + 100 * i, name));
    return v;
}

using NodeFileCopy = StoreTest;

// Source on system 0 node index 1 ("0buttons_node2.db"), target on system 1 node index 2.
TEST_F(NodeFileCopy, ButtonsCarryOnlyTheChosenGroupsAndKeepTheTargetsOwnFields)
{
    // Each case writes the source file fresh and removes the target before writing it again, so no
    // case sees what an earlier one left.
    struct Case {
        const char* what;
        int sourceCount;
        int targetCount; // -1: no target file
        size_t tailBytes; // a cut-off record behind the target's whole records
    } cases[] = {
        {"onto a node without a buttons file", 3, -1, 0},
        {"10 buttons onto 20", 10, 20, 0},
        {"20 buttons onto 10 with a cut-off tail", 20, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("0buttons_node2.db", Records(Buttons(c.sourceCount, 1000, "Source")));
        std::filesystem::remove(dir / "1buttons_node3.db");
        if (c.targetCount >= 0) {
            std::vector<uint8_t> target = Records(Buttons(c.targetCount, 5000, "Target"));
            target.insert(target.end(), c.tailBytes, 0xEE);
            WriteFile("1buttons_node3.db", target);
        }
        // Solenoids, PLUs and price styles chosen; pumps, cocktails, groups and pour styles not.
        ASSERT_EQ(store->CopyNodeButtonsFile(0, 1, 1, 2, false, true, false, false, true, true, false), 0);
        const std::vector<uint8_t> bytes = ReadFile("1buttons_node3.db");
        // A missing target counts as a file of 0 buttons.
        const int target = std::max(c.targetCount, 0);
        const int expected = std::max(c.sourceCount, target);
        // The file ends with as many records as the longer of the two, and a cut-off tail survives
        // only when the source does not reach past it: 20 onto 10 plus 30 bytes gives exactly 20
        // whole records.
        ASSERT_EQ(bytes.size(), size_t(expected) * ButtonRecord::kSize + (c.sourceCount > target ? 0 : c.tailBytes));
        const std::vector<ButtonRecord> got = DecodeTable<ButtonRecord>(bytes);
        for (int i = 0; i < expected; ++i) {
            SCOPED_TRACE(i);
            const ButtonRecord src = Button(i + 1, 1000 + 100 * i, "Source");
            const ButtonRecord old = Button(i + 1, 5000 + 100 * i, "Target");
            const ButtonRecord& b = got[size_t(i)];
            // Records past the source's count are not touched at all.
            if (i >= c.sourceCount) {
                EXPECT_EQ(b.solenoid, old.solenoid) << "beyond the source: unchanged";
                continue;
            }
            // A record already in the target keeps its own name and number; an appended one takes
            // the source's, and leaves every field not chosen at 0.
            const bool inPlace = i < target;
            const ButtonRecord& kept = inPlace ? old : src;
            EXPECT_STREQ(b.name, kept.name);
            EXPECT_EQ(b.number, kept.number);
            EXPECT_EQ(b.solenoid, src.solenoid);
            EXPECT_EQ(b.basePlu, src.basePlu);
            EXPECT_EQ(b.subOffset, src.subOffset);
            EXPECT_EQ(b.priceStyle, src.priceStyle);
            EXPECT_EQ(b.pump, inPlace ? old.pump : 0);
            EXPECT_EQ(b.nullPump, inPlace ? old.nullPump : 0);
            EXPECT_EQ(b.recipe, inPlace ? old.recipe : 0);
            EXPECT_EQ(b.buttonGroup, inPlace ? old.buttonGroup : 0);
            EXPECT_EQ(b.pourStyle, inPlace ? old.pourStyle : 0);
        }
    }
}

// Only the last flag is set: the cocktails, without the pour styles.
TEST_F(NodeFileCopy, TheCocktailMarkGoesWithTheCocktailsOnlyIntoAnExistingRecord)
{
    std::vector<ButtonRecord> source = Buttons(2, 10, "S");
    // A pour style of -1 is what the copy carries as the cocktail mark.
    source[0].pourStyle = -1;
    source[1].pourStyle = -1;
    WriteFile("0buttons_node1.db", Records(source));
    // The target holds one button, so source button 1 lands in place and button 2 is appended.
    WriteFile("0buttons_node2.db", Records(Buttons(1, 50, "T")));
    // System 0 node index 0 to node index 1 of the same system: file names use the index plus one.
    ASSERT_EQ(store->CopyNodeButtonsFile(0, 0, 0, 1, false, false, false, false, false, false, true), 0);
    const std::vector<ButtonRecord> got = DecodeTable<ButtonRecord>(ReadFile("0buttons_node2.db"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].recipe, source[0].recipe);
    EXPECT_EQ(got[0].pourStyle, -1) << "in place: the cocktail mark";
    EXPECT_EQ(got[1].recipe, source[1].recipe);
    EXPECT_EQ(got[1].pourStyle, 0) << "appended: not a cocktail without the pour styles";
}

TEST_F(NodeFileCopy, PumpsWithOnlyTheCostsAndTheFailuresOfEachFile)
{
    // Brand and cost step with the pump, and the spout marker repeats the brand, so a kept target
    // shows brand 40 + i and marker 40.
    auto pumps = [](int count, float cost, int brand) {
        std::vector<PumpRecord> v;
        for (int i = 0; i < count; ++i) {
            PumpRecord p;
            p.number = i + 1;
            p.brand = brand + i;
            p.bottleSize = 750;
            p.bottleCost = cost + float(i);
            p.spoutMarker = uint8_t(brand);
            v.push_back(p);
        }
        return v;
    };
    WriteFile("0pumps_node1.db", Records(pumps(3, 20, 7)));
    WriteFile("0nullpumps_node1.db", Records(pumps(2, 0, 9)));
    WriteFile("2pumps_node4.db", Records(pumps(3, 5, 40)));
    // System 0 node index 0 onto system 2 node index 3 ("2pumps_node4.db"), with the costs as the
    // only choice.
    ASSERT_EQ(store->CopyNodePumpsFiles(0, 0, 2, 3, false, true, false), 0);
    for (const PumpRecord& p : DecodeTable<PumpRecord>(ReadFile("2pumps_node4.db"))) {
        EXPECT_EQ(p.brand, 40 + p.number - 1);
        EXPECT_EQ(p.spoutMarker, 40);
        EXPECT_EQ(p.bottleSize, 750);
        EXPECT_EQ(p.bottleCost, 20 + float(p.number - 1));
    }
    // The target had no NULL-pumps file; it is made with the source's count of records, but the
    // source brands 9 and 10 are not copied, so its brands stay 0.
    const std::vector<PumpRecord> nulls = DecodeTable<PumpRecord>(ReadFile("2nullpumps_node4.db"));
    ASSERT_EQ(nulls.size(), 2u) << "created with the source's records";
    EXPECT_EQ(nulls[1].brand, 0);

    // A missing source pumps file leaves both target files alone; a missing NULL-pumps source
    // fails after the pumps were copied.
    const std::vector<uint8_t> before = ReadFile("2pumps_node4.db");
    // Source node index 5 has no pumps file: -1, and the target bytes are compared unchanged.
    EXPECT_EQ(store->CopyNodePumpsFiles(0, 5, 2, 3, true, true, true), -1);
    EXPECT_EQ(ReadFile("2pumps_node4.db"), before);
    std::filesystem::remove(dir / "0nullpumps_node1.db");
    // -4 once the pumps were already written (brand 7 is the source's first), while the NULL-pumps
    // target keeps its 2 records.
    EXPECT_EQ(store->CopyNodePumpsFiles(0, 0, 2, 3, true, true, true), -4);
    EXPECT_EQ(DecodeTable<PumpRecord>(ReadFile("2pumps_node4.db"))[0].brand, 7);
    EXPECT_EQ(ReadFile("2nullpumps_node4.db").size(), 2 * PumpRecord::kSize);

    // A target that cannot be opened: a folder in its place.
    std::filesystem::create_directories(dir / "3pumps_node1.db" / "in the way");
    // A folder in the target's place cannot be opened as a file: -2.
    EXPECT_EQ(store->CopyNodePumpsFiles(0, 0, 3, 0, true, true, true), -2);
}

TEST_F(NodeFileCopy, CopyDataFileCopiesWholeOrLeavesTheDestination)
{
    // 5000 patterned bytes onto a 20-byte file, so a copy that wrote only part, or left old bytes
    // behind, would not compare equal.
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    WriteFile("a.db", big);
    WriteFile("b.db", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    EXPECT_EQ(store->CopyDataFile(Path("a.db"), Path("b.db")), 0);
    EXPECT_EQ(ReadFile("b.db"), big);
    // A missing source returns -1 and the destination keeps the bytes it had.
    EXPECT_EQ(store->CopyDataFile(Path("missing.db"), Path("b.db")), -1);
    EXPECT_EQ(ReadFile("b.db"), big);
    EXPECT_FALSE(Exists("c.db"));
    EXPECT_EQ(store->CopyDataFile(Path("missing.db"), Path("c.db")), -1);
    EXPECT_FALSE(Exists("c.db")) << "nothing created when nothing is copied";
    // A destination whose folder does not exist fails with -1.
    EXPECT_EQ(store->CopyDataFile(Path("a.db"), Path("no folder/c.db")), -1);
}

TEST_F(NodeFileCopy, SystemACopiedOntoBAndCOnTheSwitch)
{
    ASSERT_EQ(store->LoadSystems(), 0);
    model->numberOfCCPs = 4;
    SystemRecord& a = model->systems[0];
    SetRecordText(a.name, "Main Bar");
    a.blackBoxAddress = 1;
    a.comPort = 3;
    a.nodeSlots[0].type = '4';
    a.nodeSlots[1].type = '3';
    a.nodes[1].connectedPop = 1;
    SetRecordText(a.nodes[1].name, "Well");
    SetRecordText(model->systems[1].name, "Patio");
    // C has an empty name, to check the name its slot 15 gets in its place.
    model->systems[2].name[0] = 0;
    model->systems[1].blackBoxAddress = 2;
    model->systems[2].blackBoxAddress = 3;
    model->basePourTimes[1][1][0] = 1234;
    ASSERT_EQ(store->SaveSystems(), 0);
    ASSERT_EQ(store->LoadSystems(), 0);

    WriteFile("0buttons_node2.db", Records(Buttons(4, 10, "A")));
    WriteFile("0pumps_node1.db", std::vector<uint8_t>(40, 1));
    WriteFile("0status.db", std::vector<uint8_t>(64, 2));
    // A file of a node A does not have must survive the copy onto B.
    WriteFile("1recipes_node5.db", {9, 9, 9}); // B's own node that A has not

    for (int destination : {1, 2})
        EXPECT_FALSE(CopySystem(*store, *model, 0, destination).Stopped());

    for (int d : {1, 2}) {
        SCOPED_TRACE(d);
        const SystemRecord& s = model->systems[d];
        EXPECT_STREQ(s.name, "Main Bar");
        EXPECT_EQ(s.comPort, 3);
        EXPECT_EQ(s.nodeSlots[1].type, '3');
        EXPECT_STREQ(s.nodes[1].name, "Well");
        // Everything else of A comes over, but each destination keeps the Black Box address it
        // had, 2 for B and 3 for C.
        EXPECT_EQ(s.blackBoxAddress, d + 1) << "the destination's own place on the switch";
        EXPECT_EQ(ReadFile(std::to_string(d) + "buttons_node2.db"), ReadFile("0buttons_node2.db"));
        EXPECT_EQ(ReadFile(std::to_string(d) + "pumps_node1.db").size(), 40u);
        EXPECT_EQ(ReadFile(std::to_string(d) + "status.db"), ReadFile("0status.db"));
    }
    // Slot 15 of a destination takes the name the destination had, or "System C" when it had none.
    EXPECT_STREQ(model->systems[1].nodes[15].name, "Patio") << "the name B had";
    EXPECT_STREQ(model->systems[2].nodes[15].name, "System C") << "C had no name";
    EXPECT_EQ(ReadFile("1recipes_node5.db"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(model->basePourTimes[1][1][0], 1234) << "the calibration base stays";
    // Every system index below 5 except the source 2; with one system there is no target.
    EXPECT_EQ(CopySystemTargets(5, 2), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(CopySystemTargets(1, 0).empty());
}

// System A (a POP in slot 1, PODs "Well" and "Back" in slots 2 and 3) copied onto B ("Patio",
// its own POD of 24 buttons in slot 3) while another program holds one or two of B's files. The
// copy stops at the first of them, and whatever it wrote before is put back: nothing of B changes.
struct SystemCopyFailure {
    // The file held open while the copy runs, named exactly as the stop reports it.
    const char* held;
    int node; // where the stop says it was, -1 for a file of the whole system
    const char* alsoHeld = nullptr; // a file of a later node, which a copy that went on would name
};

// Runs once for each SystemCopyFailure listed below.
class SystemCopyStops : public StoreTest, public ::testing::WithParamInterface<SystemCopyFailure> {};

TEST_P(SystemCopyStops, AtTheFirstFailedWriteAndPutsBackWhatItWrote)
{
    const SystemCopyFailure& c = GetParam();
    ASSERT_EQ(store->LoadSystems(), 0);
    model->numberOfCCPs = 2;
    SystemRecord& a = model->systems[0];
    SetRecordText(a.name, "Main Bar");
    a.nodeSlots[0].type = kNodePop;
    a.nodes[0].outputCount = 12;
    a.nodeSlots[1].type = kNodePod;
    SetRecordText(a.nodes[1].name, "Well");
    a.nodes[1].outputCount = 4;
    a.nodeSlots[2].type = kNodePod;
    SetRecordText(a.nodes[2].name, "Back");
    a.nodes[2].outputCount = 6;
    SystemRecord& b = model->systems[1];
    SetRecordText(b.name, "Patio");
    b.nodeSlots[2].type = kNodePod;
    SetRecordText(b.nodes[2].name, "Deck");
    b.nodes[2].outputCount = 24;
    // Both systems get status files, so the copy has one to replace on B.
    for (int s : {0, 1})
        ASSERT_EQ(store->SaveNodeStatus(s), 0);
    ASSERT_EQ(store->SaveSystems(), 0);
    ASSERT_EQ(store->LoadSystems(), 0);
    model->blackBox = true; // the switch setting stays while systems.db is not rewritten
    WriteFile("0pumps_node1.db", std::vector<uint8_t>(40, 1));
    WriteFile("0buttons_node2.db", Records(Buttons(4, 10, "A")));
    WriteFile("0buttons_node3.db", Records(Buttons(6, 40, "A")));
    WriteFile("1buttons_node2.db", Records(Buttons(2, 70, "B")));
    WriteFile("1buttons_node3.db", Records(Buttons(24, 80, "B")));

    // The folder as it is before the copy, compared after the held files are let go.
    const auto before = FolderFiles(dir);
    CopyStop stop;
    {
        // The holds last only through the copy; the block ends before the folder is compared.
        HeldFile held(dir / c.held);
        ASSERT_TRUE(held.Held());
        std::optional<HeldFile> alsoHeld;
        if (c.alsoHeld) {
            alsoHeld.emplace(dir / c.alsoHeld);
            ASSERT_TRUE(alsoHeld->Held());
        }
        stop = CopySystem(*store, *model, 0, 1);
    }
    // The stop names system B, the node index and file that failed, and says nothing of B was left
    // changed.
    EXPECT_EQ(stop.system, 1);
    EXPECT_EQ(stop.node, c.node);
    EXPECT_EQ(stop.file, c.held);
    EXPECT_EQ(stop.left, CopyLeft::nothing);
    EXPECT_TRUE(FolderFiles(dir) == before) << "a file of the data folder changed, came or went";

    // The model is what a start on these files loads.
    const auto loaded = std::make_unique<SystemModel>();
    TableStore reader(*loaded);
    reader.SetDataDir(dir.string());
    reader.RegisterTables();
    ASSERT_EQ(reader.LoadSystems(), 0);
    ASSERT_EQ(reader.LoadNodeStatus(1), 0);
    for (int k = 0; k < kNodesPerSystem; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(model->systems[1].nodeSlots[k].type, loaded->systems[1].nodeSlots[k].type);
        EXPECT_STREQ(model->systems[1].nodes[k].name, loaded->systems[1].nodes[k].name);
        EXPECT_EQ(model->systems[1].nodes[k].outputCount, loaded->systems[1].nodes[k].outputCount);
    }
    EXPECT_STREQ(model->systems[1].name, loaded->systems[1].name);
    EXPECT_STREQ(model->systems[1].name, "Patio");
    EXPECT_EQ(model->systems[1].nodeSlots[2].type, kNodePod);
    EXPECT_EQ(model->systems[1].nodes[2].outputCount, 24);
    EXPECT_TRUE(model->blackBox);
}

// Both whole-system files, one node file, and that node file together with a later one, which
// checks that the copy names the first and goes no further.
INSTANTIATE_TEST_SUITE_P(Files, SystemCopyStops,
                         ::testing::Values(SystemCopyFailure{"systems.db", -1}, SystemCopyFailure{"1buttons_node2.db", 1},
                                           SystemCopyFailure{"1buttons_node2.db", 1, "1buttons_node3.db"},
                                           SystemCopyFailure{"1status.db", -1}),
                         [](const ::testing::TestParamInfo<SystemCopyFailure>& info) {
                             // Test names come from the held file, with a suffix when a later
                             // node's file is held too.
                             return CaseName(info.param.held) + (info.param.alsoHeld ? "AndALaterNode" : "");
                         });

} // namespace
