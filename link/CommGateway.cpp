/*
 * Turns a caller's operation bits into a work order for the link's worker thread and then follows
 * that order to its end. BuildCommRequest clears and fills a CommWait's request and picks the
 * prompt text and whether the work stamps the online copy. CommWait::Begin hands the order over if
 * the thread's own order is idle. Each Tick first retries a pending hand-over, then checks every
 * requested step against the thread's bytes. The thread is known only by its serial, so a thread
 * that has finished or been replaced ends the wait as a lost link with result 2000.
 */
#include "link/CommGateway.h"

#include "link/CommThread.h"

#include <cstring>

namespace {
// One operation bit: the request byte it raises, the prompt text it brings, and whether it stamps
// the online copy. Every write and clear stamps; no read does.
struct OpBit {
    uint32_t bit;
    CommStep step;
    const char* message;
    bool stamps;
};

// In the order RunCommOperation examines them; the last one set names the prompt's text.
const OpBit kOpBits[] = {
    {commOpReadStatus, CommStep::readStatus, "Reading system data, please wait...", false},
    {commOpReadNodeStatus, CommStep::readNodeStatus, "Reading system data, please wait...", false},
    {commOpReadValveConnects, CommStep::readValveConnects, "Reading valve data, please wait...", false},
    {commOpReadPourTimes, CommStep::readPourTimes, "Reading pour time data, please wait...", false},
    {commOpReadPLUs, CommStep::readPLUs, "Reading PLU data, please wait...", false},
    {commOpReadTalliesInBlocks, CommStep::readTalliesInBlocks, "Reading tally data (as blocks), please wait...", false},
    {commOpReadTallies, CommStep::readTallies, "Reading tally data, please wait...", false},
    {commOpWriteValveConnects, CommStep::writeValveConnects, "Writing valve data, please wait...", true},
    {commOpWritePourTimes, CommStep::writePourTimes, "Writing pour time data, please wait...", true},
    {commOpWritePourTimesFromOnline, CommStep::writePourTimesFromOnline, "Writing pour time data, please wait...", true},
    {commOpWritePLUs, CommStep::writePLUs, "Writing PLU data, please wait...", true},
    {commOpClearTallies, CommStep::clearTallies, "Clearing tally data, please wait...", true},
    {commOpClearLANErrors, CommStep::clearLANErrors, "Writing system data, please wait...", true},
    {commOpSetPODLock, CommStep::setPODLock, "Writing system data, please wait...", true},
    {commOpSetPOPLock, CommStep::setPOPLock, "Writing system data, please wait...", true},
    {commOpSetECR, CommStep::setECR, "Writing system data, please wait...", true},
    {commOpSetPurge, CommStep::setPurge, "Writing system data, please wait...", true},
    {commOpClearPODLock, CommStep::clearPODLock, "Writing system data, please wait...", true},
    {commOpClearPOPLock, CommStep::clearPOPLock, "Writing system data, please wait...", true},
    {commOpClearECR, CommStep::clearECR, "Writing system data, please wait...", true},
    {commOpClearPurge, CommStep::clearPurge, "Writing system data, please wait...", true},
    {commOpWriteMax, CommStep::writeMax, "Writing system data, please wait...", true},
    {commOpWriteFirstNullPump, CommStep::writeFirstNullPump, "Writing system data, please wait...", true},
    {commOpWritePumpDelay, CommStep::writePumpDelay, "Writing system data, please wait...", true},
    {commOpClearMemory, CommStep::clearMemory, "Clearing memory, please wait...", true},
};

// The operations the prompt waits for, after the reads and the status steps. The model walk
// that every status request ends with is waited for too: until it is done the worker still
// uses the line and writes the live copy.
constexpr CommStep kReads[] = {CommStep::readTalliesInBlocks, CommStep::readTallies, CommStep::readValveConnects,
                               CommStep::readPourTimes, CommStep::readPLUs};
// Status steps are only waited on. Tick never copies lastResult for them, and the worker stores
// none for these four steps.
constexpr CommStep kStatus[] = {CommStep::readNodeStatus, CommStep::readStatus, CommStep::switchSystem,
                                CommStep::readModels};
constexpr CommStep kWrites[] = {
    CommStep::writeValveConnects, CommStep::writePourTimes, CommStep::writePourTimesFromOnline,
    CommStep::writePLUs,          CommStep::clearTallies,   CommStep::clearLANErrors,
    CommStep::setPODLock,         CommStep::setPOPLock,     CommStep::setECR,
    CommStep::setPurge,           CommStep::clearPODLock,   CommStep::clearPOPLock,
    CommStep::clearECR,           CommStep::clearPurge,     CommStep::writeMax,
    CommStep::writeFirstNullPump, CommStep::writePumpDelay, CommStep::clearMemory,
};

// System index 0 gives "A" and 2 gives "C".
QString SystemLetter(int system) { return QString(QChar('A' + system)); }
} // namespace

CommRequestPlan BuildCommRequest(const SystemModel& model, CommRequestRecord& request, int32_t system,
                                 int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops,
                                 uint8_t wordSelect, const uint8_t* skipMap)
{
    CommRequestPlan plan;
    request.Clear();
    request.systemIndex = system;
    request.targetNode = node;
    request.firstRecord = firstRecord;
    request.recordCount = recordCount;
    request.switchChar = char(model.systemSwitchChar);
    // Without a skip map the array stays as Clear left it.
    if (skipMap)
        std::memcpy(request.skipButton, skipMap, sizeof request.skipButton);
    // Each of the four low bits of wordSelect becomes one flag byte. For example, wordSelect 5
    // gives flags 1, 0, 1, 0 in slots 0 to 3.
    request.pourTimeWordSelect[3] = (wordSelect & 8) ? 1 : 0;
    request.pourTimeWordSelect[0] = (wordSelect & 1) ? 1 : 0;
    request.pourTimeWordSelect[1] = (wordSelect & 2) ? 1 : 0;
    request.pourTimeWordSelect[2] = (wordSelect & 4) ? 1 : 0;

    // The commOpSwitchSystem bit is dropped unless the index is a valid system whose
    // blackBoxAddress is nonzero.
    if ((ops & commOpSwitchSystem) && SystemModel::IsValidSystem(system) && model.systems[system].blackBoxAddress != 0)
        request.switchSystem = 1;
    // Each set bit raises its byte. The message is overwritten each time, so the last set bit in
    // table order names the prompt. For example, commOpReadStatus | commOpReadPLUs shows "Reading
    // PLU data, please wait...".
    for (const OpBit& op : kOpBits) {
        if (!(ops & op.bit))
            continue;
        StepByte(request, op.step) = 1;
        // A status read always brings the model walk with it, which Tick then waits for among the
        // status steps.
        if (op.step == CommStep::readStatus)
            request.readModels = 1;
        plan.message = op.message;
        // A pour-time write made while calibrating belongs to the calibration, not the setup.
        if (op.stamps && !(op.bit == commOpWritePourTimes && model.calibrating))
            plan.stampsOnlineWrite = true;
    }
    return plan;
}

QString CurrentNodeText(const TCommThread* thread)
{
    if (!thread)
        return QString();
    const CommRequestRecord& r = thread->request;
    QString text = "System " + SystemLetter(r.systemIndex);
    // While any system-wide byte is still set, the text names only the system.
    if (r.switchSystem.load() || r.readStatus.load() || r.readNodeStatus.load() || r.readModels.load())
        return text;
    // In an all-nodes walk (targetNode -1) the node shown is the walk's cursor. For example,
    // nodeCursor 2 shows "Node# 3".
    int node = r.targetNode == -1 ? r.nodeCursor + 1 : r.targetNode + 1;
    return text + ", Node# " + QString::number(node);
}

bool CommWait::TryHandOver(TCommThread& thread)
{
    // The thread's order is busy while any byte is set. Copying over it then would mix two orders,
    // so the caller retries on a later tick.
    if (thread.request.AnyRequestByteSet())
        return false;
    thread.request.CopyFrom(request);
    return true;
}

void CommWait::Begin(TCommThread* thread)
{
    result = 0;
    // A missing thread leaves serial 0, which no thread carries because serials start at 1. Tick
    // reads that as a wait that never had a link.
    serial_ = thread ? thread->serial : 0;
    pending_ = thread && !TryHandOver(*thread);
}

bool CommWait::StepDone(const TCommThread& thread, CommStep step)
{
    // A step this order did not ask for counts as done and leaves result alone.
    if (!StepByte(request, step).load())
        return true;
    if (StepByte(thread.request, step).load(std::memory_order_acquire))
        return false;
    // Each requested step found finished overwrites result. After the last tick, result holds the
    // value read for the last requested step in check order.
    result = thread.lastResult.load();
    return true;
}

CommWait::Outcome CommWait::Tick(TCommThread* current, bool customerSupportView, bool commThreadFinished)
{
    // Without a link the setup copy stands in for the nodes; with one, even the Customer
    // Support view waits, or a reading would store values that were never read.
    if (customerSupportView && !current && serial_ == 0) {
        result = 0;
        return Outcome::done;
    }
    // A different serial means the link was reopened with a new thread, which never received this
    // order.
    if (!current || current->serial != serial_ || commThreadFinished || current->finished.load()) {
        result = commWaitLinkLost;
        return Outcome::linkLost;
    }
    // Begin found the thread busy, so the hand-over is retried on every tick until the thread is
    // idle.
    if (pending_) {
        if (!TryHandOver(*current))
            return Outcome::keepWaiting;
        pending_ = false;
    }
    // Reads are checked first, then status steps, then writes. Any requested byte still set on the
    // thread keeps the prompt open.
    for (CommStep s : kReads)
        if (!StepDone(*current, s))
            return Outcome::keepWaiting;
    for (CommStep s : kStatus)
        if (StepByte(request, s).load() && StepByte(current->request, s).load(std::memory_order_acquire))
            return Outcome::keepWaiting;
    for (CommStep s : kWrites)
        if (!StepDone(*current, s))
            return Outcome::keepWaiting;
    return Outcome::done;
}
