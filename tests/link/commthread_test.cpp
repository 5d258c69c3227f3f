// The link worker and the request gateway on an in-memory link and virtual time. A small fake
// controller answers by command; the worker's loop is driven pass by pass on the test thread.
#include "link/CommErrors.h"
#include "link/CommGateway.h"
#include "link/CommThread.h"
#include "link/MemoryLink.h"
#include "tests/link/FakeController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Host for the tests. Synchronise runs each call at once on the calling thread, so a pass driven
// on the test thread has its effects in place before RunPass returns. The last text given to each
// status panel is kept: the tests read panel 0 for the online state and panel 1 for the system or
// error line.
class RecordingHost : public CommThreadHost {
public:
    void Synchronise(const std::function<void()>& call) override
    {
        // Only the number of synchronised calls is recorded; the call itself runs here, with no
        // hand-over to another thread.
        ++calls;
        call();
    }
    void SetStatusPanel(int panel, const QString& text) override { panels[panel] = text; }
    int calls = 0;
    QString panels[2];
};

// Members are built in declaration order and destroyed in reverse. The worker holds the link,
// clock, model, host and both atomics, so it is built last and destroyed before any of them. The
// fake controller hooks the link's writes as it is built, so every byte the worker sends is
// answered from within that write.
class Worker : public ::testing::Test {
protected:
    VirtualClock clock;
    MemoryLink link{clock};
    FakeController ctl{link};
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    RecordingHost host;
    // Reads 1 while no worker is running. TerminateBeforeStartFinishesAtOnce sets it to 0 and
    // expects the worker to put it back to 1, and the real-thread test expects 0 once the worker
    // is ready.
    std::atomic<uint8_t> commThreadFinished{1};
    // The value sent by single-node parameter writes: 0x2A goes out as the data line "H2A\r".
    std::atomic<int32_t> onlineWriteValue{0};
    std::unique_ptr<TCommThread> thread =
        std::make_unique<TCommThread>(link, clock, *model, host, CommThreadShared{commThreadFinished, onlineWriteValue});

    // The record the worker fills from the controller. model->systems holds the setup values that
    // table writes send, which is why the tests that write set outputCount in both.
    SystemRecord& live(int s = 0) { return model->liveSystems[s]; }

    // Keeps the fake controller's status reply and the live record in step, so a status read
    // reports the same node type that the test placed in the live slot.
    void SetSlot(int node, char type)
    {
        // The 48-character status reply holds three characters for each of nodes 0 to 15, with the
        // type third; for node 2 the index is 3*2+2 = 8.
        ctl.status[size_t(3 * node + 2)] = type;
        live().nodeSlots[node].type = type;
    }
    // Hands the order over as the prompt does and runs passes until it reports an outcome.
    CommWait::Outcome RunToOutcome(uint32_t ops, int node = -1, int first = 0, int count = 0, int limit = 200)
    {
        CommWait wait;
        // Builds for system 0, where node -1 means every node. The bytes stay in wait.request
        // until Begin and the later ticks hand them over.
        BuildCommRequest(*model, wait.request, 0, node, first, count, ops, 0, nullptr);
        wait.Begin(thread.get());
        for (int i = 0; i < limit; ++i) {
            // Ticks before each pass, so an order that a pass completes is reported on the next
            // turn. The finished flag is read afresh each turn, so a worker that has ended is seen
            // as a lost link.
            auto outcome = wait.Tick(thread.get(), false, commThreadFinished.load());
            if (outcome != CommWait::Outcome::keepWaiting) {
                result = wait.result;
                return outcome;
            }
            // A pass that returns false means the worker stopped. Finish is then called, as
            // TerminateDuringATableEndsItWithTenAsAFailure does, and after it the error code and
            // text are checked.
            if (!thread->RunPass())
                thread->Finish();
        }
        // Returning keepWaiting makes the caller's EXPECT_EQ on the outcome fail as well as this
        // message.
        ADD_FAILURE() << "no outcome after " << limit << " passes";
        return CommWait::Outcome::keepWaiting;
    }
    // Runs passes until no request byte is left, for follow-up work such as the model walk that
    // can still run after an outcome. Every pass must return true; a failed ASSERT_TRUE here
    // leaves only Idle, not the test.
    void Idle(int limit = 100)
    {
        for (int i = 0; i < limit && thread->request.AnyRequestByteSet(); ++i)
            ASSERT_TRUE(thread->RunPass());
    }
    // Each test starts on an initialised worker. Initialise returns false when Terminate came
    // first, as TerminateBeforeStartFinishesAtOnce shows.
    void SetUp() override { ASSERT_TRUE(thread->Initialise()); }

    // Stays -99 unless RunToOutcome got an outcome other than keepWaiting.
    int32_t result = -99;
};

// Nodes 2 (POD), 5 (POP) and 15 (controller) appear only in the status reply, so the worker must
// learn their types from it. The model replies "32" for node 2 and "00" for node 5 are what leave
// models 1 and 2 in the checks below.
TEST_F(Worker, StatusRequestRunsSwitchStatusNodeStatusThenModelsAndShowsOnline)
{
    model->systems[0].blackBoxAddress = 1;
    model->systems[0].comPort = 3;
    ctl.status[3 * 2 + 2] = kNodePod;
    ctl.status[3 * 5 + 2] = kNodePop;
    ctl.status[3 * 15 + 2] = kNodeController;
    ctl.replies["R11,2,72,1,8"] = "2901000000000000";  // POD, 42 buttons, 1 LAN error
    ctl.replies["R11,5,72,1,8"] = "0F00030200000000";  // POP, 16 pumps
    ctl.replies["R11,2,72,9,1"] = "32";
    ctl.replies["R11,5,72,9,1"] = "00";

    EXPECT_EQ(RunToOutcome(commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus), CommWait::Outcome::done);
    EXPECT_EQ(result, 0);
    // Lets whatever the order left queued run out, so the command list checked below is complete.
    Idle();

    // The POD's model is read before its valve-connect record is addressed; the model walk then
    // reads only the model not yet known.
    const std::vector<std::string> expected = {
        "\t0",          "R15\r",          "R11,2,72,9,1\r", "R11,5,72,1,8\r",
        "R11,2,72,1,8\r", "R11,2,72,128,15\r", "R11,5,72,9,1\r",
    };
    // Commands drops the "ZZ\r" resyncs and the "H" data lines. The tab-led switch line stays in
    // the list, and the fake controller never replies to it.
    EXPECT_EQ(ctl.Commands(), expected);
    EXPECT_EQ(live().nodeSlots[2].type, kNodePod);
    EXPECT_EQ(live().nodes[2].outputCount, 42);
    EXPECT_EQ(live().nodes[2].lanErrors, 1);
    EXPECT_EQ(live().nodeSlots[2].model, 1);
    EXPECT_EQ(live().nodes[5].outputCount, 16);
    EXPECT_EQ(live().nodes[5].firstNullPump, 4);
    EXPECT_EQ(live().nodes[5].pumpDelay, 2 * 32 + 32);
    EXPECT_EQ(live().nodeSlots[5].model, 2);
    // The worker sets these through the host once the status is read. "System A" names system 0,
    // and "Com 3" comes from comPort.
    EXPECT_EQ(host.panels[0], "ONLINE");
    EXPECT_EQ(host.panels[1], "Viewing Corvane System A on Com 3");
}

// All three slots hold POPs, but only node 2's model reply is scripted; nodes 0 and 1 get the fake
// controller's default reply of zeros.
TEST_F(Worker, StatusRequestEndsOnlyAfterTheModelWalk)
{
    SetSlot(0, kNodePop);
    SetSlot(1, kNodePop);
    SetSlot(2, kNodePop);
    ctl.replies["R11,2,72,9,1"] = "32";
    // No Idle follows, because the outcome itself must come only after the walk; the request is
    // already empty at this point.
    EXPECT_EQ(RunToOutcome(commOpReadStatus | commOpReadNodeStatus), CommWait::Outcome::done);
    // The walk reads one model a pass and is done a pass after the last read went out.
    EXPECT_FALSE(thread->request.AnyRequestByteSet());
    EXPECT_EQ(ctl.Count("R11,2,72,9,1"), 1);
    EXPECT_EQ(live().nodeSlots[2].model, 1);
    // The walk's cursor is back at 0 once the walk is done.
    EXPECT_EQ(thread->request.nodeCursor.load(), 0);
}

// Each all-nodes flag order must write only the nodes whose state differs from the goal. The
// expected lists hold only headers, because Commands drops the "H" data lines.
TEST_F(Worker, AllNodesFlagWritesWalkOnlyQualifyingNodes)
{
    struct Case {
        uint32_t op;
        std::vector<std::string> headers;
    };
    // PODs 1 and 4 (4 locked, 1 purging), POP 7 with LAN errors and an unlocked lock.
    auto prepare = [&] {
        // prepare resets slots, nodes and models before every case. Writes are mirrored into the
        // live record, so without the reset one case would change the state the next case starts
        // from.
        for (int n = 0; n < kWorkingNodes; ++n)
            live().nodeSlots[n].type = kNodeEmpty;
        live().nodeSlots[1].type = kNodePod;
        live().nodeSlots[4].type = kNodePod;
        live().nodeSlots[7].type = kNodePop;
        live().nodes[1] = {};
        live().nodes[4] = {};
        live().nodes[7] = {};
        live().nodes[4].podLock = 1;
        live().nodes[1].purge = 1;
        live().nodes[7].lanErrors = 3;
        live().nodes[4].lanErrors = 2;
        for (int n = 0; n < kWorkingNodes; ++n)
            live().nodeSlots[n].model = 0;
    };
    // SetPODLock skips POD 4, which is already locked. ClearPODLock and SetPurge write only POD 4,
    // since POD 1 is unlocked and already purging. ClearLANErrors writes the two nodes that have
    // errors, and ClearECR writes nothing on this state.
    const Case cases[] = {
        {commOpSetPODLock, {"R27,1,72,4,1\r"}},
        {commOpClearPODLock, {"R27,4,72,4,1\r"}},
        {commOpSetPurge, {"R27,4,72,3,1\r"}},
        {commOpSetPOPLock, {"R27,7,72,5,1\r"}},
        {commOpSetECR, {"R27,1,72,5,1\r", "R27,4,72,5,1\r"}},
        {commOpClearLANErrors, {"R27,4,72,2,1\r", "R27,7,72,2,1\r"}},
        {commOpClearECR, {}},
    };
    for (const Case& c : cases) {
        prepare();
        // Each case starts from an empty list, so Commands shows only the bytes of this order.
        ctl.sent.clear();
        EXPECT_EQ(RunToOutcome(c.op), CommWait::Outcome::done) << c.op;
        EXPECT_EQ(ctl.Commands(), c.headers) << c.op;
        EXPECT_EQ(thread->request.nodeCursor.load(), 0);
        if (c.op == commOpClearLANErrors) {
            // Mirrored: that is what ends the walk.
            EXPECT_EQ(live().nodes[4].lanErrors, 0);
            EXPECT_EQ(live().nodes[7].lanErrors, 0);
        }
    }
}

// POD 3 is already locked, so a single pass both finds nothing to write and clears the order, with
// no bytes sent.
TEST_F(Worker, AllNodesPassOverAnAlreadyDoneSystemInOnePass)
{
    live().nodeSlots[3].type = kNodePod;
    live().nodes[3].podLock = 1;
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, -1, 0, 0, commOpSetPODLock, 0, nullptr);
    wait.Begin(thread.get());
    ASSERT_TRUE(thread->RunPass());
    EXPECT_FALSE(thread->request.AnyRequestByteSet());
    EXPECT_TRUE(ctl.Commands().empty());
}

// POP 3 must be skipped. Each POD gets its tally-flag header twice, and the data lines H00 and H01
// appear once per POD, which is two of each across the two PODs.
TEST_F(Worker, ClearingAllTalliesWritesEachPodOnceAndNeverAPop)
{
    live().nodeSlots[2].type = kNodePod;
    live().nodeSlots[3].type = kNodePop;
    live().nodeSlots[5].type = kNodePod;
    EXPECT_EQ(RunToOutcome(commOpClearTallies), CommWait::Outcome::done);
    const std::vector<std::string> expected = {"R27,2,72,6,1\r", "R27,2,72,6,1\r", "R27,5,72,6,1\r",
                                               "R27,5,72,6,1\r"};
    EXPECT_EQ(ctl.Commands(), expected);
    EXPECT_EQ(ctl.Count("H00\r"), 2);
    EXPECT_EQ(ctl.Count("H01\r"), 2);
}

// With node -1 each of these writes ends with result 0 yet sends nothing at all, not even a
// resync. With node 6 the write sends one header and then onlineWriteValue as two hex digits.
TEST_F(Worker, ParameterWriteForAllNodesSendsNothing)
{
    for (uint32_t op : {commOpWriteMax, commOpWriteFirstNullPump, commOpWritePumpDelay}) {
        EXPECT_EQ(RunToOutcome(op), CommWait::Outcome::done);
        EXPECT_EQ(result, 0);
    }
    EXPECT_TRUE(ctl.sent.empty());
    onlineWriteValue = 0x2A;
    EXPECT_EQ(RunToOutcome(commOpWriteMax, 6), CommWait::Outcome::done);
    EXPECT_EQ(ctl.Count("R27,6,72,1,1\r"), 1);
    EXPECT_EQ(ctl.Count("H2A\r"), 1);
}

TEST_F(Worker, TableOfANodeWhoseModelIsUnknownIsAddressedAfterItsModelRead)
{
    // The slot's model starts unknown, so the model read goes out first. The table header then
    // carries the address 0xC81A as the bytes 200 and 26, followed by a 30-byte record.
    live().nodeSlots[4].type = kNodePod;
    live().nodes[4].outputCount = 10;
    ctl.replies["R11,4,72,9,1"] = "00";  // model 2: pour times at 0xC81A
    EXPECT_EQ(RunToOutcome(commOpReadPourTimes, 4, 0, 1), CommWait::Outcome::done);
    const std::vector<std::string> expected = {"R11,4,72,9,1\r", "R11,4,200,26,30\r"};
    EXPECT_EQ(ctl.Commands(), expected);
    // Known on this link now: a second table transfer reads no model.
    ctl.sent.clear();
    // Record 1 starts 30 bytes later, at 26 + 30 = 56, and this time no model read is sent.
    EXPECT_EQ(RunToOutcome(commOpReadPourTimes, 4, 1, 1), CommWait::Outcome::done);
    EXPECT_EQ(ctl.Commands(), std::vector<std::string>{"R11,4,200,56,30\r"});
}

// Each case uses a new worker, because the failure ends the previous one. Error texts number nodes
// from one, so node 2 shows as #3, and each step reports its own code.
TEST_F(Worker, SilentNodeFailsTheStepWithItsCodeAndEndsTheThread)
{
    struct Case {
        uint32_t op;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {commOpReadTallies, 15, "Error: Failed to read tallies for node #3. (1)"},
        {commOpWriteValveConnects, 40, "Error: Failed while writing valve connects for node #3. (1)"},
        {commOpClearTallies, 46, "Error: Failed while clearing tallies for node #3. (1)"},
        {commOpSetPODLock, 19, "Error: Failed to set POD lock for node #3. (1)"},
        {commOpClearMemory, 48, "Error: Failed while clearing memory for node #3. (1)"},
    };
    // The fake controller tracks the node from the last R10, R11, R26 or R27 header. It stays
    // silent after any header that addresses node 2 until another node is addressed.
    ctl.silent.insert(2);
    for (const Case& c : cases) {
        thread = std::make_unique<TCommThread>(link, clock, *model, host,
                                               CommThreadShared{commThreadFinished, onlineWriteValue});
        ASSERT_TRUE(thread->Initialise());
        live().nodeSlots[2].type = kNodePod;
        live().nodes[2].outputCount = 4;
        model->systems[0].nodes[2].outputCount = 4;
        ctl.sent.clear();
        // Node 2, records 0 to 3. outputCount is set in both the live and the setup record, so
        // every step has records to transfer.
        EXPECT_EQ(RunToOutcome(c.op, 2, 0, 4), CommWait::Outcome::linkLost);
        EXPECT_EQ(result, commWaitLinkLost);
        EXPECT_EQ(thread->errorCode.load(), c.code);
        EXPECT_EQ(thread->errorText, c.text);
        EXPECT_EQ(host.panels[1], c.text);
        EXPECT_TRUE(thread->request.AnyRequestByteSet()) << "the failed step's byte stays set";
        // The last line the worker sends before it ends is the "ZZ\r" resync.
        EXPECT_EQ(ctl.sent.back(), "ZZ\r");
        EXPECT_EQ(commThreadFinished.load(), 1);
        EXPECT_EQ(thread->finished.load(), 1);
    }
}

TEST_F(Worker, FailedSystemStepsAndSwitch)
{
    // lastNode starts at -1 and the status read sends no node header before it, so silencing -1
    // leaves the R15 read unanswered, which gives code 5.
    ctl.silent.insert(-1);
    EXPECT_EQ(RunToOutcome(commOpReadStatus), CommWait::Outcome::linkLost);
    EXPECT_EQ(thread->errorCode.load(), 5);
    EXPECT_EQ(thread->errorText, "Error: Failed to read system status. (1)");
}

TEST_F(Worker, FailedModelReadIsNoErrorAndLeavesModelZero)
{
    live().nodeSlots[1].type = kNodePod;
    // Model 2 is set beforehand to show that a failed read resets the model to 0 rather than
    // keeping the old value.
    live().nodeSlots[1].model = 2;
    ctl.silent.insert(1);
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, 1, 0, 0, commOpReadStatus, 0, nullptr);
    wait.request.readStatus = 0;  // only the model read of node 1
    wait.Begin(thread.get());
    ASSERT_TRUE(thread->RunPass());
    EXPECT_FALSE(thread->request.AnyRequestByteSet());
    EXPECT_EQ(live().nodeSlots[1].model, 0);
    EXPECT_EQ(thread->errorCode.load(), 0);
}

TEST_F(Worker, AFailedModelReadIsTriedAgainAndAnUnknownModelGetsNoTable)
{
    SetSlot(1, kNodePod);
    ctl.replies["R11,1,72,1,8"] = "0900000000000000"; // 10 buttons
    // An empty scripted reply counts as a failed model read: the status order still ends as done,
    // and the model stays 0.
    ctl.replies["R11,1,72,9,1"] = "";                 // a reply that holds no model
    EXPECT_EQ(RunToOutcome(commOpReadStatus | commOpReadNodeStatus), CommWait::Outcome::done);
    Idle();
    EXPECT_EQ(live().nodeSlots[1].model, 0);

    // Before the node's next table on this link its model is asked again, and found.
    ctl.replies["R11,1,72,9,1"] = "00"; // model 2: pour times at 0xC81A
    ctl.sent.clear();
    EXPECT_EQ(RunToOutcome(commOpReadPourTimes, 1, 0, 1), CommWait::Outcome::done);
    EXPECT_EQ(ctl.Commands(), (std::vector<std::string>{"R11,1,72,9,1\r", "R11,1,200,26,30\r"}));
    EXPECT_EQ(live().nodeSlots[1].model, 2);

    // A model that still cannot be read: the tallies are not read at the wrong addresses.
    thread = std::make_unique<TCommThread>(link, clock, *model, host, CommThreadShared{commThreadFinished, onlineWriteValue});
    // The new worker asks for node 1's model again instead of treating it as known from the
    // earlier read.
    ASSERT_TRUE(thread->Initialise());
    ctl.replies["R11,1,72,9,1"] = "";
    ctl.sent.clear();
    EXPECT_EQ(RunToOutcome(commOpReadTallies, 1, 0, 1), CommWait::Outcome::linkLost);
    EXPECT_EQ(thread->errorCode.load(), 15);
    EXPECT_EQ(thread->errorText, "Error: Failed to read tallies for node #2. (1)");
    // The list holds five model reads and nothing else. The tally read never goes out while the
    // model is unknown, and the step then fails with code 15 for node #2.
    EXPECT_EQ(ctl.Commands(), std::vector<std::string>(5, "R11,1,72,9,1\r"));
}

TEST_F(Worker, TerminateDuringATableEndsItWithTenAsAFailure)
{
    live().nodeSlots[0].type = kNodePod;
    live().nodes[0].outputCount = 20;
    model->systems[0].nodes[0].outputCount = 20;
    int writes = 0;
    // writes counts only the "H" data lines. The second data line calls Terminate from inside the
    // write, in the middle of the table.
    link.onWrite = [&](const std::string& bytes) {
        ctl.Answer(bytes);
        if (bytes[0] == 'H' && ++writes == 2)
            thread->Terminate();
    };
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, 0, 0, 20, commOpWriteValveConnects, 0, nullptr);
    wait.Begin(thread.get());
    // The pass reports the stop, and Finish then sets the error. The text ends in "(10)" instead
    // of the "(1)" that a silent node gives.
    EXPECT_FALSE(thread->RunPass());
    thread->Finish();
    EXPECT_EQ(thread->errorCode.load(), 40);
    EXPECT_EQ(thread->errorText, "Error: Failed while writing valve connects for node #1. (10)");
    EXPECT_EQ(ctl.Count("R27,0,"), 2) << "the records before the terminate stay written";
}

TEST_F(Worker, PluOffsetWriteSendsTheSelectedSettingsAndFailsWithFifty)
{
    // Sets the worker's request fields directly, without a CommWait. Offsets 1 and 3 of node 3 are
    // selected, and their values are 6 and 8.
    live().nodes[3].pluOffsets = {5, 6, 7, 8};
    thread->request.nodeCursor = 3;
    thread->request.pluOffsetSelect[1] = 1;
    thread->request.pluOffsetSelect[3] = 1;
    thread->request.writePLUOffsets.store(1, std::memory_order_release);
    // An order given while the settings are still being sent waits: the thread is not idle.
    CommWait next;
    BuildCommRequest(*model, next.request, 0, 7, 0, 1, commOpReadTallies, 0, nullptr);
    // Begins the next order from inside the first R26 write, so the hand-over is attempted while
    // offsets are still being sent.
    link.onWrite = [&](const std::string& bytes) {
        if (bytes.rfind("R26,3,0,", 0) == 0)
            next.Begin(thread.get());
        ctl.Answer(bytes);
    };
    ASSERT_TRUE(thread->RunPass());
    // Only the two selected offsets go out, carrying their values 6 and 8.
    const std::vector<std::string> expected = {"R26,3,0,,1,1,6\r", "R26,3,1,,1,1,8\r"};
    EXPECT_EQ(ctl.Commands(), expected);
    EXPECT_FALSE(thread->SingleWriteInFlight());
    EXPECT_TRUE(next.handOverPending()) << "handed over while an offset was still to be sent";
    // The tally order was never stored into the worker's request, so this pass did not start it.
    EXPECT_FALSE(thread->request.readTallies.load());
    EXPECT_FALSE(thread->request.AnyRequestByteSet());
    link.onWrite = [&](const std::string& bytes) { ctl.Answer(bytes); };

    // Node 3 now gets no reply, so the one selected offset fails the pass with code 50, and the
    // text names node #4.
    ctl.silent.insert(3);
    thread->request.pluOffsetSelect[0] = 1;
    thread->request.writePLUOffsets.store(1, std::memory_order_release);
    EXPECT_FALSE(thread->RunPass());
    EXPECT_EQ(thread->errorCode.load(), 50);
    EXPECT_EQ(thread->errorText, "Error: Failed while writing PLU offset for node #4. (1)");
}

TEST_F(Worker, SingleEntryWriteTakesItsNodeFromTheCursor)
{
    live().nodeSlots[2].type = kNodePod;
    live().nodes[2].outputCount = 30;
    live().nodes[2].pluTable[9] = {0x1234, 0x0042};
    // Node 2's model comes from this reply. The cursor supplies the node, and button 10 counts
    // from one, so its entry is pluTable[9].
    ctl.replies["R11,2,72,9,1"] = "32";  // model 1: PLUs at 0x5C74
    thread->request.nodeCursor = 2;
    thread->request.button = 10;
    thread->request.subIndex = -1;
    thread->request.writeOnePLU.store(1, std::memory_order_release);
    EXPECT_TRUE(thread->SingleWriteInFlight());
    ASSERT_TRUE(thread->RunPass());
    EXPECT_FALSE(thread->SingleWriteInFlight());
    // With PLUs at 0x5C74 (the bytes 92 and 116), button 10 lands at 116 + 9 × 4 = 152 and takes
    // four bytes. The data line holds the two words 0x1234 and 0x0042.
    EXPECT_EQ(ctl.Count("R27,2,92,152,4\r"), 1);
    EXPECT_EQ(ctl.Count("H12340042\r"), 1);

    ctl.silent.insert(2);
    thread->request.writeOneValveConnection.store(1, std::memory_order_release);
    thread->request.group = 1;
    EXPECT_FALSE(thread->RunPass());
    // The button number in this text comes from the request the first write left behind, since
    // only group is set anew.
    EXPECT_EQ(thread->errorText, "Error: Failed while writing valve connection for node #3, button #10. (1)");
}

// Terminate before Initialise: Initialise returns false, yet still marks the worker ready and
// finished and puts the shared flag back from 0 to 1.
TEST_F(Worker, TerminateBeforeStartFinishesAtOnce)
{
    TCommThread t(link, clock, *model, host, CommThreadShared{commThreadFinished, onlineWriteValue});
    t.Terminate();
    commThreadFinished = 0;
    EXPECT_FALSE(t.Initialise());
    EXPECT_EQ(t.ready.load(), 1);
    EXPECT_EQ(t.finished.load(), 1);
    EXPECT_EQ(commThreadFinished.load(), 1);
}

TEST_F(Worker, RealThreadIdlesServesARequestAndEndsWithResync)
{
    // On a real clock the thread and the test share only the atomics and the request.
    RealClock real;
    // The worker gets its own link and fake controller, so the test thread never touches the bytes
    // it exchanges. Every wait below is bounded by real time.
    MemoryLink quietLink(clock);  // never touched by the test thread while the worker runs
    std::atomic<uint8_t> finishedFlag{1};
    auto t = std::make_unique<TCommThread>(quietLink, clock, *model, host,
                                           CommThreadShared{finishedFlag, onlineWriteValue});
    FakeController peer(quietLink);
    live().nodeSlots[0].type = kNodePod;
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, -1, 0, 0, commOpSetPODLock, 0, nullptr);
    // Every wait has an end: a worker that never gets ready fails the test instead of hanging it.
    auto waitUntil = [&real](const std::function<bool()>& done) {
        // Allows 10 000 ms on the real clock, polling every millisecond.
        const int64_t end = real.NowMs() + 10000;
        while (!done() && real.NowMs() < end)
            real.SleepMs(1);
        return done();
    };
    t->Start();
    ASSERT_TRUE(waitUntil([&] { return t->ready.load() != 0; }));
    // The flag reads 0 while the worker is running.
    EXPECT_EQ(finishedFlag.load(), 0);
    wait.Begin(t.get());
    CommWait::Outcome outcome;
    // Allows at most 2000 ticks, one millisecond apart.
    for (int i = 0; i < 2000; ++i) {
        outcome = wait.Tick(t.get(), false, finishedFlag.load());
        if (outcome != CommWait::Outcome::keepWaiting)
            break;
        real.SleepMs(1);
    }
    EXPECT_EQ(outcome, CommWait::Outcome::done);
    EXPECT_EQ(live().nodes[0].podLock, 1);
    t->Terminate();
    ASSERT_TRUE(waitUntil([&] { return t->finished.load() != 0; }));
    EXPECT_EQ(finishedFlag.load(), 1);
    t.reset();
    // After the worker is gone, the last line it sent is the resync.
    EXPECT_EQ(peer.sent.back(), "ZZ\r");
}

// ---- The gateway -------------------------------------------------------------------------------

TEST_F(Worker, RequestBuiltFromOperationBits)
{
    CommRequestRecord r;
    model->systems[1].blackBoxAddress = 0;
    // System 1 has Black Box address 0, so the switch bit builds nothing and leaves the message
    // empty.
    auto plan = BuildCommRequest(*model, r, 1, -1, 0, 0, commOpSwitchSystem, 0, nullptr);
    EXPECT_FALSE(r.AnyRequestByteSet()) << "no switch without a Black Box address";
    EXPECT_TRUE(plan.message.isEmpty());

    model->systems[1].blackBoxAddress = 2;
    plan = BuildCommRequest(*model, r, 1, -1, 0, 0, commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus, 0,
                            nullptr);
    EXPECT_EQ(r.switchSystem.load(), 1);
    EXPECT_EQ(r.readStatus.load(), 1);
    // A status read also sets readModels, the follow-up model walk.
    EXPECT_EQ(r.readModels.load(), 1);
    EXPECT_EQ(r.readNodeStatus.load(), 1);
    EXPECT_EQ(r.switchChar.load(), 9);
    EXPECT_EQ(plan.message, "Reading system data, please wait...");
    EXPECT_FALSE(plan.stampsOnlineWrite);

    // A skip table with button 7 flagged is copied into the request as it stands.
    uint8_t skip[256] = {};
    skip[7] = 1;
    plan = BuildCommRequest(*model, r, 0, 3, 5, 10, commOpReadPourTimes | commOpWritePourTimes | commOpClearMemory,
                            8 | 2, skip);
    EXPECT_EQ(plan.message, "Clearing memory, please wait...") << "the last bit in table order names the text";
    EXPECT_TRUE(plan.stampsOnlineWrite);
    EXPECT_EQ(r.targetNode.load(), 3);
    EXPECT_EQ(r.firstRecord.load(), 5);
    EXPECT_EQ(r.recordCount.load(), 10);
    EXPECT_EQ(r.skipButton[7], 1);
    // The word mask 8|2 = 0b1010 selects words 1 and 3.
    const uint8_t words[4] = {0, 1, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(r.pourTimeWordSelect, r.pourTimeWordSelect + 4),
              std::vector<uint8_t>(words, words + 4));

    // While calibrating, a plain pour-time write no longer stamps the online write, but the
    // from-online variant still does.
    model->calibrating = true;
    EXPECT_FALSE(BuildCommRequest(*model, r, 0, 3, 0, 1, commOpWritePourTimes, 0, nullptr).stampsOnlineWrite);
    EXPECT_TRUE(BuildCommRequest(*model, r, 0, 3, 0, 1, commOpWritePourTimesFromOnline, 0, nullptr).stampsOnlineWrite);
    EXPECT_EQ(BuildCommRequest(*model, r, 0, 3, 0, 1, commOpReadTalliesInBlocks, 0, nullptr).message,
              "Reading tally data (as blocks), please wait...");
}

TEST_F(Worker, HandOverWaitsForAnIdleThreadAndResultsFollowTheThread)
{
    // A model read left from an earlier status request holds the hand-over back.
    thread->request.readModels.store(1);
    thread->request.targetNode = 0;
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, 2, 0, 1, commOpReadTallies, 0, nullptr);
    wait.Begin(thread.get());
    EXPECT_TRUE(wait.handOverPending());
    EXPECT_EQ(wait.Tick(thread.get(), false, false), CommWait::Outcome::keepWaiting);
    // Not handed over yet: the new order's byte is not in the worker's request.
    EXPECT_EQ(thread->request.readTallies.load(), 0);
    thread->request.readModels.store(0);
    EXPECT_EQ(wait.Tick(thread.get(), false, false), CommWait::Outcome::keepWaiting);
    EXPECT_FALSE(wait.handOverPending());
    EXPECT_EQ(thread->request.readTallies.load(), 1);
    EXPECT_EQ(thread->request.targetNode.load(), 2);
    EXPECT_EQ(CurrentNodeText(thread.get()), "System A, Node# 3");

    // Plays the part of the worker finishing: result 0 with the byte cleared gives done.
    thread->lastResult = 0;
    thread->request.readTallies.store(0);
    EXPECT_EQ(wait.Tick(thread.get(), false, false), CommWait::Outcome::done);
    EXPECT_EQ(wait.result, 0);
}

TEST_F(Worker, PromptResultTable)
{
    TCommThread other(link, clock, *model, host, CommThreadShared{commThreadFinished, onlineWriteValue});
    struct Case {
        const char* what;
        bool begunWithThread;
        TCommThread* current;
        bool customerSupport;
        bool finishedFlag;
        CommWait::Outcome outcome;
        int32_t result;
    };
    // Each row sets the thread Begin saw, the thread current at Tick, the Customer Support state
    // and the finished flag. 2000 is the result every linkLost row expects.
    const Case cases[] = {
        {"Customer Support without a link", false, nullptr, true, false, CommWait::Outcome::done, 0},
        {"Customer Support with the link still waits", true, thread.get(), true, false,
         CommWait::Outcome::keepWaiting, 0},
        {"link closed meanwhile", true, nullptr, false, false, CommWait::Outcome::linkLost, 2000},
        {"thread finished", true, thread.get(), false, true, CommWait::Outcome::linkLost, 2000},
        {"a reopened link never answers for the old one", true, &other, false, false,
         CommWait::Outcome::linkLost, 2000},
        {"Customer Support, link closed meanwhile", true, nullptr, true, false, CommWait::Outcome::linkLost, 2000},
    };
    for (const Case& c : cases) {
        // Clearing first means no byte left from the previous row can hold the hand-over back.
        thread->request.Clear();
        CommWait wait;
        BuildCommRequest(*model, wait.request, 0, 1, 0, 1, commOpReadPLUs, 0, nullptr);
        wait.Begin(c.begunWithThread ? thread.get() : nullptr);
        EXPECT_EQ(wait.Tick(c.current, c.customerSupport, c.finishedFlag), c.outcome) << c.what;
        EXPECT_EQ(wait.result, c.result) << c.what;
    }
}

TEST_F(Worker, AThreadReopenedAtTheSameAddressNeverAnswersForTheOldOne)
{
    // The link check may close a failed link and open a new one before the prompt's next tick;
    // the new worker can land where the old one lived.
    alignas(TCommThread) unsigned char storage[sizeof(TCommThread)];
    auto* failed = new (storage) TCommThread(link, clock, *model, host,
                                             CommThreadShared{commThreadFinished, onlineWriteValue});
    CommWait wait;
    BuildCommRequest(*model, wait.request, 0, 1, 0, 0, commOpSetPurge, 0, nullptr);
    wait.Begin(failed);
    failed->~TCommThread();
    auto* reopened = new (storage) TCommThread(link, clock, *model, host,
                                               CommThreadShared{commThreadFinished, onlineWriteValue});
    ASSERT_TRUE(reopened->Initialise());
    EXPECT_EQ(wait.Tick(reopened, false, false), CommWait::Outcome::linkLost);
    EXPECT_EQ(wait.result, commWaitLinkLost);
    reopened->~TCommThread();
}

TEST(CommRequest, NoStepIsDispatchedWhileAnOrderIsBeingHandedOver)
{
    CommRequestRecord r;
    r.readNodeStatus = 1;
    EXPECT_EQ(r.NextStep(), CommStep::readNodeStatus);
    r.handOverCount.fetch_add(1);  // a copy storing its bytes: readStatus may be next
    EXPECT_EQ(r.NextStep(), CommStep::none);
    // Once the second increment completes the hand-over, readStatus is dispatched ahead of the
    // readNodeStatus that was set earlier.
    r.readStatus = 1;
    r.handOverCount.fetch_add(1);
    EXPECT_EQ(r.NextStep(), CommStep::readStatus);
}

TEST(CommErrorTexts, CodesAndMessages)
{
    // Node indexes count from zero and are shown plus one. System-level codes leave the node out,
    // an unknown code gives empty text, and the last number is printed in parentheses.
    EXPECT_EQ(CommErrorMessage(commErrorSwitchSystem, 0, -2), "Error: Failed while trying to switch systems. (-2)");
    EXPECT_EQ(CommErrorMessage(commErrorReadPODStatus, 4, 2), "Error: Failed to read POD status. (2)");
    EXPECT_EQ(CommErrorMessage(commErrorWriteMax, 0, 1), "Error: Failed to button or pump max for node #1. (1)");
    EXPECT_EQ(CommErrorMessage(commErrorWritePumpDelay, 14, 2), "Error: Failed to pump delay for node #15. (2)");
    EXPECT_EQ(CommErrorMessage(commErrorClearLANErrorsAll, 6, 1), "Error: Failed to clear LAN errors for node #7. (1)");
    EXPECT_EQ(CommErrorMessage(commErrorSingleWrite, 1, 2, 12, SingleWriteKind::pourTime),
              "Error: Failed while writing pour time for node #2, button #12. (2)");
    EXPECT_EQ(CommErrorMessage(CommErrorCode(3), 1, 2), "");
    EXPECT_EQ(CommErrorCodeText(15), "Error Code: 15");
}

} // namespace
