#pragma once
// The command protocol between the program and the system controller of one dispensing system,
// and every command operation that speaks it. The operations read what the nodes hold into the
// live copy (SystemModel::liveSystems) and send the setup copy (SystemModel::systems), or the live
// copy where said, of the system `systemIndex`.
//
// How to use it: construct a NodeProtocol over a CommLink and a CommClock, set `systemIndex` (and
// `terminateRequested` on a worker thread), then call the operations. Each returns a
// CommCommandResult. Nothing here blocks longer than the protocol's own limits, nothing shows a
// window, and nothing is locked: the caller keeps other threads off the live copy while an
// operation runs.
#include "link/CommLink.h"
#include "store/SystemModel.h"

#include <cstdint>
#include <functional>
#include <string>

using CommCommandResult = int32_t;

constexpr CommCommandResult commResultDone = 0;
constexpr CommCommandResult commResultNoReply = 1;       // read: nothing; write: header/line refused 5 times; ping: no byte
constexpr CommCommandResult commResultShortReply = 2;    // read: too short; write: data refused in 5 rounds; ping: wrong byte
constexpr CommCommandResult commResultLongReply = 3;     // read: too long
constexpr CommCommandResult commResultCommandIncomplete = -2;
constexpr CommCommandResult commResultDataIncomplete = -3;
constexpr CommCommandResult commResultBadNode = -10;     // node outside 0..14
constexpr CommCommandResult commResultBadButton = -11;   // button outside 1..256, PLU setting outside 0..3
constexpr CommCommandResult commResultBadItem = -12;     // item outside 1..5
constexpr CommCommandResult commResultTerminated = 10;
constexpr CommCommandResult commResultPluOffsetsFailed = 40;

// ---- Hex conversions (both directions) -------------------------------------------------------
// Characters are taken as they come; a junk character gives a junk value, which the callers
// bound before using it as a count or an index.
int HexDigitValue(unsigned char c);
int HexByteValue(const unsigned char* s);  // two characters, high digit first
int HexWordValue(const unsigned char* s);  // four characters, most significant first
char HexDigitChar(int value);              // low 4 bits as '0'..'9', 'A'..'F'
// The low digits of value that fit; -1 gives that many 'F'.
std::string FormatHexField(int value, int digits);

// ---- Node memory ---------------------------------------------------------------------------
constexpr int nodeAddrOutputMax = 0x4801;
constexpr int nodeAddrLANErrors = 0x4802;
constexpr int nodeAddrPurgeFirstNull = 0x4803;
constexpr int nodeAddrLockPumpDelay = 0x4804;
constexpr int nodeAddrECRPOPLock = 0x4805;
constexpr int nodeAddrShiftA = 0x4806;
constexpr int nodeAddrModel = 0x4809;
constexpr int nodeAddrClearRoutine = 0x4700;
constexpr int nodeAddrClearHook = 0x481A;

constexpr int valveConnectRecordSize = 15;
constexpr int pourTimeRecordSize = 30;
constexpr int tallyRecordSize = 6;
constexpr int pluRecordSize = 4;

// NodeSlotRecord::model from the model byte at 0x4809: 0x00 gives 2, 0x32 gives 1, else 0.
uint8_t NodeModelCode(int modelByte);
// Table bases by model code (a code outside 0..2 is taken as 0).
int nodeBaseValveConnects(int model);
int nodeBasePourTimes(int model);
int nodeBaseTallies(int model);
int nodeBasePLUs(int model);

// ---- Pour-time word selection ---------------------------------------------------------------
// select[0..3]: skip pour size 1, skip pour size 2, skip pour size 3, first item only.
struct PourTimeWords {
    int bytes = 30;        // bytes per button on the wire
    int offset = 0;        // byte offset inside the button's 30-byte record
    int wordCount = 15;
    int item[15] = {};     // item (0..4) of each word transferred
    int size[15] = {};     // pour size (0..2) of each word transferred
};
PourTimeWords SelectPourTimeWords(const uint8_t select[4]);

// The range and options of a table operation (from the worker's request).
struct TableRange {
    int32_t firstRecord = 0;              // 0-based button
    int32_t recordCount = 0;
    const uint8_t* skipButton = nullptr;  // kMaxOutputs entries, nonzero skips; null skips none
    uint8_t pourTimeWordSelect[4] = {};
};

// How a drain of the input ended.
enum class DrainOutcome {
    quiet,       // 100 ms passed without a byte
    terminated,  // terminateRequested() became true
    neverQuiet,  // the line did not go quiet within drainLimitMs
    lineFailed,  // the link reported a failure
};

class NodeProtocol {
public:
    NodeProtocol(CommLink& link, CommClock& clock, SystemModel& model);

    int32_t systemIndex = 0;
    // 1 while the link is opened at 115200 baud: only then does PingInterface send ">C".
    uint8_t pingEnabled = 0;
    // Polled before every record of a table operation and while draining; unset means never.
    std::function<bool()> terminateRequested;

    static constexpr int quietMs = 100;
    static constexpr int drainLimitMs = 5000;
    static constexpr int recordSleepMs = 250;

    // The longest one single-entry write and one PLU setting write can take on a quiet line of
    // `baud`: every try made after a drain that waits out a late answer, its acknowledgement
    // waited for in full and refused, as many tries as the exchange has.
    static int64_t SingleEntryWriteLimitMs(int baud);
    static int64_t PluSettingWriteLimitMs(int baud);

    // Reads and discards input until the line has been quiet for 100 ms, at most drainLimitMs.
    // After a reply that ended without its end mark (its silence limit passed, or its length
    // limit), the line must be quiet for that reply's silence limit instead, and the limit grows
    // by as much: a late answer is drained, never taken for the next command's.
    DrainOutcome DrainInput();
    CommCommandResult PingInterface();
    CommCommandResult SwitchSystem(int systemIndex, char switchChar);
    // "ZZ\r" without a drain: returns the controller to its command state.
    CommCommandResult SendResync();

    CommCommandResult ReadSystemStatus();
    CommCommandResult ReadPOPStatus();
    CommCommandResult ReadPODStatus();
    CommCommandResult ReadModelType(int node);
    CommCommandResult ReadValveConnects(int node, const TableRange& range);
    CommCommandResult ReadPourTimes(int node, const TableRange& range);
    CommCommandResult ReadTallies(int node, const TableRange& range);
    CommCommandResult ReadTalliesInBlocks(int node);
    CommCommandResult ReadPLUOffsets(int node);
    CommCommandResult ReadPLUs(int node, const TableRange& range);

    // address 0x4802..0x4806; any nonzero value writes 1.
    [[nodiscard]] CommCommandResult WriteNodeFlag(int address, int node, int value);
    // One parameter byte (0x4801, 0x4803, 0x4804); nothing is mirrored.
    [[nodiscard]] CommCommandResult WriteNodeByte(int address, int node, int value);
    [[nodiscard]] CommCommandResult WriteValveConnects(int node, const TableRange& range);
    // fromOnlineCopy: send the live copy and mirror nothing (the worker's writeFromOnlineCopy).
    [[nodiscard]] CommCommandResult WritePourTimes(int node, const TableRange& range, bool fromOnlineCopy);
    [[nodiscard]] CommCommandResult WritePLUs(int node, const TableRange& range);
    [[nodiscard]] CommCommandResult WritePLUOffsets(int node);

    // Single entries from the live copy: button 1..256, item 1..5, subIndex -1 (whole entry)
    // or 0..2.
    [[nodiscard]] CommCommandResult WriteValveConnection(int node, int button, int subIndex, int item);
    [[nodiscard]] CommCommandResult WritePourTime(int node, int button, int subIndex, int item);
    [[nodiscard]] CommCommandResult WritePLU(int node, int button, int subIndex);
    [[nodiscard]] CommCommandResult WritePLUOffset(int node, int k);

    // Uploads, hooks and triggers the node's memory-clear routine: 0, or the failed stage 1..6.
    [[nodiscard]] CommCommandResult ClearNodeMemory(int node);

private:
    struct ReplyLimits {
        int expected;
        int lengthLimit;
        int silenceMs;
        // Null, or false for a reply of the expected length that cannot be a true one.
        bool (*plausible)(const unsigned char* reply, int count) = nullptr;
    };
    bool Terminating() const;
    [[nodiscard]] bool Send(const std::string& text);
    // The characters read, or -1 once terminateRequested() is true.
    int ReadReply(unsigned char* buffer, int lengthLimit, int silenceMs, bool keepBang);
    CommCommandResult ReadExchange(const std::string& command, const ReplyLimits& limits,
                                   unsigned char* reply);
    CommCommandResult ReadMemory(int node, int address, int bytes, const ReplyLimits& limits,
                                 unsigned char* reply);
    // The block 0x4801..0x4808; sets the live outputCount and lanErrors.
    CommCommandResult ReadConfigBlock(int node, int b[8]);
    // 1 acknowledged, 0 refused, or a negative CommCommandResult / commResultTerminated.
    int LineAcknowledged(const std::string& line, CommCommandResult incomplete);
    [[nodiscard]] CommCommandResult WriteExchange(const std::string& header, const std::string& data);
    [[nodiscard]] CommCommandResult WriteMemory(int node, int address, int bytes, const std::string& data);
    CommCommandResult SingleLineExchange(const std::string& line);
    [[nodiscard]] CommCommandResult SendPLUOffset(int node, int k, int value);
    // Clipped [first, first + count) of a range; false when nothing is left to do.
    static bool ClipRange(const TableRange& range, int outputCount, bool clip, int& first,
                          int& count);
    int LiveModel(int node) const;
    SystemRecord& Live() { return model_.liveSystems[systemIndex]; }
    SystemRecord& Setup() { return model_.systems[systemIndex]; }

    CommLink& link_;
    CommClock& clock_;
    SystemModel& model_;
    int settleMs_ = 0; // the silence the next drain waits for beyond quietMs; 0 after a whole reply
};
