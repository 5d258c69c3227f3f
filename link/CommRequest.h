#pragma once
// The work order that the user-interface thread hands to the worker thread of the link, and the
// operation bits with which callers ask for work. The two threads share the order without
// locks: every request byte and every scalar is an atomic, the arrays are written only before
// a byte that uses them is set and read only after it has been seen.
#include <atomic>
#include <cstdint>

enum commOp : uint32_t {
    commOpReadStatus = 0x1,
    commOpReadNodeStatus = 0x2,
    commOpReadValveConnects = 0x4,
    commOpReadPourTimes = 0x8,
    commOpReadPLUs = 0x10,
    commOpReadTallies = 0x20,
    commOpClearLANErrors = 0x40,
    commOpSetPODLock = 0x80,
    commOpSetECR = 0x100,
    commOpSetPurge = 0x200,
    commOpWritePourTimes = 0x400,
    commOpWriteValveConnects = 0x800,
    commOpWritePLUs = 0x1000,
    commOpSwitchSystem = 0x2000,
    commOpClearPODLock = 0x4000,
    commOpClearECR = 0x8000,
    commOpClearPOPLock = 0x10000,
    commOpClearPurge = 0x20000,
    commOpSetPOPLock = 0x40000,
    commOpClearTallies = 0x80000,
    commOpWriteMax = 0x100000,
    commOpWriteFirstNullPump = 0x200000,
    commOpWritePumpDelay = 0x400000,
    commOpClearMemory = 0x800000,
    commOpWritePourTimesFromOnline = 0x1000000,
    commOpReadTalliesInBlocks = 0x2000000,
};

using RequestByte = std::atomic<uint8_t>;

// The request bytes in the worker's dispatch order (each pass serves the first one set).
enum class CommStep {
    switchSystem,
    readStatus,
    readNodeStatus,
    readModels,
    readValveConnects,
    readPourTimes,
    readTallies,
    readTalliesInBlocks,
    readPLUs,
    setPODLock,
    setPOPLock,
    setECR,
    setPurge,
    writeMax,
    writeFirstNullPump,
    writePumpDelay,
    clearLANErrors,
    clearPODLock,
    clearPOPLock,
    clearECR,
    clearPurge,
    writeValveConnects,
    writePLUs,
    writePourTimes,
    clearTallies,
    clearMemory,
    writeOneValveConnection,
    writeOnePourTime,
    writeOnePLU,
    writePLUOffsets,
    writePourTimesFromOnline,
    none,
};
constexpr int kCommStepCount = int(CommStep::none);

struct CommRequestRecord {
    CommRequestRecord() { Clear(); }
    CommRequestRecord(const CommRequestRecord&) = delete;
    CommRequestRecord& operator=(const CommRequestRecord&) = delete;

    std::atomic<int32_t> targetNode;  // 0..14, or -1 for every qualifying node
    std::atomic<int32_t> nodeCursor;  // all-nodes walk; node of the single writes
    std::atomic<int32_t> systemIndex;
    std::atomic<int32_t> firstRecord;
    std::atomic<int32_t> recordCount;
    RequestByte switchSystem;
    std::atomic<char> switchChar;
    RequestByte readStatus;
    RequestByte readNodeStatus;
    RequestByte readValveConnects;
    RequestByte readPourTimes;
    RequestByte readPLUs;
    RequestByte readTallies;
    RequestByte writeValveConnects;
    RequestByte writePourTimes;
    RequestByte writePLUs;
    RequestByte clearTallies;
    RequestByte readModels;
    RequestByte setPODLock;
    RequestByte setPOPLock;
    RequestByte setECR;
    RequestByte setPurge;
    RequestByte clearLANErrors;
    RequestByte clearPODLock;
    RequestByte clearPOPLock;
    RequestByte clearECR;
    RequestByte clearPurge;
    RequestByte writeMax;
    RequestByte writeFirstNullPump;
    RequestByte writePumpDelay;
    RequestByte clearMemory;
    std::atomic<int32_t> button;  // 1..256
    std::atomic<int32_t> group;   // item 1..5
    RequestByte writeOneValveConnection;
    RequestByte writeOnePourTime;
    RequestByte writeOnePLU;
    RequestByte writePLUOffsets;
    RequestByte pluOffsetSelect[4];
    std::atomic<int32_t> subIndex;  // -1 whole entry, 0..2 one part
    RequestByte writePourTimesFromOnline;
    uint8_t skipButton[256];
    uint8_t pourTimeWordSelect[4];
    RequestByte readTalliesInBlocks;

    // Odd while CopyFrom is storing the request bytes.
    std::atomic<uint32_t> handOverCount{0};

    // Every field to zero, as a new order starts.
    void Clear();
    // True while any of the 31 request bytes or a PLU offset selection byte is set: the worker
    // is not idle.
    bool AnyRequestByteSet() const;
    // Takes over a whole order: parameters and arrays first, the request bytes last, so that a
    // worker that sees a byte also sees everything the byte's operation reads.
    void CopyFrom(const CommRequestRecord& from);
    // The worker's view of the first step set: none while a hand-over is storing its bytes, so
    // that a half-copied order never runs a later step before an earlier one.
    CommStep NextStep() const;
};


RequestByte& StepByte(CommRequestRecord& request, CommStep step);
const RequestByte& StepByte(const CommRequestRecord& request, CommStep step);
// The first step whose byte is set, or CommStep::none.
CommStep FirstRequestedStep(const CommRequestRecord& request);
