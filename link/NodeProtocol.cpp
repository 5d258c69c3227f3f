/*
 * Speaks the node's line protocol. Memory reads ("R11") and writes ("R27") address per-node tables
 * whose base depends on each node's model code, and the hex or decimal replies are parsed into the
 * live system model. Every exchange first drains input until the line is quiet, and ReadReply
 * collects a reply until it reaches a length limit, sees a '!' or meets a silence. Reads retry up
 * to five times until the length matches. Writes send a header line and then a data line, each
 * acknowledged by a lone '!', and send "ZZ" after a refusal. Table writes send the setup copy and
 * then store in the live copy what the node will read back.
 */
#include "link/NodeProtocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int64_t RealClock::NowMs()
{
    using namespace std::chrono;
    // Uses the steady clock, so readings only move forward and are not wall time; only differences
    // between them carry meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::SleepMs(int ms)
{
    // A zero or negative wait returns at once, without yielding.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- Hex conversions -------------------------------------------------------------------------

int HexDigitValue(unsigned char c)
{
    // Lower-case letters count from 'a' as 10, upper-case letters from 'A' as 10, and anything
    // else is treated as a digit: 'B' (66) gives 66 - 55 = 11. No byte is rejected, so a non-hex
    // byte still yields a value.
    if (c > 0x60)
        return c - 87;
    if (c > 0x40)
        return c - 55;
    return c - 48;
}

int HexByteValue(const unsigned char* s)
{
    // Two characters, high nibble first: "3F" gives 3 * 16 + 15 = 63.
    return HexDigitValue(s[0]) * 16 + HexDigitValue(s[1]);
}

int HexWordValue(const unsigned char* s)
{
    // Four characters, high byte first: "01A0" gives 1 * 256 + 160 = 416.
    return HexByteValue(s) * 256 + HexByteValue(s + 2);
}

char HexDigitChar(int value)
{
    // Only the low four bits are used, so any int maps to an upper-case digit.
    return "0123456789ABCDEF"[value & 0xF];
}

std::string FormatHexField(int value, int digits)
{
    // The field starts as all 'F'. A value of -1 keeps that form, which the valve reads turn back
    // into -1.
    std::string text(size_t(std::max(digits, 0)), 'F');
    if (value == -1)
        return text;
    auto v = uint32_t(value);
    // Fills from the last digit, four bits at a time, and drops bits above the field: 300 (0x12C)
    // in two digits gives "2C".
    for (int i = digits - 1; i >= 0; --i) {
        text[size_t(i)] = HexDigitChar(int(v & 0xF));
        v >>= 4;
    }
    return text;
}

// ---- Node memory ---------------------------------------------------------------------------

uint8_t NodeModelCode(int modelByte)
{
    // The returned code picks the column of the base-address tables below.
    if (modelByte == 0x00)
        return 2;
    if (modelByte == 0x32)
        return 1;
    return 0;
}

namespace {

int ModelIndex(int model)
{
    // A code outside 0..2 falls back to column 0, so the three-entry tables are never indexed out
    // of range.
    return (model >= 0 && model <= 2) ? model : 0;
}

// What reading the node back gives for a value that was sent as one byte or one word.
int32_t AsNodeByte(int32_t value)
{
    // Only the low eight bits go out, and a read turns 0xFF into -1. So 255 and -1 both read back
    // as -1, and 256 reads back as 0.
    int32_t b = value & 0xFF;
    return b == 0xFF ? -1 : b;
}

int32_t AsNodeWord(int32_t value)
{
    // A word read back is never negative: -1 goes out as "FFFF" and returns as 65535.
    return value & 0xFFFF;
}

int32_t& ValveField(ValveConnectRecord& v, int k)
{
    // Index 0 is the air valve, 1 the POP and any other index the liquid valve. This is the byte
    // order within each item of a record.
    return k == 0 ? v.airValve : (k == 1 ? v.pop : v.liquidValve);
}

int32_t ValveField(const ValveConnectRecord& v, int k)
{
    return k == 0 ? v.airValve : (k == 1 ? v.pop : v.liquidValve);
}

int32_t& PluOffsetField(PluOffsetsRecord& p, int k)
{
    // Indexes 0 to 2 are the three offsets in reply order, and any other index is the dump field.
    // SendPLUOffset sends the index as k / 2 and k % 2.
    switch (k) {
    case 0: return p.ps1Offset;
    case 1: return p.ps2Offset;
    case 2: return p.ps3Offset;
    default: return p.ecrDump;
    }
}

// One BCD group of a tally: four decimal digits, thousands first; anything but a digit is 0.
int32_t TallyGroupValue(const unsigned char* s)
{
    // Example: "0123" gives 123, and "12A4" gives 1204 because the 'A' counts as 0.
    int32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v * 10 + ((s[i] >= '0' && s[i] <= '9') ? s[i] - '0' : 0);
    return v;
}

// A PLU setting field: leading and trailing spaces ignored, an optional '-', then digits only;
// anything else reads as 0.
int32_t DecimalFieldValue(const unsigned char* s, int width)
{
    int begin = 0;
    int end = width;
    while (begin < end && s[begin] == ' ')
        ++begin;
    while (end > begin && s[end - 1] == ' ')
        --end;
    bool negative = false;
    if (begin < end && s[begin] == '-') {
        negative = true;
        ++begin;
    }
    // A field of only spaces, or only a '-', reads as 0.
    if (begin == end)
        return 0;
    int32_t v = 0;
    // Example: "  -42 " with width 6 gives -42, while "4 2" gives 0 because the inner space is not
    // a digit.
    for (int i = begin; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return 0;
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

std::string Format(const char* pattern, int a, int b = 0, int c = 0, int d = 0)
{
    char buffer[64];
    // Arguments the pattern does not use are evaluated and ignored. The text is cut to 63
    // characters.
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
    return buffer;
}

// A data line: "H", the hex digits, carriage return.
std::string DataLine(const std::string& digits)
{
    // Example: the digits "01FF" become "H01FF\r".
    std::string line;
    line.reserve(digits.size() + 2);
    line += 'H';
    line += digits;
    line += '\r';
    return line;
}

enum class MemoryOp { read, write };

std::string MemoryCommand(MemoryOp op, int node, int address, int bytes)
{
    // Addresses are 16 bits on the node; a slip past 0xFFFF must not become a "hi" above 255.
    const char* pattern = op == MemoryOp::read ? "R11,%d,%d,%d,%d\r" : "R27,%d,%d,%d,%d\r";
    // Example: reading 6 bytes at 0x4880 from node 3 sends "R11,3,72,128,6\r".
    return Format(pattern, node, (address >> 8) & 0xFF, address & 0xFF, bytes);
}

} // namespace

int nodeBaseValveConnects(int model)
{
    // Indexed by model code through ModelIndex. A button's record lies at this base plus the
    // record size times the zero-based button.
    static const int base[3] = {0x4880, 0x4880, 0xCC52};
    return base[ModelIndex(model)];
}

int nodeBasePourTimes(int model)
{
    static const int base[3] = {0x51E0, 0x4B6E, 0xC81A};
    return base[ModelIndex(model)];
}

int nodeBaseTallies(int model)
{
    static const int base[3] = {0x7D00, 0x58E8, 0xCE6E};
    return base[ModelIndex(model)];
}

int nodeBasePLUs(int model)
{
    static const int base[3] = {0x8848, 0x5C74, 0x8848};
    return base[ModelIndex(model)];
}

PourTimeWords SelectPourTimeWords(const uint8_t select[4])
{
    const bool skip1 = select[0] != 0;
    const bool skip2 = select[1] != 0;
    const bool skip3 = select[2] != 0;
    const bool firstItemOnly = select[3] != 0;
    PourTimeWords w;
    // Fills a run within item 0 only: each listed size takes the next word of the data, in order,
    // and the item index stays 0.
    auto itemA = [&w](int bytes, int offset, std::initializer_list<int> sizes) {
        w.bytes = bytes;
        w.offset = offset;
        w.wordCount = 0;
        for (int s : sizes) {
            w.item[w.wordCount] = 0;
            w.size[w.wordCount] = s;
            ++w.wordCount;
        }
    };
    // The chosen words form one contiguous run of the record. Skip1 with skip3 but not skip2 takes
    // the first branch: 4 bytes from offset 2, holding sizes 1 and 2. Skip2 alone cannot leave a
    // gap in one run, so it falls to the 6-byte branch and keeps all three sizes of item 0.
    if (skip1 && !skip2)
        itemA(4, 2, {1, 2});
    else if (skip1 && skip2)
        itemA(2, 4, {2});
    else if (skip2 && skip3)
        itemA(2, 0, {0});
    else if (skip3)
        itemA(4, 0, {0, 1});
    else if (skip2 || firstItemOnly)
        itemA(6, 0, {0, 1, 2});
    else {
        // No flag is set, so the whole 30-byte record is used: word i holds item i / 3 and size i
        // % 3, five items of three words.
        w.bytes = 30;
        w.offset = 0;
        w.wordCount = 15;
        for (int i = 0; i < 15; ++i) {
            w.item[i] = i / 3;
            w.size[i] = i % 3;
        }
    }
    return w;
}

// ---- The protocol --------------------------------------------------------------------------

namespace {
// ReadByte is called with this timeout, and ReadReply's overall bound allows one such wait per
// character of its limit.
constexpr int kReadCallMs = 100;
constexpr int kAttempts = 5;
constexpr int kAckLengthLimit = 10;
constexpr int kAckSilenceMs = 1000;
constexpr int kTallyBlock = 20;
constexpr int kAcknowledged = 1;
constexpr int kRefused = 0;
constexpr int kNotSent = 100; // the drain before the line failed; nothing went out
// Any real count is zero or more, so -1 can only mean that a terminate request was seen.
constexpr int kReplyTerminated = -1;

// A tally reply is BCD: decimal digits only.
bool AllDecimalDigits(const unsigned char* reply, int count)
{
    // Serves as the plausibility test of the tally reads. A reply of the right length that holds a
    // non-digit is asked for again.
    return std::all_of(reply, reply + count, [](unsigned char c) { return c >= '0' && c <= '9'; });
}
} // namespace

namespace {
// The longest lines of the single writes: "R27,14,255,255,6\r", "H" and 12 digits, and
// "R26,14,1,,1,1,-2147483648\r"; each character 10 bits on the line.
constexpr int kHeaderChars = 18, kEntryDataChars = 14, kPluSettingChars = 26, kResyncChars = 3;

int64_t LineMs(int chars, int baud)
{
    // Below the slowest rate a controller runs at, the rate is not one: take that slowest.
    baud = std::max(baud, 2400);
    // Ten bits per character, rounded up to whole milliseconds: 18 characters at 9600 baud give
    // (180000 + 9599) / 9600 = 19 ms.
    return (int64_t(chars) * 10 * 1000 + baud - 1) / baud;
}

int64_t LineTryMs(int chars, int baud)
{
    // One failed try counts two acknowledgement silences, the line itself and the three-character
    // resync sent after a refusal.
    return kAckSilenceMs + LineMs(chars, baud) + kAckSilenceMs + LineMs(kResyncChars, baud);
}
} // namespace

// At 9600 baud a header try is 1000 + 19 + 1000 + 4 = 2023 ms and a data try is 2015 ms. The limit
// is therefore 5 * (5 * 2023 + 2015) = 60650 ms.
int64_t NodeProtocol::SingleEntryWriteLimitMs(int baud)
{
    // Each round: four headers refused, the fifth taken, its data line refused.
    return kAttempts * (kAttempts * LineTryMs(kHeaderChars, baud) + LineTryMs(kEntryDataChars, baud));
}

int64_t NodeProtocol::PluSettingWriteLimitMs(int baud)
{
    // Five tries of the one settings line: at 9600 baud this is 5 * (2000 + 28 + 4) = 10160 ms.
    return kAttempts * LineTryMs(kPluSettingChars, baud);
}

NodeProtocol::NodeProtocol(CommLink& link, CommClock& clock, SystemModel& model)
    : link_(link), clock_(clock), model_(model)
{
}

bool NodeProtocol::Terminating() const
{
    // When terminateRequested is empty, no terminate request is ever seen.
    return terminateRequested && terminateRequested();
}

bool NodeProtocol::Send(const std::string& text)
{
    // A partial write counts as failure; callers report it as an incomplete command or data line.
    return link_.Write(text.data(), int(text.size())) == int(text.size());
}

DrainOutcome NodeProtocol::DrainInput()
{
    // The quiet wait is the longer of quietMs and the settle time left by a cut-off reply, and the
    // overall limit grows by the same excess. With quietMs 50 and a settle of 1000, the line must
    // stay silent 1000 ms within drainLimitMs + 950.
    const int quiet = std::max(quietMs, settleMs_);
    const int64_t limit = drainLimitMs + (quiet - quietMs);
    const int64_t start = clock_.NowMs();
    int64_t last = start;
    for (;;) {
        if (Terminating())
            return DrainOutcome::terminated;
        const int64_t now = clock_.NowMs();
        // Quiet means silence since the last byte, or since the start if no byte came. The settle
        // time is used up once quiet is reached.
        if (now - last >= quiet) {
            settleMs_ = 0;
            return DrainOutcome::quiet;
        }
        // A line that never goes silent for the quiet time ends here. Callers then treat the
        // command as not sent.
        if (now - start >= limit)
            return DrainOutcome::neverQuiet;
        unsigned char b;
        // Each read waits only for the quiet time still missing, at least 1 ms. This way terminate
        // and both deadlines are checked again after every byte or timeout.
        const int r = link_.ReadByte(b, int(std::max<int64_t>(1, quiet - (now - last))));
        if (r == CommLink::kLineFailed)
            return DrainOutcome::lineFailed;
        if (r == CommLink::kByteRead)
            last = clock_.NowMs();
    }
}

int NodeProtocol::ReadReply(unsigned char* buffer, int lengthLimit, int silenceMs, bool keepBang)
{
    // Returns the number of bytes kept, which leaves out carriage returns and, unless keepBang is
    // set, the ending '!'. Returns kReplyTerminated on a terminate request.
    int count = 0;
    const int64_t start = clock_.NowMs();
    // Carriage returns are not counted, so a line that keeps sending them would otherwise hold
    // the read for ever: every reply has an end of its own.
    const int64_t bound = int64_t(lengthLimit) * kReadCallMs + silenceMs;
    int64_t last = start;
    bool ended = false;
    // Stops after lengthLimit bytes are kept, after silenceMs with no byte, or at the overall
    // bound. With a limit of 16 and a silence of 1000, the bound is 16 * 100 + 1000 = 2600 ms.
    while (count < lengthLimit && clock_.NowMs() - last < silenceMs && clock_.NowMs() - start < bound) {
        if (Terminating())
            return kReplyTerminated;
        unsigned char b;
        const int r = link_.ReadByte(b, kReadCallMs);
        // A failed line ends the read with whatever came so far, which the caller sees as a short
        // or empty reply.
        if (r == CommLink::kLineFailed)
            break;
        if (r != CommLink::kByteRead)
            continue;
        last = clock_.NowMs();
        buffer[count++] = b;
        // A '!' ends every reply. It is kept only for acknowledgements, where it is the whole
        // answer.
        if (b == '!') {
            if (!keepBang)
                --count;
            ended = true;
            break;
        }
        if (b == '\r')
            --count;
    }
    // The rest of this answer may still be on its way: the next command waits it out.
    if (!ended)
        settleMs_ = std::max(settleMs_, silenceMs);
    return count;
}

CommCommandResult NodeProtocol::ReadExchange(const std::string& command, const ReplyLimits& limits,
                                             unsigned char* reply)
{
    int count = 0;
    // Each attempt drains, sends and reads afresh. A drain that never goes quiet, or that loses
    // the line, moves on to the next attempt without sending.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        count = 0;
        const DrainOutcome drained = DrainInput();
        if (drained == DrainOutcome::terminated)
            return commResultTerminated;
        if (drained != DrainOutcome::quiet)
            continue;
        // A partial send ends the exchange at once, with no retry.
        if (!Send(command))
            return commResultCommandIncomplete;
        count = ReadReply(reply, limits.lengthLimit, limits.silenceMs, false);
        if (count == kReplyTerminated)
            return commResultTerminated;
        // A reply of the right length that cannot be what was asked for is line noise and is
        // asked again; only the last attempt is taken as it comes.
        if (count == limits.expected &&
            (!limits.plausible || attempt == kAttempts - 1 || limits.plausible(reply, count)))
            break;
    }
    // The final attempt's count decides the result: 0 is no reply, fewer than expected is short
    // and more is long. If every drain failed, the count stays 0 and reads as no reply.
    if (count == 0)
        return commResultNoReply;
    if (count < limits.expected)
        return commResultShortReply;
    if (count > limits.expected)
        return commResultLongReply;
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadMemory(int node, int address, int bytes,
                                           const ReplyLimits& limits, unsigned char* reply)
{
    return ReadExchange(MemoryCommand(MemoryOp::read, node, address, bytes), limits, reply);
}

// Returns kAcknowledged only when the reply is a lone '!', and kRefused for anything else,
// including silence. Returns kNotSent when the drain failed, and otherwise the given incomplete
// code or commResultTerminated.
int NodeProtocol::LineAcknowledged(const std::string& line, CommCommandResult incomplete)
{
    const DrainOutcome drained = DrainInput();
    if (drained == DrainOutcome::terminated)
        return commResultTerminated;
    if (drained != DrainOutcome::quiet)
        return kNotSent;
    if (!Send(line))
        return incomplete;
    unsigned char ack[kAckLengthLimit];
    const int count = ReadReply(ack, kAckLengthLimit, kAckSilenceMs, true);
    if (count == kReplyTerminated)
        return commResultTerminated;
    return (count == 1 && ack[0] == '!') ? kAcknowledged : kRefused;
}

CommCommandResult NodeProtocol::WriteExchange(const std::string& header, const std::string& data)
{
    // Runs up to five rounds, and each round gives the header up to five tries, with a resync
    // after each refusal. If the header is never acknowledged in a round, the result is
    // commResultNoReply at once. Five rounds whose data line fails give commResultShortReply, and
    // ClearNodeMemory reads these two results as header and data failures.
    for (int round = 0; round < kAttempts; ++round) {
        bool headerAcknowledged = false;
        for (int attempt = 0; attempt < kAttempts && !headerAcknowledged; ++attempt) {
            // kNotSent uses up a try but sends no resync, since nothing went out. A termination or
            // an incomplete header is passed straight back.
            const int r = LineAcknowledged(header, commResultCommandIncomplete);
            if (r == kAcknowledged)
                headerAcknowledged = true;
            else if (r == kRefused)
                SendResync();
            else if (r != kNotSent)
                return r;
        }
        if (!headerAcknowledged)
            return commResultNoReply;
        // The data line gets one try per round. After a refusal, the whole round starts again with
        // the header.
        const int r = LineAcknowledged(data, commResultDataIncomplete);
        if (r == kAcknowledged)
            return commResultDone;
        if (r == kRefused)
            SendResync();
        else if (r != kNotSent)
            return r;
    }
    return commResultShortReply;
}

CommCommandResult NodeProtocol::WriteMemory(int node, int address, int bytes,
                                            const std::string& data)
{
    return WriteExchange(MemoryCommand(MemoryOp::write, node, address, bytes), data);
}

CommCommandResult NodeProtocol::SingleLineExchange(const std::string& line)
{
    // Works like the header phase of WriteExchange, for a command that has no data line: five
    // tries, a resync after each refusal, and commResultNoReply if no try is acknowledged.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int r = LineAcknowledged(line, commResultCommandIncomplete);
        if (r == kAcknowledged)
            return commResultDone;
        if (r == kRefused)
            SendResync();
        else if (r != kNotSent)
            return r;
    }
    return commResultNoReply;
}

bool NodeProtocol::ClipRange(const TableRange& range, int outputCount, bool clip, int& first,
                             int& count)
{
    // With clip set, the table ends at the node's output count; otherwise it ends at the full
    // table. Example: first 10 and count 20 with 16 outputs become count 6, covering buttons
    // 10..15.
    const int limit = clip ? std::clamp(outputCount, 0, kMaxOutputs) : kMaxOutputs;
    first = range.firstRecord;
    count = range.recordCount;
    // Returns false for an empty or negative range, or for one starting at or past the limit;
    // callers then report done without sending anything.
    if (first < 0 || count <= 0 || first >= limit)
        return false;
    if (count > limit - first)
        count = limit - first;
    return true;
}

int NodeProtocol::LiveModel(int node) const
{
    // This is the code ReadModelType stored. A failed model read stores 0, so tables are then
    // addressed at the code-0 bases.
    return model_.liveSystems[systemIndex].nodeSlots[node].model;
}

// ---- Line-level operations -----------------------------------------------------------------

CommCommandResult NodeProtocol::PingInterface()
{
    const DrainOutcome drained = DrainInput();
    if (drained == DrainOutcome::terminated)
        return commResultTerminated;
    if (drained != DrainOutcome::quiet)
        return commResultNoReply;
    // Without pingEnabled, a quiet line is enough. Otherwise the answer must be the one expected
    // byte within a single 100 ms read, and any other byte gives a short reply.
    if (pingEnabled == 0)
        return commResultDone;
    if (!Send(">C"))
        return commResultCommandIncomplete;
    unsigned char b;
    if (link_.ReadByte(b, kReadCallMs) != CommLink::kByteRead)
        return commResultNoReply;
    return b == 0x06 ? commResultDone : commResultShortReply;
}

CommCommandResult NodeProtocol::SwitchSystem(int system, char switchChar)
{
    const DrainOutcome drained = DrainInput();
    if (drained == DrainOutcome::terminated)
        return commResultTerminated;
    if (drained != DrainOutcome::quiet)
        return commResultNoReply;
    // The system goes out as one character after switchChar: system 3 with 'S' sends "S3". No
    // answer is read.
    const char text[2] = {switchChar, char('0' + system)};
    return link_.Write(text, 2) == 2 ? commResultDone : commResultCommandIncomplete;
}

CommCommandResult NodeProtocol::SendResync()
{
    // Sent after each refused line; the callers here ignore its result.
    return Send("ZZ\r") ? commResultDone : commResultCommandIncomplete;
}

// ---- Reads ---------------------------------------------------------------------------------

#define CHECK_SYSTEM()                                                                          \
    do {                                                                                        \
        if (!SystemModel::IsValidSystem(systemIndex))                                           \
            return commResultBadNode;                                                           \
    } while (0)
// Guards the live and setup arrays, so they are indexed only for a valid system and a working
// node.
#define CHECK_NODE(node)                                                                        \
    do {                                                                                        \
        if (!SystemModel::IsValidSystem(systemIndex) || !SystemModel::IsWorkingNode(node))      \
            return commResultBadNode;                                                           \
    } while (0)

CommCommandResult NodeProtocol::ReadSystemStatus()
{
    CHECK_SYSTEM();
    unsigned char reply[256];
    // Judging by their uses, the limits are the expected count, the buffer limit and the silence
    // in ms. The reply holds three characters per slot: two status characters and the type, in
    // slot order.
    const CommCommandResult r = ReadExchange("R15\r", {48, 256, 1000}, reply);
    if (r != commResultDone)
        return r;
    // The slots are written only when the whole reply had the expected length.
    for (int slot = 0; slot < kNodesPerSystem; ++slot) {
        NodeSlotRecord& s = Live().nodeSlots[slot];
        s.status[0] = char(reply[3 * slot]);
        s.status[1] = char(reply[3 * slot + 1]);
        s.type = char(reply[3 * slot + 2]);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadConfigBlock(int node, int b[8])
{
    unsigned char reply[256];
    // Reads eight bytes from nodeAddrOutputMax as 16 hex digits into b. The output count and the
    // LAN errors are stored here, and the callers decode bytes 2 to 5 by node type.
    const CommCommandResult r = ReadMemory(node, nodeAddrOutputMax, 8, {16, 256, 1000}, reply);
    if (r != commResultDone)
        return r;
    for (int i = 0; i < 8; ++i)
        b[i] = HexByteValue(reply + 2 * i);
    NodeRecord& n = Live().nodes[node];
    // A garbled count would otherwise bound later loops over the 256-entry tables.
    n.outputCount = std::clamp(b[0] + 1, 0, kMaxOutputs);
    n.lanErrors = b[1];
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadPOPStatus()
{
    CHECK_SYSTEM();
    for (int node = 0; node < kWorkingNodes; ++node) {
        // Only slots typed as POP by the last ReadSystemStatus are read. The first failure ends
        // the loop, and nodes read before it stay updated.
        if (Live().nodeSlots[node].type != kNodePop)
            continue;
        int b[8];
        const CommCommandResult r = ReadConfigBlock(node, b);
        if (r != commResultDone)
            return r;
        NodeRecord& n = Live().nodes[node];
        n.firstNullPump = b[2] + 1;
        // The delay is stored in steps of 32: byte 0 gives 32 and byte 3 gives 128.
        n.pumpDelay = b[3] * 32 + 32;
        n.ecrOrPopLock = b[4] != 0;
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadPODStatus()
{
    CHECK_SYSTEM();
    for (int node = 0; node < kWorkingNodes; ++node) {
        if (Live().nodeSlots[node].type != kNodePod)
            continue;
        int b[8];
        const CommCommandResult r = ReadConfigBlock(node, b);
        if (r != commResultDone)
            return r;
        NodeRecord& n = Live().nodes[node];
        n.purge = b[2] != 0;
        n.podLock = b[3] != 0;
        n.ecrOrPopLock = b[4] != 0;
        n.shiftA = b[5] != 0;
        TableRange first;
        first.firstRecord = 0;
        first.recordCount = 1;
        // Reads button 0's valve connections to learn which POP this node feeds. The result is not
        // checked, so after a failed read the earlier stored value is used.
        ReadValveConnects(node, first);
        const int pop = n.valveConnects[0][0].pop + 1;
        // The stored POP is zero-based, with -1 meaning none. So -1 gives 0 (none), 4 gives node
        // 5, and anything out of range gives 0.
        n.connectedPop = (pop >= 1 && pop <= kWorkingNodes) ? pop : 0;
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadModelType(int node)
{
    CHECK_NODE(node);
    unsigned char reply[256];
    const CommCommandResult r = ReadMemory(node, nodeAddrModel, 1, {2, 256, 1000}, reply);
    // On any failure the code becomes 0, so the next table addresses use the code-0 bases.
    Live().nodeSlots[node].model = r == commResultDone ? NodeModelCode(HexByteValue(reply)) : 0;
    return r;
}

CommCommandResult NodeProtocol::ReadValveConnects(int node, const TableRange& range)
{
    CHECK_NODE(node);
    int first, count;
    // The range is clipped to the output count last stored by ReadConfigBlock.
    if (!ClipRange(range, Live().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const int base = nodeBaseValveConnects(LiveModel(node));
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        unsigned char reply[256];
        // One exchange per button. The first failure ends the read, and buttons read before it are
        // already stored.
        const CommCommandResult res = ReadMemory(node, base + valveConnectRecordSize * r,
                                                 valveConnectRecordSize, {30, 256, 1000}, reply);
        if (res != commResultDone)
            return res;
        for (int j = 0; j < kItemsPerButton; ++j)
            for (int k = 0; k < 3; ++k) {
                const int v = HexByteValue(reply + 2 * (3 * j + k));
                // 0xFF reads as -1, the same value AsNodeByte stores after a write.
                ValveField(Live().nodes[node].valveConnects[r][j], k) = v == 0xFF ? -1 : v;
            }
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadPourTimes(int node, const TableRange& range)
{
    CHECK_NODE(node);
    int first, count;
    if (!ClipRange(range, Live().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const PourTimeWords w = SelectPourTimeWords(range.pourTimeWordSelect);
    const int base = nodeBasePourTimes(LiveModel(node));
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        // When skipButton is given, it is indexed by zero-based button, and skipped records are
        // left untouched.
        if (range.skipButton && range.skipButton[r])
            continue;
        unsigned char reply[200];
        // Only the selected words are read, from w.offset inside the record, at four hex digits
        // per word. With w.bytes 4, the reply must be 8 characters.
        const CommCommandResult res = ReadMemory(node, base + pourTimeRecordSize * r + w.offset,
                                                 w.bytes, {2 * w.bytes, 200, 1000}, reply);
        if (res != commResultDone)
            return res;
        for (int i = 0; i < w.wordCount; ++i)
            Live().nodes[node].pourTimes[r][w.item[i]][w.size[i]] = HexWordValue(reply + 4 * i);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadTallies(int node, const TableRange& range)
{
    CHECK_NODE(node);
    int first, count;
    if (!ClipRange(range, Live().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const int base = nodeBaseTallies(LiveModel(node));
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        unsigned char reply[198];
        // Twelve digits, three groups of four. A reply with any non-digit is asked for again until
        // the last attempt.
        const CommCommandResult res = ReadMemory(node, base + tallyRecordSize * r, tallyRecordSize,
                                                 {12, 198, 1000, AllDecimalDigits}, reply);
        if (res != commResultDone)
            return res;
        for (int s = 0; s < kPourSizes; ++s)
            Live().nodes[node].tallies[r][s] = TallyGroupValue(reply + 4 * s);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadTalliesInBlocks(int node)
{
    CHECK_NODE(node);
    const int buttons = std::clamp(Live().nodes[node].outputCount, 0, kMaxOutputs);
    // Reads 20 buttons per exchange: 45 buttons give 3 blocks, of 20, 20 and 5 buttons.
    const int blocks = (buttons + kTallyBlock - 1) / kTallyBlock;
    const int base = nodeBaseTallies(LiveModel(node));
    for (int i = 0; i < blocks; ++i) {
        if (Terminating())
            return commResultTerminated;
        clock_.SleepMs(recordSleepMs);
        const int k = std::min(kTallyBlock, buttons - kTallyBlock * i);
        unsigned char reply[598];
        // A block allows a silence of 4000 ms, against 1000 for single records. Each button takes
        // 12 characters in the reply, and its values go to button i * 20 + m.
        const CommCommandResult res =
            ReadMemory(node, base + tallyRecordSize * kTallyBlock * i, tallyRecordSize * k,
                       {12 * k, 598, 4000, AllDecimalDigits}, reply);
        if (res != commResultDone)
            return res;
        for (int m = 0; m < k; ++m)
            for (int s = 0; s < kPourSizes; ++s)
                Live().nodes[node].tallies[i * kTallyBlock + m][s] =
                    TallyGroupValue(reply + 12 * m + 4 * s);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadPLUOffsets(int node)
{
    CHECK_NODE(node);
    unsigned char reply[256];
    // Uses R10 rather than a memory read. The 48-character reply is decimal text, with each value
    // in a 5-character field at positions 9, 19, 33 and 43.
    const CommCommandResult r = ReadExchange(Format("R10,%d,,,1\r", node), {48, 256, 2000}, reply);
    if (r != commResultDone)
        return r;
    static const int fieldStart[4] = {9, 19, 33, 43};
    for (int k = 0; k < 4; ++k)
        PluOffsetField(Live().nodes[node].pluOffsets, k) = DecimalFieldValue(reply + fieldStart[k], 5);
    return commResultDone;
}

CommCommandResult NodeProtocol::ReadPLUs(int node, const TableRange& range)
{
    CHECK_NODE(node);
    // The offsets are read first. If that fails, no record is read and any failure there becomes
    // commResultPluOffsetsFailed.
    if (ReadPLUOffsets(node) != commResultDone)
        return commResultPluOffsetsFailed;
    int first, count;
    if (!ClipRange(range, Live().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const int base = nodeBasePLUs(LiveModel(node));
    // The buffer matches the 4800 lengthLimit, because ReadReply stores up to that many bytes
    // before it stops.
    std::vector<unsigned char> reply(4800);
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        const CommCommandResult res =
            ReadMemory(node, base + pluRecordSize * r, pluRecordSize, {8, 4800, 1000}, reply.data());
        if (res != commResultDone)
            return res;
        Live().nodes[node].pluTable[r].basePlu = HexWordValue(reply.data());
        Live().nodes[node].pluTable[r].subOffset = HexWordValue(reply.data() + 4);
    }
    return commResultDone;
}

// ---- Writes --------------------------------------------------------------------------------

CommCommandResult NodeProtocol::WriteNodeFlag(int address, int node, int value)
{
    CHECK_NODE(node);
    // The flag goes out as the single byte 01 or 00, whatever non-zero value was given.
    const CommCommandResult r = WriteMemory(node, address, 1, value != 0 ? "H01\r" : "H00\r");
    if (r != commResultDone)
        return r;
    NodeRecord& n = Live().nodes[node];
    const uint8_t flag = value != 0 ? 1 : 0;
    // The live model changes only after an acknowledged write, and only for the addresses listed.
    // A write to nodeAddrLANErrors clears the count whatever the value.
    switch (address) {
    case nodeAddrLANErrors: n.lanErrors = 0; break;
    case nodeAddrPurgeFirstNull: n.purge = flag; break;
    case nodeAddrLockPumpDelay: n.podLock = flag; break;
    case nodeAddrECRPOPLock: n.ecrOrPopLock = flag; break;
    default: break;
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::WriteNodeByte(int address, int node, int value)
{
    CHECK_NODE(node);
    // Sends two hex digits, with -1 as FF. The live model is not changed here.
    return WriteMemory(node, address, 1, DataLine(FormatHexField(value, 2)));
}

CommCommandResult NodeProtocol::WriteValveConnects(int node, const TableRange& range)
{
    CHECK_NODE(node);
    int first, count;
    // The values and the clip come from the setup copy, but the base address comes from the live
    // model code.
    if (!ClipRange(range, Setup().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const int base = nodeBaseValveConnects(LiveModel(node));
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        clock_.SleepMs(recordSleepMs);
        std::string digits;
        for (int j = 0; j < kItemsPerButton; ++j)
            for (int k = 0; k < 3; ++k)
                digits += FormatHexField(ValveField(Setup().nodes[node].valveConnects[r][j], k), 2);
        const CommCommandResult res = WriteMemory(node, base + valveConnectRecordSize * r,
                                                  valveConnectRecordSize, DataLine(digits));
        if (res != commResultDone)
            return res;
        // After each acknowledged record, the live copy takes each value as the node will read it
        // back. This keeps live and node in step without a read.
        for (int j = 0; j < kItemsPerButton; ++j)
            for (int k = 0; k < 3; ++k)
                ValveField(Live().nodes[node].valveConnects[r][j], k) =
                    AsNodeByte(ValveField(Setup().nodes[node].valveConnects[r][j], k));
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::WritePourTimes(int node, const TableRange& range,
                                               bool fromOnlineCopy)
{
    CHECK_NODE(node);
    int first, count;
    // The live-copy write is not cut to the node's button count, only to the table itself.
    if (!ClipRange(range, Setup().nodes[node].outputCount, !fromOnlineCopy, first, count))
        return commResultDone;
    const PourTimeWords w = SelectPourTimeWords(range.pourTimeWordSelect);
    const int base = nodeBasePourTimes(LiveModel(node));
    // With fromOnlineCopy, the live values themselves are sent and nothing is copied back.
    // Otherwise the setup values go out and their 16-bit forms are stored in live.
    NodeRecord& source = fromOnlineCopy ? Live().nodes[node] : Setup().nodes[node];
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        if (range.skipButton && range.skipButton[r])
            continue;
        clock_.SleepMs(recordSleepMs);
        std::string digits;
        for (int i = 0; i < w.wordCount; ++i)
            digits += FormatHexField(source.pourTimes[r][w.item[i]][w.size[i]], 4);
        const CommCommandResult res =
            WriteMemory(node, base + pourTimeRecordSize * r + w.offset, w.bytes, DataLine(digits));
        if (res != commResultDone)
            return res;
        if (!fromOnlineCopy)
            for (int i = 0; i < w.wordCount; ++i)
                Live().nodes[node].pourTimes[r][w.item[i]][w.size[i]] =
                    AsNodeWord(source.pourTimes[r][w.item[i]][w.size[i]]);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::WritePLUs(int node, const TableRange& range)
{
    CHECK_NODE(node);
    // The offsets are written first, and any failure there stops before the table with
    // commResultPluOffsetsFailed.
    if (WritePLUOffsets(node) != commResultDone)
        return commResultPluOffsetsFailed;
    int first, count;
    if (!ClipRange(range, Setup().nodes[node].outputCount, true, first, count))
        return commResultDone;
    const int base = nodeBasePLUs(LiveModel(node));
    for (int r = first; r < first + count; ++r) {
        if (Terminating())
            return commResultTerminated;
        clock_.SleepMs(recordSleepMs);
        const PluRecord& p = Setup().nodes[node].pluTable[r];
        // Example: a base PLU of 0x1234 and a sub-offset of 5 give "H12340005\r".
        const std::string data = DataLine(FormatHexField(p.basePlu, 4) + FormatHexField(p.subOffset, 4));
        const CommCommandResult res = WriteMemory(node, base + pluRecordSize * r, pluRecordSize, data);
        if (res != commResultDone)
            return res;
        Live().nodes[node].pluTable[r].basePlu = AsNodeWord(p.basePlu);
        Live().nodes[node].pluTable[r].subOffset = AsNodeWord(p.subOffset);
    }
    return commResultDone;
}

CommCommandResult NodeProtocol::SendPLUOffset(int node, int k, int value)
{
    char line[80];
    // The index goes out as the pair k / 2, k % 2 and the value in decimal: node 2, k 3 and value
    // -5 give "R26,2,1,,1,1,-5\r".
    std::snprintf(line, sizeof line, "R26,%d,%d,,1,%d,%d\r", node, k / 2, k % 2, value);
    return SingleLineExchange(line);
}

CommCommandResult NodeProtocol::WritePLUOffsets(int node)
{
    CHECK_NODE(node);
    for (int k = 0; k < 4; ++k) {
        if (Terminating())
            return commResultTerminated;
        clock_.SleepMs(recordSleepMs);
        const int32_t value = PluOffsetField(Setup().nodes[node].pluOffsets, k);
        const CommCommandResult r = SendPLUOffset(node, k, value);
        if (r != commResultDone)
            return r;
        // Each offset is stored in live only after its own line is acknowledged. A failure leaves
        // the later offsets unsent.
        PluOffsetField(Live().nodes[node].pluOffsets, k) = value;
    }
    return commResultDone;
}

namespace {
// Buttons and items are one-based here; the record addresses below subtract one.
bool ValidButton(int button) { return button >= 1 && button <= kMaxOutputs; }
bool ValidItem(int item) { return item >= 1 && item <= kItemsPerButton; }
} // namespace

CommCommandResult NodeProtocol::WriteValveConnection(int node, int button, int subIndex, int item)
{
    CHECK_NODE(node);
    if (!ValidButton(button))
        return commResultBadButton;
    // A subIndex of -1 writes the item's three bytes, and 0..2 writes the single field at that
    // byte.
    if (!ValidItem(item) || subIndex < -1 || subIndex > 2)
        return commResultBadItem;
    if (Terminating())
        return commResultTerminated;
    // Single writes send values from the live copy, not from setup.
    const ValveConnectRecord& v = Live().nodes[node].valveConnects[button - 1][item - 1];
    // Example: button 2, item 3 on code 0 is at 0x4880 + valveConnectRecordSize + 6.
    int address = nodeBaseValveConnects(LiveModel(node)) + valveConnectRecordSize * (button - 1)
                  + 3 * (item - 1);
    std::string data;
    int bytes;
    if (subIndex == -1) {
        bytes = 3;
        data += FormatHexField(v.airValve, 2) + FormatHexField(v.pop, 2)
                + FormatHexField(v.liquidValve, 2);
    } else {
        bytes = 1;
        address += subIndex;
        data += FormatHexField(ValveField(v, subIndex), 2);
    }
    return WriteMemory(node, address, bytes, DataLine(data));
}

CommCommandResult NodeProtocol::WritePourTime(int node, int button, int subIndex, int item)
{
    CHECK_NODE(node);
    if (!ValidButton(button))
        return commResultBadButton;
    if (!ValidItem(item) || subIndex < -1 || subIndex > 2)
        return commResultBadItem;
    if (Terminating())
        return commResultTerminated;
    const int32_t* words = Live().nodes[node].pourTimes[button - 1][item - 1];
    // Each item is three words, 6 bytes, and subIndex s adds 2 * s. So button 1, item 2, subIndex
    // 1 is at base + 6 + 2.
    int address = nodeBasePourTimes(LiveModel(node)) + pourTimeRecordSize * (button - 1)
                  + 6 * (item - 1);
    std::string data;
    int bytes;
    if (subIndex == -1) {
        bytes = 6;
        for (int s = 0; s < kPourSizes; ++s)
            data += FormatHexField(words[s], 4);
    } else {
        bytes = 2;
        address += 2 * subIndex;
        data += FormatHexField(words[subIndex], 4);
    }
    return WriteMemory(node, address, bytes, DataLine(data));
}

CommCommandResult NodeProtocol::WritePLU(int node, int button, int subIndex)
{
    CHECK_NODE(node);
    if (!ValidButton(button))
        return commResultBadButton;
    // A PLU record holds two words; a third part would be the next button's record.
    if (subIndex < -1 || subIndex > 1)
        return commResultBadItem;
    if (Terminating())
        return commResultTerminated;
    const PluRecord& p = Live().nodes[node].pluTable[button - 1];
    int address = nodeBasePLUs(LiveModel(node)) + pluRecordSize * (button - 1);
    std::string data;
    int bytes;
    if (subIndex == -1) {
        bytes = 4;
        data += FormatHexField(p.basePlu, 4) + FormatHexField(p.subOffset, 4);
    } else {
        bytes = 2;
        address += 2 * subIndex;
        // SubIndex 0 is the base PLU at the record's start, and 1 is the sub-offset two bytes on.
        data += FormatHexField(subIndex == 0 ? p.basePlu : p.subOffset, 4);
    }
    return WriteMemory(node, address, bytes, DataLine(data));
}

CommCommandResult NodeProtocol::WritePLUOffset(int node, int k)
{
    CHECK_NODE(node);
    // An index outside 0..3 is reported with the bad-button code.
    if (k < 0 || k > 3)
        return commResultBadButton;
    if (Terminating())
        return commResultTerminated;
    return SendPLUOffset(node, k, PluOffsetField(Live().nodes[node].pluOffsets, k));
}

CommCommandResult NodeProtocol::ClearNodeMemory(int node)
{
    CHECK_NODE(node);
    // Stage failures give their stage number; incomplete writes and a termination pass through.
    auto stage = [](CommCommandResult r, CommCommandResult headerFailed,
                    CommCommandResult dataFailed) {
        if (r == commResultNoReply)
            return headerFailed;
        if (r == commResultShortReply)
            return dataFailed;
        return r;
    };
    // Two fixed memory writes come first, then the shift-A flag is cleared and set, in that order.
    // Each stage must succeed before the next one is sent.
    CommCommandResult r =
        WriteExchange(Format("R27,%d,71,0,19\r", node), "H481AA000FE47006F0008BC470226F87F481A39\r");
    // Example: a header never acknowledged in the second write returns 3, and its data line
    // failing for five rounds returns 4.
    if (r != commResultDone)
        return stage(r, 1, 2);
    r = WriteExchange(Format("R27,%d,72,26,2\r", node), "H4704\r");
    if (r != commResultDone)
        return stage(r, 3, 4);
    r = WriteNodeFlag(nodeAddrShiftA, node, 0);
    // WriteNodeFlag runs its own WriteExchange, so both no reply and a short reply mean this stage
    // failed: 5 for the clear and 6 for the set.
    if (r != commResultDone)
        return (r == commResultNoReply || r == commResultShortReply) ? 5 : r;
    r = WriteNodeFlag(nodeAddrShiftA, node, 1);
    if (r != commResultDone)
        return (r == commResultNoReply || r == commResultShortReply) ? 6 : r;
    return commResultDone;
}
