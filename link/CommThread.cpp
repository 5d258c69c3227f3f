/*
 * Runs the link's worker thread. After Initialise, each pass drains or pings the line, takes the
 * first step set in the shared order and runs it against the node protocol. The loop ends on
 * termination or on a failed step. Steps aimed at one node finish in one pass. Steps with
 * targetNode -1 handle one node per pass and keep their place in request.nodeCursor, so their byte
 * stays set across passes. Fail posts the error text to the user-interface thread, sets errorCode
 * and returns false, which ends the loop and runs Finish.
 */
#include "link/CommThread.h"

#include <algorithm>

namespace {
struct SlotAndNode {
    const NodeSlotRecord& slot;
    const NodeRecord& node;
};

// A type byte of 0 counts as empty, as well as kNodeEmpty.
bool IsEmptySlot(char type) { return type == kNodeEmpty || type == 0; }

// The node flag written by each flag step, the value, the all-nodes and one-node error codes,
// and which live nodes an all-nodes pass still has to write.
struct FlagStepInfo {
    CommStep step;
    int address;
    int value;
    CommErrorCode allNodes;
    CommErrorCode oneNode;
    bool (*qualifies)(const SlotAndNode&);
};

bool IsPod(const SlotAndNode& n) { return n.slot.type == kNodePod; }
bool IsPop(const SlotAndNode& n) { return n.slot.type == kNodePop; }

// POP lock and ECR share nodeAddrECRPOPLock and the ecrOrPopLock field, and the slot type tells
// which one applies. Each predicate picks only the nodes whose live value still differs from the
// value to be written.
const FlagStepInfo kFlagSteps[] = {
    {CommStep::setPODLock, nodeAddrLockPumpDelay, 1, commErrorSetPODLockAll, commErrorSetPODLock,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.podLock == 0; }},
    {CommStep::setPOPLock, nodeAddrECRPOPLock, 1, commErrorSetPOPLockAll, commErrorSetPOPLock,
     [](const SlotAndNode& n) { return IsPop(n) && n.node.ecrOrPopLock == 0; }},
    {CommStep::setECR, nodeAddrECRPOPLock, 1, commErrorSetECRAll, commErrorSetECR,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.ecrOrPopLock == 0; }},
    {CommStep::setPurge, nodeAddrPurgeFirstNull, 1, commErrorSetPurgeAll, commErrorSetPurge,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.purge == 0; }},
    {CommStep::clearLANErrors, nodeAddrLANErrors, 0, commErrorClearLANErrorsAll, commErrorClearLANErrors,
     [](const SlotAndNode& n) { return !IsEmptySlot(n.slot.type) && n.node.lanErrors != 0; }},
    {CommStep::clearPODLock, nodeAddrLockPumpDelay, 0, commErrorClearPODLockAll, commErrorClearPODLock,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.podLock != 0; }},
    {CommStep::clearPOPLock, nodeAddrECRPOPLock, 0, commErrorClearPOPLockAll, commErrorClearPOPLock,
     [](const SlotAndNode& n) { return IsPop(n) && n.node.ecrOrPopLock != 0; }},
    {CommStep::clearECR, nodeAddrECRPOPLock, 0, commErrorClearECRAll, commErrorClearECR,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.ecrOrPopLock != 0; }},
    {CommStep::clearPurge, nodeAddrPurgeFirstNull, 0, commErrorClearPurgeAll, commErrorClearPurge,
     [](const SlotAndNode& n) { return IsPod(n) && n.node.purge != 0; }},
};

// Returns null for steps outside the table. Every step that RunStep routes to FlagStep has an
// entry.
const FlagStepInfo* FlagStepOf(CommStep step)
{
    for (const FlagStepInfo& f : kFlagSteps)
        if (f.step == step)
            return &f;
    return nullptr;
}

// Wraps past the last working node: node kWorkingNodes - 1 gives 0.
int NextNode(int node) { return node + 1 >= kWorkingNodes ? 0 : node + 1; }

// Shared by all threads. The pre-increment makes the first serial 1, so 0 never names a thread.
std::atomic<uint64_t> gThreadSerial{0};
} // namespace

QString OnlineStatusText(const SystemModel& model, int systemIndex)
{
    // An invalid index shows Com 0. For example, index 1 on port 3 ends in "System B on Com 3".
    int comPort = SystemModel::IsValidSystem(systemIndex) ? model.systems[systemIndex].comPort : 0;
    return QString("Viewing Corvane System ") + QChar('A' + systemIndex) + " on Com " +
           QString::number(comPort);
}

TCommThread::TCommThread(CommLink& link, CommClock& clock, SystemModel& model, CommThreadHost& host,
                         CommThreadShared shared)
    : serial(++gThreadSerial), protocol(link, clock, model), model_(model), host_(host), shared_(shared), clock_(clock)
{
    // The link's ping is for the opener only: the worker's pass ping must never send ">C".
    protocol.pingEnabled = 0;
    // Lets the protocol's waits stop as soon as termination is asked for.
    protocol.terminateRequested = [this] { return Terminated(); };
}

TCommThread::~TCommThread()
{
    // Termination is requested first, so Execute can leave its loop and the join can return.
    Terminate();
    if (worker_.joinable())
        worker_.join();
}

void TCommThread::Start()
{
    // A second Start while the worker exists does nothing.
    if (!worker_.joinable())
        worker_ = std::thread([this] { Execute(); });
}

void TCommThread::Execute()
{
    // When Initialise refuses to start, Finish is skipped. Otherwise it runs whether the loop
    // ended by termination or by a failed step.
    if (!Initialise())
        return;
    while (!Terminated()) {
        if (!RunPass())
            break;
    }
    Finish();
}

bool TCommThread::Initialise()
{
    // Terminated before the first pass. finished and ready are still raised, so waiters see the
    // thread end, but no resync is sent.
    if (Terminated()) {
        shared_.commThreadFinished.store(1);
        ready.store(1);
        finished.store(1);
        return false;
    }
    shared_.commThreadFinished.store(0);
    finished.store(0);
    errorCode.store(0);
    // -1 starts the thread with an all-nodes order whose walk begins at node 0.
    request.targetNode = -1;
    request.nodeCursor = 0;
    writeFromOnlineCopy.store(0);
    // ready is raised only after every reset above.
    ready.store(1);
    return true;
}

void TCommThread::Finish()
{
    // A resync goes out on the line before the flags report the end.
    protocol.SendResync();
    shared_.commThreadFinished.store(1);
    finished.store(1);
}

bool TCommThread::SingleWriteInFlight() const
{
    // Checks the four single-write bytes and then the four PLU offset selections, which can stay
    // set after writePLUOffsets itself has been cleared.
    if (request.writeOneValveConnection.load() || request.writeOnePourTime.load() ||
        request.writeOnePLU.load() || request.writePLUOffsets.load())
        return true;
    for (const auto& k : request.pluOffsetSelect)
        if (k.load())
            return true;
    return false;
}

int64_t TCommThread::SingleWritesLimitMs(int baud) const
{
    // For example, one valve connection and two PLU offset selections give SingleEntryWriteLimitMs
    // + 2 x PluSettingWriteLimitMs + drainLimitMs at that baud. Nothing set gives 0, with no drain
    // margin.
    int64_t ms = 0;
    for (const auto* entry : {&request.writeOneValveConnection, &request.writeOnePourTime, &request.writeOnePLU})
        if (entry->load())
            ms += NodeProtocol::SingleEntryWriteLimitMs(baud);
    for (const auto& k : request.pluOffsetSelect)
        if (k.load())
            ms += NodeProtocol::PluSettingWriteLimitMs(baud);
    // The thread may be in a step it was handed before, such as a read, when the writes are set.
    return ms == 0 ? 0 : ms + NodeProtocol::drainLimitMs;
}

void TCommThread::IdleDrain()
{
    // The constructor clears pingEnabled, so this branch runs only if it is set again later. The
    // ping is tried up to three times, stopping at the first commResultDone.
    if (protocol.pingEnabled) {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (protocol.PingInterface() == commResultDone)
                break;
        return;
    }
    // A line that has gone away answers at once; without this pause the idle loop would spin.
    if (protocol.DrainInput() == DrainOutcome::lineFailed)
        clock_.SleepMs(NodeProtocol::quietMs);
}

bool TCommThread::RunPass()
{
    IdleDrain();
    // Also returns none while a hand-over is storing bytes; that pass then only drains.
    CommStep step = request.NextStep();
    if (step == CommStep::none)
        return true;
    return RunStep(step);
}

TableRange TCommThread::Range() const
{
    TableRange range;
    range.firstRecord = request.firstRecord;
    range.recordCount = request.recordCount;
    range.skipButton = request.skipButton;
    for (int i = 0; i < 4; ++i)
        range.pourTimeWordSelect[i] = request.pourTimeWordSelect[i];
    return range;
}

bool TCommThread::Fail(CommErrorCode code, int nodeIndex, int32_t result, int button, SingleWriteKind kind)
{
    // statusText is set on this thread. ShowCommErrorText, posted through host_.Synchronise,
    // copies it to errorText and status panel 1.
    statusText = CommErrorMessage(code, nodeIndex, result, button, kind);
    host_.Synchronise([this] { ShowCommErrorText(); });
    errorCode.store(code);
    // The false return ends RunPass and so the worker loop. Done is never reached for the failed
    // step.
    return false;
}

void TCommThread::ShowCommErrorText()
{
    errorText = statusText;
    host_.SetStatusPanel(1, statusText);
}

void TCommThread::ShowOnlineStatus(int systemIndex)
{
    host_.SetStatusPanel(0, "ONLINE");
    host_.SetStatusPanel(1, OnlineStatusText(model_, systemIndex));
}

bool TCommThread::ModelKnown(int node) const
{
    // One bit per system and node: system s, node n uses bit s x kNodesPerSystem + n.
    return modelRead_.test(size_t(protocol.systemIndex * kNodesPerSystem + node));
}

CommCommandResult TCommThread::ReadModel(int node)
{
    const CommCommandResult r = protocol.ReadModelType(node);
    // A model that could not be read stays unknown, so that the next table transfer to the
    // node asks for it again instead of using the model-0 addresses.
    if (node >= 0 && node < kNodesPerSystem) {
        if (r == commResultDone)
            modelRead_.set(size_t(protocol.systemIndex * kNodesPerSystem + node));
        else
            model_.liveSystems[protocol.systemIndex].nodeSlots[node].model = 0;
    }
    return r;
}

CommCommandResult TCommThread::EnsureModelKnown(int node)
{
    // A node that is not a working node, such as targetNode -1, needs no model and passes as done
    // without a read.
    if (!SystemModel::IsWorkingNode(node) || ModelKnown(node))
        return commResultDone;
    return ReadModel(node);
}

bool TCommThread::OneNodeResult(CommStep step, CommErrorCode code, int node, CommCommandResult r)
{
    // lastResult is stored before Fail or Done, so CommWait finds this result once the byte has
    // cleared.
    lastResult.store(r);
    if (r != commResultDone)
        return Fail(code, node, r);
    Done(step);
    return true;
}

bool TCommThread::RunStep(CommStep step)
{
    const int system = request.systemIndex;
    if (!SystemModel::IsValidSystem(system)) {
        // A system outside the model cannot be addressed; fail rather than touch another.
        protocol.systemIndex = 0;
        // Reported as a switch-system failure for node 0 with commResultBadNode.
        return Fail(commErrorSwitchSystem, 0, commResultBadNode);
    }
    // The protocol's index also chooses the model bits and the live record the steps below use.
    protocol.systemIndex = system;
    const int node = request.targetNode;

    switch (step) {
    case CommStep::switchSystem: {
        // Done comes before the switch is tried, so it is called whether or not the switch
        // succeeds.
        Done(step);
        CommCommandResult r = protocol.SwitchSystem(system, request.switchChar.load());
        return r == commResultDone ? true : Fail(commErrorSwitchSystem, node, r);
    }
    case CommStep::readStatus: {
        CommCommandResult r = protocol.ReadSystemStatus();
        if (r != commResultDone)
            return Fail(commErrorReadSystemStatus, node, r);
        // The status panels change on the user-interface thread, and only after a successful read.
        host_.Synchronise([this, system] { ShowOnlineStatus(system); });
        Done(step);
        return true;
    }
    case CommStep::readNodeStatus: {
        const SystemRecord& live = model_.liveSystems[system];
        // The results of these model reads are ignored. A POD whose model stays unknown is read
        // again by a later table step.
        for (int n = 0; n < kWorkingNodes; ++n)
            if (live.nodeSlots[n].type == kNodePod)
                EnsureModelKnown(n);
        // POP status is read before POD status, and a failed POP read skips the POD read.
        CommCommandResult r = protocol.ReadPOPStatus();
        if (r != commResultDone)
            return Fail(commErrorReadPOPStatus, node, r);
        r = protocol.ReadPODStatus();
        if (r != commResultDone)
            return Fail(commErrorReadPODStatus, node, r);
        Done(step);
        return true;
    }
    case CommStep::readModels:
        return ReadModelsStep();
    case CommStep::readValveConnects:
        return TableStep(step, commErrorReadValveConnects,
                         [this](int n) { return protocol.ReadValveConnects(n, Range()); });
    case CommStep::readPourTimes:
        return TableStep(step, commErrorReadPourTimes,
                         [this](int n) { return protocol.ReadPourTimes(n, Range()); });
    case CommStep::readTallies:
        return TableStep(step, commErrorReadTallies, [this](int n) { return protocol.ReadTallies(n, Range()); });
    case CommStep::readTalliesInBlocks:
        return TableStep(step, commErrorReadTallies, [this](int n) { return protocol.ReadTalliesInBlocks(n); });
    case CommStep::readPLUs:
        return TableStep(step, commErrorReadPLUs, [this](int n) { return protocol.ReadPLUs(n, Range()); });
    case CommStep::setPODLock:
    case CommStep::setPOPLock:
    case CommStep::setECR:
    case CommStep::setPurge:
    case CommStep::clearLANErrors:
    case CommStep::clearPODLock:
    case CommStep::clearPOPLock:
    case CommStep::clearECR:
    case CommStep::clearPurge:
        return FlagStep(step);
    case CommStep::writeMax:
        return ParameterStep(step, nodeAddrOutputMax, commErrorWriteMax);
    case CommStep::writeFirstNullPump:
        return ParameterStep(step, nodeAddrPurgeFirstNull, commErrorWriteFirstNullPump);
    case CommStep::writePumpDelay:
        return ParameterStep(step, nodeAddrLockPumpDelay, commErrorWritePumpDelay);
    case CommStep::writeValveConnects:
        return TableStep(step, commErrorWriteValveConnects,
                         [this](int n) { return protocol.WriteValveConnects(n, Range()); });
    case CommStep::writePLUs:
        return TableStep(step, commErrorWritePLUs, [this](int n) { return protocol.WritePLUs(n, Range()); });
    case CommStep::writePourTimes:
        return TableStep(step, commErrorWritePourTimes,
                         [this](int n) { return protocol.WritePourTimes(n, Range(), false); });
    case CommStep::clearTallies:
        return ClearTalliesStep();
    case CommStep::clearMemory:
        return OneNodeResult(step, commErrorClearMemory, node, protocol.ClearNodeMemory(node));
    case CommStep::writeOneValveConnection:
        return SingleWriteStep(step, SingleWriteKind::valveConnection);
    case CommStep::writeOnePourTime:
        return SingleWriteStep(step, SingleWriteKind::pourTime);
    case CommStep::writeOnePLU:
        return SingleWriteStep(step, SingleWriteKind::plu);
    case CommStep::writePLUOffsets:
        return PLUOffsetsStep();
    case CommStep::writePourTimesFromOnline: {
        // writeFromOnlineCopy stays 1 for the whole write and drops to 0 only after Done.
        writeFromOnlineCopy.store(1);
        CommCommandResult r = EnsureModelKnown(node);
        if (r == commResultDone)
            r = protocol.WritePourTimes(node, Range(), true);
        lastResult.store(r);
        if (r != commResultDone)
            return Fail(commErrorWritePourTimes, node, r);
        Done(step);
        writeFromOnlineCopy.store(0);
        return true;
    }
    case CommStep::none:
        break;
    }
    return true;
}

bool TCommThread::TableStep(CommStep step, CommErrorCode code, const std::function<CommCommandResult(int)>& op)
{
    const int node = request.targetNode;
    // A failed model read stands in for the table result and is reported under the table's code.
    // The table operation runs only once the model is known.
    const CommCommandResult known = EnsureModelKnown(node);
    return OneNodeResult(step, code, node, known != commResultDone ? known : op(node));
}

bool TCommThread::ParameterStep(CommStep step, int address, CommErrorCode code)
{
    const int node = request.targetNode;
    // For all nodes a parameter write sends nothing and reports result 0.
    if (node == -1) {
        Done(step);
        lastResult.store(0);
        return true;
    }
    // The byte written is whatever shared_.onlineWriteValue holds at this moment.
    return OneNodeResult(step, code, node, protocol.WriteNodeByte(address, node, shared_.onlineWriteValue.load()));
}

bool TCommThread::FlagStep(CommStep step)
{
    const FlagStepInfo& info = *FlagStepOf(step);
    const int node = request.targetNode;
    if (node != -1)
        return OneNodeResult(step, info.oneNode, node, protocol.WriteNodeFlag(info.address, node, info.value));

    lastResult.store(0);
    const SystemRecord& live = model_.liveSystems[protocol.systemIndex];
    // A cursor outside the working nodes restarts at 0.
    int cursor = request.nodeCursor;
    if (!SystemModel::IsWorkingNode(cursor))
        cursor = 0;
    int passedOver = 0;
    // Skips nodes that do not qualify, wrapping from the last working node to 0. The step ends
    // only after a whole round of kWorkingNodes nodes finds none that qualifies.
    while (!info.qualifies({live.nodeSlots[cursor], live.nodes[cursor]})) {
        cursor = NextNode(cursor);
        if (++passedOver == kWorkingNodes) {
            request.nodeCursor = 0;
            Done(step);
            return true;
        }
    }
    // The cursor is stored before the write, so CurrentNodeText names the node being written.
    request.nodeCursor = cursor;
    CommCommandResult r = protocol.WriteNodeFlag(info.address, cursor, info.value);
    if (r != commResultDone)
        return Fail(info.allNodes, cursor, r);
    // After a write the byte stays set. The next pass resumes at the following node and checks
    // qualification again from the live record.
    request.nodeCursor = NextNode(cursor);
    return true;
}

bool TCommThread::ClearTalliesStep()
{
    const int node = request.targetNode;
    if (node != -1) {
        // Tallies are cleared by writing nodeAddrShiftA as 0 and then 1. The second write is
        // skipped if the first fails.
        CommCommandResult r = protocol.WriteNodeFlag(nodeAddrShiftA, node, 0);
        if (r == commResultDone)
            r = protocol.WriteNodeFlag(nodeAddrShiftA, node, 1);
        return OneNodeResult(CommStep::clearTallies, commErrorClearTallies, node, r);
    }

    lastResult.store(0);
    const SystemRecord& live = model_.liveSystems[protocol.systemIndex];
    // Unlike the flag walk, this one runs forward without wrapping and visits PODs only. A
    // negative cursor starts at 0.
    int cursor = std::max(0, int(request.nodeCursor));
    while (cursor < kWorkingNodes && live.nodeSlots[cursor].type != kNodePod)
        ++cursor;
    if (cursor >= kWorkingNodes) {
        request.nodeCursor = 0;
        Done(CommStep::clearTallies);
        return true;
    }
    request.nodeCursor = cursor;
    CommCommandResult r = protocol.WriteNodeFlag(nodeAddrShiftA, cursor, 0);
    if (r == commResultDone)
        r = protocol.WriteNodeFlag(nodeAddrShiftA, cursor, 1);
    if (r != commResultDone)
        return Fail(commErrorClearTalliesAll, cursor, r);
    // cursor + 1 may equal kWorkingNodes. The next pass then finds no POD and completes the step.
    request.nodeCursor = cursor + 1;
    return true;
}

bool TCommThread::ReadModelsStep()
{
    const int node = request.targetNode;
    if (node != -1) {
        // A single node is read even when its model is already known, and a failed read does not
        // fail the step.
        ReadModel(node);
        Done(CommStep::readModels);
        return true;
    }

    // A model already read on this link (before its tables were addressed) is not read again.
    const SystemRecord& live = model_.liveSystems[protocol.systemIndex];
    int cursor = std::max(0, int(request.nodeCursor));
    // Empty slots and known models are passed over, so each pass reads at most one model.
    while (cursor < kWorkingNodes && (IsEmptySlot(live.nodeSlots[cursor].type) || ModelKnown(cursor)))
        ++cursor;
    if (cursor < kWorkingNodes) {
        ReadModel(cursor);
        ++cursor;
    }
    if (cursor >= kWorkingNodes) {
        request.nodeCursor = 0;
        Done(CommStep::readModels);
    } else {
        request.nodeCursor = cursor;
    }
    return true;
}

bool TCommThread::SingleWriteStep(CommStep step, SingleWriteKind kind)
{
    // Single writes take their node from nodeCursor, not targetNode. button, subIndex and group
    // locate the entry.
    const int node = request.nodeCursor;
    const int button = request.button;
    const int sub = request.subIndex;
    const int item = request.group;
    CommCommandResult r = EnsureModelKnown(node);
    if (r == commResultDone) {
        switch (kind) {
        case SingleWriteKind::valveConnection: r = protocol.WriteValveConnection(node, button, sub, item); break;
        case SingleWriteKind::pourTime: r = protocol.WritePourTime(node, button, sub, item); break;
        case SingleWriteKind::plu: r = protocol.WritePLU(node, button, sub); break;
        case SingleWriteKind::pluOffset: break;
        }
    }
    lastResult.store(r);
    if (r != commResultDone)
        return Fail(commErrorSingleWrite, node, r, button, kind);
    Done(step);
    return true;
}

bool TCommThread::PLUOffsetsStep()
{
    // Done comes first. The order still counts as busy through the selection bytes until each one
    // is cleared below.
    Done(CommStep::writePLUOffsets);
    const int node = request.nodeCursor;
    for (int k = 0; k < 4; ++k) {
        if (request.pluOffsetSelect[k].load(std::memory_order_acquire) == 0)
            continue;
        CommCommandResult r = protocol.WritePLUOffset(node, k);
        // Cleared after the line went out, so that a closing link still sees it in flight.
        request.pluOffsetSelect[k].store(0, std::memory_order_release);
        lastResult.store(r);
        // A failure leaves the later selections set and ends the thread through Fail.
        if (r != commResultDone)
            return Fail(commErrorSingleWrite, node, r, 0, SingleWriteKind::pluOffset);
    }
    return true;
}
