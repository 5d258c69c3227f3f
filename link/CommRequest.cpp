/*
 * Maps each step to its request byte and carries out the hand-over from the user-interface copy of
 * an order to the worker's copy. Every scan runs in CommStep order, so the first set byte is the
 * one the worker serves next. CopyFrom and NextStep share handOverCount as a sequence counter.
 * CopyFrom makes it odd while storing the step bytes and even again afterwards. NextStep discards
 * any scan that began while the counter was odd or during which it changed.
 */
#include "link/CommRequest.h"

#include <cstring>

namespace {
// One template serves both the const and the non-const StepByte. writePourTimesFromOnline and none
// both reach the return after the switch, so every value yields a reference to a real byte.
template <typename R>
auto& ByteOf(R& r, CommStep step)
{
    switch (step) {
    case CommStep::switchSystem: return r.switchSystem;
    case CommStep::readStatus: return r.readStatus;
    case CommStep::readNodeStatus: return r.readNodeStatus;
    case CommStep::readModels: return r.readModels;
    case CommStep::readValveConnects: return r.readValveConnects;
    case CommStep::readPourTimes: return r.readPourTimes;
    case CommStep::readTallies: return r.readTallies;
    case CommStep::readTalliesInBlocks: return r.readTalliesInBlocks;
    case CommStep::readPLUs: return r.readPLUs;
    case CommStep::setPODLock: return r.setPODLock;
    case CommStep::setPOPLock: return r.setPOPLock;
    case CommStep::setECR: return r.setECR;
    case CommStep::setPurge: return r.setPurge;
    case CommStep::writeMax: return r.writeMax;
    case CommStep::writeFirstNullPump: return r.writeFirstNullPump;
    case CommStep::writePumpDelay: return r.writePumpDelay;
    case CommStep::clearLANErrors: return r.clearLANErrors;
    case CommStep::clearPODLock: return r.clearPODLock;
    case CommStep::clearPOPLock: return r.clearPOPLock;
    case CommStep::clearECR: return r.clearECR;
    case CommStep::clearPurge: return r.clearPurge;
    case CommStep::writeValveConnects: return r.writeValveConnects;
    case CommStep::writePLUs: return r.writePLUs;
    case CommStep::writePourTimes: return r.writePourTimes;
    case CommStep::clearTallies: return r.clearTallies;
    case CommStep::clearMemory: return r.clearMemory;
    case CommStep::writeOneValveConnection: return r.writeOneValveConnection;
    case CommStep::writeOnePourTime: return r.writeOnePourTime;
    case CommStep::writeOnePLU: return r.writeOnePLU;
    case CommStep::writePLUOffsets: return r.writePLUOffsets;
    case CommStep::writePourTimesFromOnline:
    case CommStep::none: break;
    }
    return r.writePourTimesFromOnline;
}
} // namespace

RequestByte& StepByte(CommRequestRecord& request, CommStep step) { return ByteOf(request, step); }
const RequestByte& StepByte(const CommRequestRecord& request, CommStep step) { return ByteOf(request, step); }

CommStep FirstRequestedStep(const CommRequestRecord& request)
{
    // Stops at the first byte set. For example, with readPLUs and writePLUs both set it returns
    // readPLUs, because reads come first in dispatch order.
    for (int i = 0; i < kCommStepCount; ++i) {
        auto step = CommStep(i);
        if (StepByte(request, step).load(std::memory_order_acquire) != 0)
            return step;
    }
    return CommStep::none;
}

bool CommRequestRecord::AnyRequestByteSet() const
{
    if (FirstRequestedStep(*this) != CommStep::none)
        return true;
    // The PLU offset step clears its own byte first and then sends each selected setting: the
    // order is not done, and its node cursor still in use, until the last selection is clear.
    for (const auto& k : pluOffsetSelect)
        if (k.load(std::memory_order_acquire))
            return true;
    return false;
}

void CommRequestRecord::Clear()
{
    // handOverCount is not touched here, so it keeps counting across orders.
    for (int i = 0; i < kCommStepCount; ++i)
        StepByte(*this, CommStep(i)).store(0, std::memory_order_release);
    for (auto& b : pluOffsetSelect)
        b.store(0);
    targetNode = 0;
    nodeCursor = 0;
    systemIndex = 0;
    firstRecord = 0;
    recordCount = 0;
    switchChar = 0;
    button = 0;
    group = 0;
    subIndex = 0;
    std::memset(skipButton, 0, sizeof skipButton);
    std::memset(pourTimeWordSelect, 0, sizeof pourTimeWordSelect);
}

void CommRequestRecord::CopyFrom(const CommRequestRecord& from)
{
    // Parameters are copied before any step byte, so a worker that sees a byte also finds its
    // inputs in place.
    targetNode = from.targetNode.load();
    nodeCursor = from.nodeCursor.load();
    systemIndex = from.systemIndex.load();
    firstRecord = from.firstRecord.load();
    recordCount = from.recordCount.load();
    switchChar = from.switchChar.load();
    button = from.button.load();
    group = from.group.load();
    subIndex = from.subIndex.load();
    for (int k = 0; k < 4; ++k)
        pluOffsetSelect[k] = from.pluOffsetSelect[k].load();
    std::memcpy(skipButton, from.skipButton, sizeof skipButton);
    std::memcpy(pourTimeWordSelect, from.pourTimeWordSelect, sizeof pourTimeWordSelect);
    // The first increment makes the count odd. A NextStep that starts from here on returns none
    // until the second increment.
    handOverCount.fetch_add(1);
    // Every byte is stored, zeros included, so the worker's copy ends up exactly matching the
    // order handed over.
    for (int i = 0; i < kCommStepCount; ++i) {
        auto step = CommStep(i);
        StepByte(*this, step).store(StepByte(from, step).load(), std::memory_order_release);
    }
    handOverCount.fetch_add(1);
}

CommStep CommRequestRecord::NextStep() const
{
    // For example, a count of 4 before and 4 after the scan lets the step stand. A count of 5
    // before, or 6 after, gives none, and the worker's next pass scans again.
    const uint32_t before = handOverCount.load();
    if (before & 1)
        return CommStep::none;
    CommStep step = FirstRequestedStep(*this);
    return handOverCount.load() == before ? step : CommStep::none;
}
