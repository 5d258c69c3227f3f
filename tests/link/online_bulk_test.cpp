// The bulk commands without a window: the per-system loop against a recording host, the node
// list, the pour-time pattern and the default bases.
#include "link/CommGateway.h"
#include "link/NodeSelection.h"
#include "link/OnlineBulk.h"
#include "link/OnlineData.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>
#include <memory>

namespace {

// Owns a SystemModel and the CustomerTables built on it. `model` is declared first because members
// are constructed in declaration order, and `tables` takes `*model` in its initializer.
struct Tables {
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CustomerTables> tables = std::make_unique<CustomerTables>(*model);
    Tables()
    {
        // Sets activeSystems from liveSystems, then marks every base pour time -1. A test can then
        // tell which bases a call wrote: PodTables checks -1 for each button that must stay
        // untouched.
        model->activeSystems = model->liveSystems;
        for (auto& s : model->basePourTimes)
            for (auto& n : s)
                for (int32_t& b : n)
                    b = -1;
    }
};

// Records what the loop asks of the window; the status read puts `line` into the live copy.
class RecordingHost : public BulkLoopHost {
public:
    // Implements BulkLoopHost by appending each call to `calls` as text. A test can then compare
    // the exact order of closes, opens, loads, operations and status lines with one QStringList.
    explicit RecordingHost(SystemModel& m) : model(m) {}
    SystemModel& model;
    QStringList calls;
    std::map<int, int> openResult;   // by port
    std::map<int, int32_t> statusResult; // by system
    // Node types that the bulk status read copies into the live copy, per system and slot. A zero
    // entry is written as kNodeEmpty, so a slot left at 0 reads back as empty.
    char line[kMaxSystems][kNodesPerSystem] = {};
    bool keepClosed = false;
    std::set<int> unloadable; // systems whose tables cannot all be read

    void CloseCommLink() override { calls << "close"; }
    int OpenCommLink(int32_t port, int32_t) override
    {
        calls << QStringLiteral("open %1").arg(port);
        // An unset port opens with 0. Tests set a nonzero value (20) to make one system's link
        // fail to open.
        return openResult.count(port) ? openResult[port] : 0;
    }
    bool LinkUp() override { return true; }
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops) override
    {
        calls << QStringLiteral("run %1 %2 %3 %4 %5").arg(system).arg(node).arg(first).arg(count).arg(ops, 0, 16);
        // Only kBulkStatusRead touches the live copy; any other operation is just recorded. The
        // ops argument is logged in base 16.
        if (ops == kBulkStatusRead)
            for (int i = 0; i < kNodesPerSystem; ++i)
                model.liveSystems[system].nodeSlots[i].type = line[system][i] ? line[system][i] : kNodeEmpty;
        // Result per system, 0 when unset. Tests use 2000 for a status that cannot be read and
        // commWaitCancelled for a cancel.
        return statusResult.count(system) ? statusResult[system] : 0;
    }
    int LoadSystemNodeArrays(int system) override
    {
        calls << QStringLiteral("load %1").arg(system);
        // Fails with -1 for systems listed in `unloadable` and succeeds otherwise.
        return unloadable.count(system) ? -1 : 0;
    }
    void ShowStatusText(const QString& text) override { calls << "status " + text; }
    // When true, the loop must not reopen the link once it ends; the last part of
    // OptionsOfTheClearAndTheImports checks this.
    bool KeepLinkClosed() override { return keepClosed; }
};

// Runs RunBulkLoop over three systems against RecordingHost. The POD step records what it was
// given, and the closing callback counts its calls.
class BulkLoop : public ::testing::Test {
protected:
    Tables t;
    SystemModel& m = *t.model;
    RecordingHost host{m};
    NodeSelection chosen;
    QStringList pods; // "system pod pop" as each POD step saw it
    // Keyed by system * 16 + pod: system C's slot 2 is 2 * 16 + 2 = 34. An unset key makes the POD
    // step return 0.
    std::map<int, int32_t> podResult; // by system * 16 + pod
    int closings = 0;

    void SetUp() override
    {
        // Systems A, B, C on COM 1, 2, 3; the current one is B with its own selection.
        for (int s = 0; s < 3; ++s) {
            // Each system gets port s + 1, a POP in slot 0 and PODs in slots 2, 3 and 5 tied to
            // POP 1, which ValidConnectedPop turns into slot 0. The status read reports the same
            // types, so these slots answer as PODs.
            SystemRecord& sys = m.systems[s];
            sys.comPort = s + 1;
            sys.nodeSlots[0].type = kNodePop;
            for (int n : {2, 3, 5}) {
                sys.nodeSlots[n].type = kNodePod;
                sys.nodes[n].connectedPop = 1;
                host.line[s][n] = kNodePod;
            }
            host.line[s][0] = kNodePop;
        }
        // System A's slot 3 (shown as POD #4) has connectedPop 0. Slot 5's value 3 points at slot
        // 2, which is a POD, so both fail the POP check.
        m.systems[0].nodes[3].connectedPop = 0;   // no POP
        m.systems[0].nodes[5].connectedPop = 3;   // names a POD slot: no POP either
        // Slot 4 reads back empty, so choosing it gives a POD that does not answer.
        host.line[0][4] = 0;
        m.numberOfCCPs = 3;
        // System B (index 1) is current, with POD slot 5 and POP slot 0. The loop must put all
        // three back after visiting the other systems.
        m.currentSystem = 1;
        m.selectedPod = 5;
        m.selectedPop = 0;
    }

    // The POD step first checks that the loop made the system and the POD current. It then logs
    // "system pod pop" using selectedPop as the loop set it.
    BulkLoopReport Run(const BulkLoopOptions& options = {})
    {
        return RunBulkLoop(m, *t.tables, host, chosen, options,
                           [this](int s, int pod, BulkPodNote&) -> int32_t {
                               EXPECT_EQ(m.currentSystem, s);
                               EXPECT_EQ(m.selectedPod, pod);
                               pods << QStringLiteral("%1 %2 %3").arg(s).arg(pod).arg(m.selectedPop);
                               return podResult.count(s * 16 + pod) ? podResult[s * 16 + pod] : 0;
                           },
                           [this] { ++closings; });
    }
};

TEST_F(BulkLoop, VisitsTheChosenSystemsInTurnAndRestoresTheCurrentOne)
{
    // System A's slots 2, 3 and 4 and system C's slot 5 are chosen. B, the current system, has
    // nothing chosen but is still loaded and reopened at the end.
    chosen.chosen[0][2] = chosen.chosen[0][3] = chosen.chosen[0][4] = 1;
    chosen.chosen[2][5] = 1;
    const BulkLoopReport report = Run();

    EXPECT_EQ(pods, QStringList({"0 2 0", "2 5 0"}));
    // For each system: close, open its port, load its tables, read status, then do its PODs; A's
    // slot 3 is skipped with a status line. B is then loaded, reopened and its status read again.
    EXPECT_EQ(host.calls, QStringList({"close", "open 1", "load 0", "run 0 0 0 0 2003", "status POD #4 skipped: it has no valid POP.",
                                       "close", "open 3", "load 2", "run 2 0 0 0 2003",
                                       "load 1", "close", "open 2", "run 1 0 0 0 2003"}));
    EXPECT_EQ(m.currentSystem, 1);
    EXPECT_EQ(m.selectedPod, 5);
    EXPECT_EQ(m.selectedPop, 0);
    EXPECT_EQ(closings, 1);
    // Two PODs are done (A's slot 2 and C's slot 5). The misses keep the loop's order, and the
    // summary numbers nodes from 1, so slot 4 appears as POD #5.
    EXPECT_EQ(report.podsDone, 2);
    ASSERT_EQ(report.missed.size(), 2u);
    EXPECT_EQ(report.missed[0].miss, BulkMiss::noValidPop);
    EXPECT_EQ(report.missed[1].miss, BulkMiss::notAnswering);
    EXPECT_EQ(report.missed[1].node, 4);
    EXPECT_EQ(BulkLoopSummaryText(report, "Not written:"),
              "Not written:\r\n\r\nSystem A, POD #4: it has no valid POP.\r\nSystem A, POD #5: it did not answer as a POD.");
}

TEST_F(BulkLoop, APopSlotThatIsNotAPopIsNoValidPop)
{
    // Slot 5 of A names slot 2 through connectedPop 3, so no POD step runs.
    chosen.chosen[0][5] = 1;
    Run();
    EXPECT_TRUE(pods.isEmpty());
    EXPECT_EQ(ValidConnectedPop(m, 0, 5), -1);
    // connectedPop counts from 1, so 1 gives slot 0. The value 16 names the controller's slot, and
    // both it and a negative node give -1.
    EXPECT_EQ(ValidConnectedPop(m, 0, 2), 0);
    m.systems[0].nodes[2].connectedPop = 16; // the controller's slot
    EXPECT_EQ(ValidConnectedPop(m, 0, 2), -1);
    EXPECT_EQ(ValidConnectedPop(m, 0, -1), -1);
}

TEST_F(BulkLoop, ACancelEndsTheLoopButNotItsEnd)
{
    chosen.chosen[0][2] = chosen.chosen[0][5] = chosen.chosen[2][2] = 1;
    // Slot 5 of A gets a valid POP here, so only the cancel can keep it from running.
    m.systems[0].nodes[5].connectedPop = 1;
    // The first POD step returns commWaitCancelled. Slot 5 and system C are then not visited, but
    // B is still reopened and its status read, and the summary text is empty.
    podResult[0 * 16 + 2] = commWaitCancelled;
    const BulkLoopReport report = Run();
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(pods, QStringList({"0 2 0"}));
    EXPECT_FALSE(host.calls.contains("open 3"));
    EXPECT_EQ(host.calls.mid(host.calls.size() - 3), QStringList({"close", "open 2", "run 1 0 0 0 2003"}));
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(BulkLoopSummaryText(report, "x"), QString());

    // A cancelled status read ends it too.
    pods.clear();
    host.calls.clear();
    // This time A's status read returns commWaitCancelled before any POD step runs.
    host.statusResult[0] = commWaitCancelled;
    EXPECT_TRUE(Run().cancelled);
    EXPECT_TRUE(pods.isEmpty());
    EXPECT_FALSE(host.calls.contains("open 3"));
}

TEST_F(BulkLoop, SystemsThatCannotBeOpenedOrReadAreSkipped)
{
    chosen.chosen[0][2] = chosen.chosen[1][2] = chosen.chosen[2][2] = 1;
    // Port 1 fails to open, so A gets close, open 1 and another close, with no load. B's status
    // result 2000 counts as unreadable, and C's POD step returning -1 counts as an incomplete
    // transfer.
    host.openResult[1] = 20;
    host.statusResult[1] = 2000;
    podResult[2 * 16 + 2] = -1;
    const BulkLoopReport report = Run();
    EXPECT_EQ(pods, QStringList({"2 2 0"}));
    EXPECT_EQ(host.calls.mid(0, 3), QStringList({"close", "open 1", "close"}));
    EXPECT_EQ(BulkLoopSummaryText(report, "Not written:"),
              "Not written:\r\n\r\nSystem A: its link could not be opened.\r\nSystem B: its status could not be "
              "read.\r\nSystem C, POD #3: the transfer did not complete.");

    // A system whose tables cannot all be read is said to be so while its PODs are done, and
    // so is the current one when it cannot be read again at the end.
    pods.clear();
    host.calls.clear();
    host.openResult.clear();
    host.statusResult.clear();
    podResult.clear();
    // A and B fail to load, but their PODs still run. Each failed load gets a status line naming
    // the system.
    host.unloadable = {0, 1};
    Run();
    EXPECT_EQ(pods, QStringList({"0 2 0", "1 2 0", "2 2 0"}));
    EXPECT_EQ(host.calls.mid(0, 4),
              QStringList({"close", "open 1", "load 0", "status Not every setup file of System A could be read."}));
    EXPECT_TRUE(host.calls.contains("status Not every setup file of System B could be read."));
}

TEST_F(BulkLoop, OptionsOfTheClearAndTheImports)
{
    chosen.chosen[0][3] = chosen.chosen[2][2] = chosen.chosen[2][3] = 1;
    BulkLoopOptions clear;
    // Without table loads or the POP check, A's slot 3 runs even though it has no POP, and the
    // loop passes selectedPop as -1.
    clear.loadNodeTables = false;
    clear.requireValidPop = false;
    Run(clear);
    EXPECT_EQ(pods, QStringList({"0 3 -1", "2 2 0", "2 3 0"}));
    EXPECT_FALSE(host.calls.filter("load").size());

    pods.clear();
    BulkLoopOptions stopping;
    stopping.requireValidPop = false;
    // With stopOnPodFailure, C's slot 2 returning 1 stops the loop and sets report.stopped. C's
    // slot 3 is never run.
    stopping.stopOnPodFailure = true;
    podResult[2 * 16 + 2] = 1;
    const BulkLoopReport report = Run(stopping);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(pods, QStringList({"0 3 -1", "2 2 0"}));

    host.calls.clear();
    // With keepClosed, the last recorded call is the close, so the current system's link is not
    // reopened.
    host.keepClosed = true;
    Run();
    EXPECT_EQ(host.calls.last(), "close") << "the user asked for the Setup tab: no link is opened again";
}

// ---- Node list ---------------------------------------------------------------------------------

TEST(NodeList, RowsOfTheSystemsInUseByType)
{
    Tables t;
    SystemModel& m = *t.model;
    // Only the first two systems count as in use, so system C's POD is left out of every list.
    m.numberOfCCPs = 2;
    for (auto& sys : m.systems)
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
    m.systems[0].nodeSlots[0].type = kNodePop;
    m.systems[0].nodeSlots[2].type = kNodePod;
    // A named POD shows its name after the type, as "POD: Bar". B's POD in slot 0 has no name and
    // shows just "POD".
    std::strcpy(m.systems[0].nodes[2].name, "Bar");
    m.systems[1].nodeSlots[0].type = kNodePod;
    // Slot 15 holds the controller, which the CCP filter lists as "CCP".
    m.systems[1].nodeSlots[15].type = kNodeController;
    m.systems[2].nodeSlots[1].type = kNodePod; // system C is not in use

    const std::vector<NodeListRow> pods = NodeListRows(m, nodeFilterPod);
    ASSERT_EQ(pods.size(), 2u);
    EXPECT_EQ(pods[0].systemText, "System A");
    EXPECT_EQ(pods[0].nodeText, "Node #3");
    EXPECT_EQ(pods[0].typeText, "POD: Bar");
    EXPECT_EQ(pods[1].system, 1);
    EXPECT_EQ(pods[1].node, 0);
    EXPECT_EQ(pods[1].typeText, "POD");
    // Filters combine as bits. Rows come in system order, so A's POP comes before B's controller.
    const std::vector<NodeListRow> others = NodeListRows(m, nodeFilterPop | nodeFilterCcp);
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].typeText, "POP");
    EXPECT_EQ(others[1].typeText, "CCP");
    // The two systems in use give 32 slots; four are filled, leaving 28 empty rows.
    EXPECT_EQ(NodeListRows(m, nodeFilterEmpty).size(), 32u - 4u);
}

// ---- Pour-time pattern ----------------------------------------------------------------------------

PourTimePattern Pattern(std::initializer_list<std::tuple<int, int, const char*>> cells)
{
    // PatternFromCells calls back with item k and size j. A cell not in the list gives an empty
    // string.
    return PatternFromCells([&](int k, int j) {
        for (auto [item, size, text] : cells)
            if (item == k && size == j)
                return QString(text);
        return QString();
    });
}

TEST(PourPattern, WordSelectionFromTheFilledCells)
{
    // Each case lists its filled cells and the expected word mask. A full item A gives 8, leaving
    // out PS2 gives 8 + 2, leaving out PS2 and PS3 gives 8 + 2 + 4, and a value only outside item
    // A gives 0.
    struct Case {
        const char* what;
        PourTimePattern pattern;
        uint8_t words;
    } cases[] = {
        {"item A whole", Pattern({{0, 0, "100"}, {0, 1, "150"}, {0, 2, "200"}}), 8},
        {"PS2 left out", Pattern({{0, 0, "100"}, {0, 2, "200"}}), 8 + 2},
        {"PS1 only", Pattern({{0, 0, "100"}}), 8 + 2 + 4},
        {"one value in row C", Pattern({{2, 1, "7"}}), 0},
        {"a cell that is not a number still counts", Pattern({{4, 0, "x"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternWordSelect(c.pattern), c.words) << c.what;
    // A cell of spaces counts as empty and "0" counts as a value. A cell that does not parse still
    // counts as filled but stores 0.
    EXPECT_TRUE(PatternIsEmpty(Pattern({{0, 0, "  "}})));
    EXPECT_FALSE(PatternIsEmpty(Pattern({{3, 2, "0"}})));
    EXPECT_EQ(Pattern({{4, 0, "x"}}).value[4][0], 0);

    // A valid cell is either empty or, once trimmed, a whole number from 0 to 65535.
    for (const char* good : {"", " 12 ", "0", "65535"})
        EXPECT_TRUE(PatternCellValid(good)) << good;
    for (const char* bad : {"65536", "-1", "12x", "1.5"})
        EXPECT_FALSE(PatternCellValid(bad)) << bad;
}

// The first button is `start`, and the last is the smallest of `end`, the POD's last button and
// 255. Nothing is returned when `start` is not below the button count: start 5 with 5 buttons
// gives false.
TEST(PourPattern, ButtonRangeIsClampedToThePod)
{
    struct Case {
        int start, end, buttons;
        bool any;
        int first, last;
    } cases[] = {
        {0, 9, 5, true, 0, 4},      // end past the POD's buttons
        {4, 9, 5, true, 4, 4},      // only its last button
        {5, 9, 5, false, 0, 0},     // the POD ends before the start
        {0, 300, 256, true, 0, 255},
        {0, 300, 300, true, 0, 255}, // never past the tables
        {0, 3, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // `first` and `last` start at -1 and are checked only when the call reports a range.
        int first = -1, last = -1;
        ASSERT_EQ(PatternButtonRange(c.start, c.end, c.buttons, first, last), c.any) << c.start << " " << c.end;
        if (c.any) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST(PourPattern, EmptyCellsOfTheImageAndOfTheLiveCopy)
{
    Tables t;
    NodeRecord& image = t.model->systems[0].nodes[2];
    NodeRecord& live = t.model->liveSystems[0].nodes[2];
    // Fills buttons 0-3 with base + 100 * item + 10 * size + button, so every cell is distinct.
    // For example, image button 1, item A, size 2 is 1000 + 10 + 1 = 1011.
    auto fill = [](NodeRecord& n, int32_t base) {
        for (int b = 0; b < 4; ++b)
            for (int k = 0; k < kItemsPerButton; ++k)
                for (int j = 0; j < kPourSizes; ++j)
                    n.pourTimes[b][k][j] = base + 100 * k + 10 * j + b;
    };
    fill(image, 1000);
    fill(live, 5000);

    // PS2 left out: the write still sends all three words of item A; PS2 stays as it was.
    const PourTimePattern ps2Out = Pattern({{0, 0, "100"}, {0, 2, "300"}});
    EXPECT_TRUE(PatternSendsEmptyCells(ps2Out, PatternWordSelect(ps2Out)));
    // Both copies are patched on buttons 1 and 2. They end up matching the pattern in the same
    // way, because the left-out PS2 keeps its old value in each.
    ApplyPattern(ps2Out, PatternWordSelect(ps2Out), 1, 2, image, false);
    ApplyPattern(ps2Out, PatternWordSelect(ps2Out), 1, 2, live, true);
    for (NodeRecord* n : {&image, &live}) {
        const int32_t base = n == &image ? 1000 : 5000;
        EXPECT_EQ(n->pourTimes[1][0][0], 100);
        EXPECT_EQ(n->pourTimes[1][0][1], base + 11);
        EXPECT_EQ(n->pourTimes[2][0][2], 300);
        EXPECT_EQ(n->pourTimes[1][1][0], base + 101) << "item B is not sent";
        EXPECT_EQ(n->pourTimes[0][0][0], base) << "button 1 is outside the range";
        EXPECT_EQ(n->pourTimes[3][0][0], base + 3);
    }

    // Only PS2 given: sizes 2 and 3 go out, size 3 as it was.
    const PourTimePattern ps2Only = Pattern({{0, 1, "250"}});
    // Applied to button 0 of the live copy: PS2 takes 250, PS3 is sent but keeps 5020 (5000 + 10 *
    // 2), and PS1 keeps 5000.
    ApplyPattern(ps2Only, PatternWordSelect(ps2Only), 0, 0, live, true);
    EXPECT_EQ(live.pourTimes[0][0][1], 250);
    EXPECT_EQ(live.pourTimes[0][0][2], 5020);
    EXPECT_EQ(live.pourTimes[0][0][0], 5000);

    // A value in row C: every item and size; on the image empty cells count as 0, on the live
    // copy they keep the POD's values.
    const PourTimePattern rowC = Pattern({{2, 1, "7"}});
    EXPECT_TRUE(PatternSendsEmptyCells(rowC, PatternWordSelect(rowC)));
    // Button 3 only. On the image every other cell becomes 0, while the live copy keeps 5003 for
    // item A size 1 and 5000 + 400 + 20 + 3 = 5423 for item E size 3.
    ApplyPattern(rowC, PatternWordSelect(rowC), 3, 3, image, false);
    ApplyPattern(rowC, PatternWordSelect(rowC), 3, 3, live, true);
    EXPECT_EQ(image.pourTimes[3][2][1], 7);
    EXPECT_EQ(image.pourTimes[3][0][0], 0);
    EXPECT_EQ(image.pourTimes[3][4][2], 0);
    EXPECT_EQ(live.pourTimes[3][2][1], 7);
    EXPECT_EQ(live.pourTimes[3][0][0], 5003);
    EXPECT_EQ(live.pourTimes[3][4][2], 5423);

    const PourTimePattern whole = Pattern({{0, 0, "1"}, {0, 1, "2"}, {0, 2, "3"}});
    // Neither a full item A nor PS1 alone sends an empty cell.
    EXPECT_FALSE(PatternSendsEmptyCells(whole, PatternWordSelect(whole)));
    const PourTimePattern ps1Only = Pattern({{0, 0, "1"}});
    EXPECT_FALSE(PatternSendsEmptyCells(ps1Only, PatternWordSelect(ps1Only)));
}

class PodTables : public ::testing::Test {
protected:
    Tables t;
    static constexpr int kPod = 2;

    void SetUp() override
    {
        t.model->currentSystem = 0;
        // Pour style 1 has 44 and 60 ml as its first two amounts. Four buttons on pump 1 with
        // solenoids 1-4 use it; button 3 then becomes a cocktail and button 4 names a pour style
        // that does not exist.
        PourStyleRecord p;
        p.id = 1;
        p.amounts[0] = 44;
        p.amounts[1] = 60;
        t.tables->pourStyles.push_back(p);
        // Set after the push_back, so the pointer refers to the element actually stored in
        // pourStyles.
        t.tables->pourStyleById.push_back(&t.tables->pourStyles[0]);
        t.tables->pourStyleMaxId = t.tables->pourStyleCount = 1;
        auto& buttons = t.tables->buttons[kPod];
        buttons.resize(4);
        for (int i = 0; i < 4; ++i) {
            buttons[size_t(i)].number = i + 1;
            buttons[size_t(i)].pourStyle = 1;
            buttons[size_t(i)].pump = 1;
            buttons[size_t(i)].solenoid = i + 1;
        }
        buttons[2].pourStyle = -1; // a cocktail
        buttons[3].pourStyle = 7;  // no such pour style
        t.tables->buttonCount[kPod] = 4;
    }
    // A reference into basePourTimes for system 0 and this POD, so a test can both set and check
    // one button's base.
    int32_t& Base(int b) { return t.model->basePourTimes[0][kPod][b]; }
};

TEST_F(PodTables, PatternBasesOnlyForBrandButtonsAndOnlyWithSizeOne)
{
    // Button 1's old base of 500 must give way to the written size-1 time of 1200. The range 1-5
    // covers buttons 1-3 of the table and one button past them.
    Base(1) = 500;
    NodeRecord& written = t.model->liveSystems[0].nodes[kPod];
    for (int b = 0; b < 6; ++b)
        written.pourTimes[b][0][0] = 1200;
    const PourTimePattern ps2Out = Pattern({{0, 0, "1200"}, {0, 2, "300"}});
    // PS1 is among the sent sizes, so bases are taken. Buttons 2 and 3 are skipped as a cocktail
    // and an unknown pour style, and 4 lies past the POD's four buttons.
    TakePatternBases(*t.model, *t.tables, 0, kPod, 1, 5, written, PatternWordSelect(ps2Out));
    EXPECT_EQ(Base(0), -1) << "outside the range";
    EXPECT_EQ(Base(1), 1200);
    EXPECT_EQ(Base(2), -1) << "a cocktail has no base";
    EXPECT_EQ(Base(3), -1) << "no valid pour style";
    EXPECT_EQ(Base(4), -1) << "not a button of the POD";

    const PourTimePattern ps1Out = Pattern({{0, 1, "150"}});
    written.pourTimes[0][0][0] = 150;
    // With only PS2 given, no base is taken: button 0 stays -1 despite its written 150, and button
    // 1 keeps 1200.
    TakePatternBases(*t.model, *t.tables, 0, kPod, 0, 3, written, PatternWordSelect(ps1Out));
    EXPECT_EQ(Base(0), -1);
    EXPECT_EQ(Base(1), 1200);
}

TEST_F(PodTables, DefaultBasesForUncalibratedBrandButtons)
{
    Base(1) = 2000;
    Base(0) = 0;
    // Button 0, a brand with base 0, gets 44 ml x 40.577 = 1785.388, truncated to 1785. Button 1
    // keeps its calibrated 2000, and the cocktail and the button with an unknown pour style stay
    // -1.
    GiveDefaultBases(*t.model, *t.tables, 0, kPod);
    EXPECT_EQ(Base(0), 1785) << "44 ml at the uncalibrated factor";
    EXPECT_EQ(Base(1), 2000);
    EXPECT_EQ(Base(2), -1);
    EXPECT_EQ(Base(3), -1);
}

} // namespace
