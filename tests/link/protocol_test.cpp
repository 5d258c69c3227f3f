// The node protocol on an in-memory link and virtual time: every reply is scripted by the test.
#include "link/MemoryLink.h"
#include "link/NodeProtocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Sent {
    int64_t at;
    std::string bytes;
};

class Protocol : public ::testing::Test {
protected:
    VirtualClock clock;
    MemoryLink link{clock};
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    NodeProtocol proto{link, clock, *model};
    std::vector<Sent> sent;
    // Reply for each write; empty means silence.
    std::function<std::string(const std::string&)> answer;

    void SetUp() override
    {
        link.onWrite = [this](const std::string& bytes) {
            sent.push_back({clock.NowMs(), bytes});
            if (answer) {
                const std::string reply = answer(bytes);
                if (!reply.empty())
                    link.Reply(reply, 5, 1);
            }
        };
    }
    SystemRecord& live() { return model->liveSystems[0]; }
    SystemRecord& setup() { return model->systems[0]; }
    int count(const std::string& bytes) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.bytes == bytes;
        return n;
    }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& s : sent)
            out.push_back(s.bytes);
        return out;
    }
    void MakePod(SystemRecord& s, int node, int buttons, uint8_t modelCode = 0)
    {
        s.nodeSlots[node].type = kNodePod;
        s.nodeSlots[node].model = modelCode;
        s.nodes[node].outputCount = buttons;
    }
};

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

std::string DataLineOf(std::string digits)
{
    digits.insert(digits.begin(), 'H');
    digits.push_back('\r');
    return digits;
}

} // namespace

TEST(Hex, ConversionsBothWays)
{
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    const unsigned char word[] = "1170";
    EXPECT_EQ(HexWordValue(word), 0x1170);
    const unsigned char ff[] = "ff";
    EXPECT_EQ(HexByteValue(ff), 255);
    EXPECT_EQ(FormatHexField(-1, 2), "FF");
    EXPECT_EQ(FormatHexField(-1, 4), "FFFF");
    EXPECT_EQ(FormatHexField(70000, 4), "1170");
    EXPECT_EQ(FormatHexField(0x2A, 2), "2A");
    EXPECT_EQ(FormatHexField(300, 2), "2C");
}

TEST(NodeMemory, ModelCodesAndBases)
{
    EXPECT_EQ(NodeModelCode(0x00), 2);
    EXPECT_EQ(NodeModelCode(0x32), 1);
    EXPECT_EQ(NodeModelCode(0x4A), 0);
    struct Case { int model, valve, pour, tally, plu; };
    const Case cases[] = {
        {0, 0x4880, 0x51E0, 0x7D00, 0x8848},
        {1, 0x4880, 0x4B6E, 0x58E8, 0x5C74},
        {2, 0xCC52, 0xC81A, 0xCE6E, 0x8848},
        {7, 0x4880, 0x51E0, 0x7D00, 0x8848},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nodeBaseValveConnects(c.model), c.valve) << c.model;
        EXPECT_EQ(nodeBasePourTimes(c.model), c.pour) << c.model;
        EXPECT_EQ(nodeBaseTallies(c.model), c.tally) << c.model;
        EXPECT_EQ(nodeBasePLUs(c.model), c.plu) << c.model;
    }
}

TEST(NodeMemory, PourTimeWordSelection)
{
    // skip1, skip2, skip3, first item only -> bytes, offset, sizes of item A (or all 15 words)
    struct Case { uint8_t sel[4]; int bytes, offset; std::vector<int> sizes; };
    const Case cases[] = {
        {{0, 0, 0, 0}, 30, 0, {}},
        {{0, 0, 0, 1}, 6, 0, {0, 1, 2}},
        {{1, 0, 0, 0}, 4, 2, {1, 2}},
        {{1, 0, 1, 1}, 4, 2, {1, 2}},
        {{1, 1, 0, 0}, 2, 4, {2}},
        {{1, 1, 1, 1}, 2, 4, {2}},
        {{0, 1, 1, 0}, 2, 0, {0}},
        {{0, 0, 1, 0}, 4, 0, {0, 1}},
        {{0, 0, 1, 1}, 4, 0, {0, 1}},
        {{0, 1, 0, 0}, 6, 0, {0, 1, 2}},
        {{0, 1, 0, 1}, 6, 0, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const PourTimeWords w = SelectPourTimeWords(c.sel);
        const std::string name = std::to_string(c.sel[0]) + std::to_string(c.sel[1])
                                 + std::to_string(c.sel[2]) + std::to_string(c.sel[3]);
        EXPECT_EQ(w.bytes, c.bytes) << name;
        EXPECT_EQ(w.offset, c.offset) << name;
        EXPECT_EQ(w.wordCount * 2, w.bytes) << name;
        if (c.sizes.empty()) {
            for (int i = 0; i < 15; ++i) {
                EXPECT_EQ(w.item[i], i / 3);
                EXPECT_EQ(w.size[i], i % 3);
            }
        } else {
            for (int i = 0; i < w.wordCount; ++i) {
                EXPECT_EQ(w.item[i], 0) << name;
                EXPECT_EQ(w.size[i], c.sizes[size_t(i)]) << name;
            }
        }
    }
}

TEST_F(Protocol, ReplyReaderCountsAndEnds)
{
    // The model read: CR is not counted, '!' ends the reply.
    answer = [](const std::string&) { return std::string("4A\r!"); };
    EXPECT_EQ(proto.ReadModelType(3), 0);
    EXPECT_EQ(live().nodeSlots[3].model, 0);
    EXPECT_EQ(commands(), std::vector<std::string>{"R11,3,72,9,1\r"});

    answer = [](const std::string&) { return std::string("00!"); };
    EXPECT_EQ(proto.ReadModelType(3), 0);
    EXPECT_EQ(live().nodeSlots[3].model, 2);

    // 47 and 49 characters to "R15": five attempts each, then short or long.
    sent.clear();
    answer = [](const std::string&) { return Repeat('0', 47) + "!"; };
    EXPECT_EQ(proto.ReadSystemStatus(), 2);
    EXPECT_EQ(count("R15\r"), 5);
    sent.clear();
    answer = [](const std::string&) { return Repeat('0', 49) + "!"; };
    EXPECT_EQ(proto.ReadSystemStatus(), 3);
    EXPECT_EQ(count("R15\r"), 5);

    // The last attempt decides: a good fourth reply stops the retries.
    sent.clear();
    int n = 0;
    answer = [&n](const std::string&) { return ++n < 4 ? std::string("0") : Repeat('0', 47) + "3!"; };
    EXPECT_EQ(proto.ReadSystemStatus(), 0);
    EXPECT_EQ(count("R15\r"), 4);
    EXPECT_EQ(live().nodeSlots[15].type, '3');

    // Silence: no reply at all gives 1 after five attempts of 1 s, the first after a drain of
    // 100 ms, each later one after a drain that waits out the silence limit for a late answer.
    sent.clear();
    answer = nullptr;
    const int64_t t0 = clock.NowMs();
    EXPECT_EQ(proto.ReadModelType(0), 1);
    EXPECT_EQ(count("R11,0,72,9,1\r"), 5);
    EXPECT_GE(clock.NowMs() - t0, 1100 + 4 * 2000);
    EXPECT_LT(clock.NowMs() - t0, 1100 + 4 * 2000 + 600);
    EXPECT_EQ(live().nodeSlots[0].model, 0);
}

TEST_F(Protocol, SilenceLimitRestartsWithEveryByte)
{
    MakePod(live(), 1, 256);
    // Bytes 900 ms apart keep the reply alive; the 12 characters then complete it.
    answer = [this](const std::string&) {
        link.Reply("0001000200", 5, 900);
        link.Reply("03!", 900, 900);
        return std::string();
    };
    TableRange range;
    range.recordCount = 1;
    EXPECT_EQ(proto.ReadTallies(1, range), 0);
    EXPECT_EQ(count("R11,1,125,0,6\r"), 1);
    EXPECT_EQ(live().nodes[1].tallies[0][0], 1);
    EXPECT_EQ(live().nodes[1].tallies[0][2], 3);

    // A gap past 1000 ms ends the reply short, every attempt.
    sent.clear();
    answer = [this](const std::string&) {
        link.Reply("000100", 5, 1);
        link.Reply("020003!", 1150, 1);
        return std::string();
    };
    EXPECT_EQ(proto.ReadTallies(1, range), 2);
    EXPECT_EQ(count("R11,1,125,0,6\r"), 5);
}

TEST_F(Protocol, ALateAnswerIsDrainedBeforeTheNextCommand)
{
    MakePod(live(), 1, 256);
    // Each button answers with its own number in its tallies; the first two answers come 1.5 s
    // late, past the silence limit of 1 s.
    int answers = 0;
    answer = [&](const std::string& cmd) {
        const int lo = std::atoi(cmd.c_str() + std::string("R11,1,125,").size());
        const std::string reply = "000" + std::to_string(lo / 6 + 1) + "00000000!";
        link.Reply(reply, ++answers <= 2 ? 1500 : 5, 1);
        return std::string();
    };
    TableRange range;
    range.recordCount = 2;
    EXPECT_EQ(proto.ReadTallies(1, range), 0);
    EXPECT_EQ(live().nodes[1].tallies[0][0], 1);
    EXPECT_EQ(live().nodes[1].tallies[1][0], 2) << "not button 1's late answer";
    EXPECT_EQ(count("R11,1,125,0,6\r"), 3);
    EXPECT_EQ(count("R11,1,125,6,6\r"), 1);
    // The next try went out only once the late answer had been followed by a second of quiet.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_GE(sent[1].at - sent[0].at, 1500 + 1000);

    // Acknowledgements: the first two come late, and the first data line is refused. A late "!"
    // taken for the data line's would end the write there, on a line the node refused.
    sent.clear();
    answers = 0;
    int dataLines = 0;
    answer = [&](const std::string& line) {
        if (line == "ZZ\r")
            return std::string();
        const bool refused = line[0] == 'H' && ++dataLines == 1;
        link.Reply(refused ? "?!" : "!", ++answers <= 2 ? 1500 : 5);
        return std::string();
    };
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrPurgeFirstNull, 1, 1), 0);
    const std::string header = "R27,1,72,3,1\r";
    EXPECT_EQ(commands(), (std::vector<std::string>{header, "ZZ\r", header, "ZZ\r", header, "H01\r", "ZZ\r", header,
                                                    "H01\r"}));
}

TEST_F(Protocol, LengthLimits)
{
    MakePod(live(), 0, 256);
    TableRange range;
    range.recordCount = 1;
    // A PLU record reply is read up to 4800 characters: 1000 junk characters are all taken in
    // (the line is empty afterwards) and the reply is long.
    answer = [](const std::string& cmd) {
        if (cmd.rfind("R10,", 0) == 0)
            return std::string("123456789  100 6789  200 2345678  300 67890    1!");
        return Repeat('5', 1000);
    };
    EXPECT_EQ(proto.ReadPLUs(0, range), 3);
    EXPECT_EQ(live().nodes[0].pluOffsets.ps1Offset, 100);
    EXPECT_EQ(live().nodes[0].pluOffsets.ps2Offset, 200);
    EXPECT_EQ(live().nodes[0].pluOffsets.ps3Offset, 300);
    EXPECT_EQ(live().nodes[0].pluOffsets.ecrDump, 1);

    // The tally read stops at 198 characters: what is left is thrown away by the next drain.
    sent.clear();
    answer = [](const std::string&) { return Repeat('1', 300); };
    EXPECT_EQ(proto.ReadTallies(0, range), 3);
    EXPECT_EQ(count("R11,0,125,0,6\r"), 5);

    // The PLU offsets step failing makes the PLU read 40 without reading a record.
    sent.clear();
    answer = nullptr;
    EXPECT_EQ(proto.ReadPLUs(0, range), 40);
    EXPECT_EQ(count("R10,0,,,1\r"), 5);
    EXPECT_EQ(sent.size(), 5u);
}

TEST_F(Protocol, PluOffsetFieldsReadAsDecimalText)
{
    struct Case { const char* field; int value; };
    const Case cases[] = {{"00042", 42}, {"  -7 ", -7}, {"12x45", 0}, {"     ", 0}, {"  -  ", 0}};
    for (const auto& c : cases) {
        answer = [&c](const std::string&) {
            return std::string("xxxxxxxxx") + c.field + Repeat('x', 34) + "!";
        };
        EXPECT_EQ(proto.ReadPLUOffsets(4), 0) << c.field;
        EXPECT_EQ(live().nodes[4].pluOffsets.ps1Offset, c.value) << c.field;
    }
}

TEST_F(Protocol, WriteExchangeRetries)
{
    // Headers refused four times, then the data line refused twice: each refusal is followed at
    // once by "ZZ\r" (no drain before it), and the header comes again after a refused data line.
    int header = 0, data = 0;
    answer = [&](const std::string& line) {
        if (line.rfind("R27,", 0) == 0)
            return std::string(++header <= 4 ? "E!" : "!");
        if (line[0] == 'H')
            return std::string(++data <= 2 ? "\r?!" : "\r!");
        return std::string();
    };
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrPurgeFirstNull, 2, 1), 0);
    const std::vector<std::string> expected = {
        "R27,2,72,3,1\r", "ZZ\r", "R27,2,72,3,1\r", "ZZ\r", "R27,2,72,3,1\r", "ZZ\r",
        "R27,2,72,3,1\r", "ZZ\r", "R27,2,72,3,1\r", "H01\r", "ZZ\r", "R27,2,72,3,1\r", "H01\r",
        "ZZ\r", "R27,2,72,3,1\r", "H01\r"};
    EXPECT_EQ(commands(), expected);
    for (size_t i = 1; i < sent.size(); ++i) {
        const int64_t gap = sent[i].at - sent[i - 1].at;
        if (sent[i].bytes == "ZZ\r")
            EXPECT_LT(gap, 100) << i; // straight after the refusal
        else
            EXPECT_GE(gap, 100) << i; // after a drain
    }
    EXPECT_EQ(live().nodes[2].purge, 1);

    // Five refused headers in any round give 1; five refused data lines give 2.
    sent.clear();
    header = 0;
    data = 0;
    answer = [&](const std::string& line) {
        if (line.rfind("R27,", 0) == 0)
            return std::string(++header <= 2 ? "!" : "");
        return std::string("x");
    };
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrPurgeFirstNull, 2, 0), 1);
    EXPECT_EQ(count("R27,2,72,3,1\r"), 7);
    EXPECT_EQ(count("H00\r"), 2);
    EXPECT_EQ(count("ZZ\r"), 7);
    EXPECT_EQ(live().nodes[2].purge, 1); // nothing mirrored

    sent.clear();
    answer = [](const std::string& line) { return std::string(line[0] == 'H' ? "" : "!"); };
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrPurgeFirstNull, 2, 0), 2);
    EXPECT_EQ(count("R27,2,72,3,1\r"), 5);
    EXPECT_EQ(count("H00\r"), 5);
    EXPECT_EQ(count("ZZ\r"), 5);
}

TEST_F(Protocol, IncompleteWritesEndAtOnceWithoutResync)
{
    answer = [](const std::string&) { return std::string("!"); };
    link.writeLimit = 3;
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrLANErrors, 0, 0), -2);
    EXPECT_EQ(proto.ReadModelType(0), -2);
    EXPECT_EQ(sent.size(), 2u);
    // The header goes out whole, the data line does not.
    sent.clear();
    link.writeLimit = -1;
    link.onWrite = [this](const std::string& bytes) {
        sent.push_back({clock.NowMs(), bytes});
        link.writeLimit = 2;
        link.Reply("!", 5);
    };
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrLANErrors, 0, 0), -3);
    EXPECT_EQ(count("ZZ\r"), 0);
}

TEST_F(Protocol, ArgumentChecksComeFirst)
{
    answer = [](const std::string&) { return std::string("!"); };
    TableRange range;
    range.recordCount = 1;
    EXPECT_EQ(proto.ReadModelType(15), -10);
    EXPECT_EQ(proto.ReadValveConnects(15, range), -10);
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrShiftA, -1, 1), -10);
    EXPECT_EQ(proto.ClearNodeMemory(15), -10);
    EXPECT_EQ(proto.WritePourTime(0, 0, -1, 1), -11);
    EXPECT_EQ(proto.WritePourTime(0, 257, -1, 1), -11);
    EXPECT_EQ(proto.WritePourTime(0, 1, -1, 6), -12);
    EXPECT_EQ(proto.WriteValveConnection(0, 1, -1, 0), -12);
    EXPECT_EQ(proto.WritePLU(0, 1, 2), -12);
    EXPECT_EQ(proto.WritePLUOffset(0, 4), -11);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Protocol, RangesAreClipped)
{
    MakePod(live(), 0, 256);
    MakePod(setup(), 0, 256);
    answer = [](const std::string&) { return Repeat('0', 30) + "!"; };
    TableRange range;
    range.firstRecord = 249;
    range.recordCount = 10;
    EXPECT_EQ(proto.ReadValveConnects(0, range), 0);
    EXPECT_EQ(sent.size(), 7u);
    // Reads follow the live count, writes the setup count.
    sent.clear();
    live().nodes[0].outputCount = 250;
    EXPECT_EQ(proto.ReadValveConnects(0, range), 0);
    EXPECT_EQ(sent.size(), 1u);
    sent.clear();
    range.firstRecord = 250;
    EXPECT_EQ(proto.ReadValveConnects(0, range), 0);
    EXPECT_TRUE(sent.empty());
    answer = [](const std::string&) { return std::string("!"); };
    setup().nodes[0].outputCount = 252;
    EXPECT_EQ(proto.WriteValveConnects(0, range), 0);
    EXPECT_EQ(count("R27,0,87,38,15\r"), 1); // 0x4880 + 15 x 250 = 0x5726
    EXPECT_EQ(count("R27,0,87,53,15\r"), 1);
    EXPECT_EQ(sent.size(), 4u);
    // The live-copy pour-time write is cut only at the table's end.
    sent.clear();
    range.firstRecord = 250;
    range.recordCount = 100;
    EXPECT_EQ(proto.WritePourTimes(0, range, true), 0);
    EXPECT_EQ(count(DataLineOf(Repeat('0', 60))), 6);
}

TEST_F(Protocol, ValveConnectsAndGarbledReplies)
{
    live().nodeSlots[2].type = kNodePod;
    live().nodeSlots[2].model = 2;
    // POD status: output count, LAN errors, purge, lock, ECR, Shift A; then button 1's valves.
    answer = [](const std::string& cmd) {
        if (cmd == "R11,2,72,1,8\r")
            return std::string("2903010001010000!");
        if (cmd == "R11,2,204,82,15\r")
            return std::string("0503FF") + Repeat('F', 24) + "!";
        return std::string();
    };
    EXPECT_EQ(proto.ReadPODStatus(), 0);
    const NodeRecord& n = live().nodes[2];
    EXPECT_EQ(n.outputCount, 42);
    EXPECT_EQ(n.lanErrors, 3);
    EXPECT_EQ(n.purge, 1);
    EXPECT_EQ(n.podLock, 0);
    EXPECT_EQ(n.ecrOrPopLock, 1);
    EXPECT_EQ(n.shiftA, 1);
    EXPECT_EQ(n.valveConnects[0][0].airValve, 5);
    EXPECT_EQ(n.valveConnects[0][0].pop, 3);
    EXPECT_EQ(n.valveConnects[0][0].liquidValve, -1);
    EXPECT_EQ(n.valveConnects[0][4].pop, -1);
    EXPECT_EQ(n.connectedPop, 4);

    // Junk in the reply: the count is held to the table, a POP outside 1..15 is none.
    answer = [](const std::string& cmd) {
        if (cmd == "R11,2,72,1,8\r")
            return std::string("~~00000000000000!");
        return std::string("0020FF") + Repeat('0', 24) + "!";
    };
    EXPECT_EQ(proto.ReadPODStatus(), 0);
    EXPECT_EQ(n.outputCount, 256);
    EXPECT_EQ(n.connectedPop, 0);
    answer = [](const std::string& cmd) {
        if (cmd == "R11,2,72,1,8\r")
            return std::string("\x80\x80" "00000000000000!");
        return std::string();
    };
    EXPECT_EQ(proto.ReadPODStatus(), 0);
    EXPECT_GE(n.outputCount, 0);
    EXPECT_LE(n.outputCount, 256);
    // The valve read failed: the POP is taken from the values already there.
    EXPECT_EQ(n.connectedPop, 0);

    // POP status.
    live().nodeSlots[5].type = kNodePop;
    answer = [](const std::string&) { return std::string("FF0A1F0201000000!"); };
    EXPECT_EQ(proto.ReadPOPStatus(), 0);
    EXPECT_EQ(live().nodes[5].outputCount, 256);
    EXPECT_EQ(live().nodes[5].lanErrors, 10);
    EXPECT_EQ(live().nodes[5].firstNullPump, 32);
    EXPECT_EQ(live().nodes[5].pumpDelay, 96);
    EXPECT_EQ(live().nodes[5].ecrOrPopLock, 1);

    // The first failing POP ends the operation.
    live().nodeSlots[7].type = kNodePop;
    answer = [](const std::string& cmd) {
        return cmd == "R11,5,72,1,8\r" ? std::string("0000000000000000!") : std::string();
    };
    EXPECT_EQ(proto.ReadPOPStatus(), 1);
    EXPECT_EQ(live().nodes[5].outputCount, 1);
}

TEST_F(Protocol, TalliesInBcdAndBlocks)
{
    MakePod(live(), 0, 42, 1);
    TableRange range;
    range.firstRecord = 4;
    range.recordCount = 1;
    // A character that is no digit is line noise: the tally is asked again, and the good reply
    // is the one stored. Only a POD that always answers so is read by the BCD rule.
    int replies = 0;
    answer = [&replies](const std::string&) { return ++replies < 3 ? std::string("0F000G000?00!") : "010002000300!"; };
    EXPECT_EQ(proto.ReadTallies(0, range), 0);
    EXPECT_EQ(commands(), std::vector<std::string>(3, "R11,0,89,0,6\r")); // 0x58E8 + 24
    EXPECT_EQ(live().nodes[0].tallies[4][0], 100);
    EXPECT_EQ(live().nodes[0].tallies[4][1], 200);
    EXPECT_EQ(live().nodes[0].tallies[4][2], 300);
    sent.clear();
    answer = [](const std::string&) { return std::string("12A400099999!"); };
    EXPECT_EQ(proto.ReadTallies(0, range), 0);
    EXPECT_EQ(commands(), std::vector<std::string>(5, "R11,0,89,0,6\r"));
    EXPECT_EQ(live().nodes[0].tallies[4][0], 1204);
    EXPECT_EQ(live().nodes[0].tallies[4][1], 9);
    EXPECT_EQ(live().nodes[0].tallies[4][2], 9999);
    sent.clear();
    replies = 0;
    answer = [&replies](const std::string&) {
        return ++replies < 2 ? std::string(24, '0').replace(17, 1, "x") + "!" : std::string(24, '7') + "!";
    };
    live().nodes[0].outputCount = 2;
    EXPECT_EQ(proto.ReadTalliesInBlocks(0), 0);
    EXPECT_EQ(count("R11,0,88,232,12\r"), 2) << "a block with a character that is no digit is asked again";
    EXPECT_EQ(live().nodes[0].tallies[0][0], 7777);
    live().nodes[0].outputCount = 42;

    struct Case { int buttons; std::vector<std::string> cmds; };
    const Case cases[] = {
        {42, {"R11,0,88,232,120\r", "R11,0,89,96,120\r", "R11,0,89,216,12\r"}},
        {10, {"R11,0,88,232,60\r"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        sent.clear();
        live().nodes[0].outputCount = c.buttons;
        answer = [](const std::string& cmd) {
            const int bytes = std::stoi(cmd.substr(cmd.rfind(',') + 1));
            std::string reply;
            for (int m = 0; m < bytes / 6; ++m)
                reply += "0001" "0020" "0300";
            return reply + "!";
        };
        const int64_t t0 = clock.NowMs();
        EXPECT_EQ(proto.ReadTalliesInBlocks(0), 0) << c.buttons;
        EXPECT_EQ(commands(), c.cmds) << c.buttons;
        EXPECT_GE(clock.NowMs() - t0, int64_t(250 * c.cmds.size()));
    }
    EXPECT_EQ(live().nodes[0].tallies[9][1], 20);
    EXPECT_EQ(live().nodes[0].tallies[9][2], 300);
}

TEST_F(Protocol, PourTimesSkipsAndMirrors)
{
    MakePod(live(), 1, 10);
    MakePod(setup(), 1, 10);
    // Read skipping sizes 2 and 3: 2 bytes at the record's start, item A size 1 only.
    answer = [](const std::string&) { return std::string("0123!"); };
    TableRange range;
    range.firstRecord = 0;
    range.recordCount = 3;
    uint8_t skip[kMaxOutputs] = {};
    skip[1] = 1;
    range.skipButton = skip;
    range.pourTimeWordSelect[1] = 1;
    range.pourTimeWordSelect[2] = 1;
    live().nodes[1].pourTimes[0][0][1] = 77;
    EXPECT_EQ(proto.ReadPourTimes(1, range), 0);
    EXPECT_EQ(commands(), (std::vector<std::string>{"R11,1,81,224,2\r", "R11,1,82,28,2\r"}));
    EXPECT_EQ(live().nodes[1].pourTimes[0][0][0], 0x123);
    EXPECT_EQ(live().nodes[1].pourTimes[0][0][1], 77);
    EXPECT_EQ(live().nodes[1].pourTimes[1][0][0], 0);

    // Write: the skipped button costs neither a command nor the 250 ms wait; the value that
    // goes out is cut to four digits and the mirror holds what the node now has.
    sent.clear();
    answer = [](const std::string&) { return std::string("!"); };
    setup().nodes[1].pourTimes[0][0][0] = 70000;
    setup().nodes[1].pourTimes[2][0][0] = 5;
    const int64_t t0 = clock.NowMs();
    EXPECT_EQ(proto.WritePourTimes(1, range, false), 0);
    EXPECT_EQ(commands(), (std::vector<std::string>{"R27,1,81,224,2\r", "H1170\r",
                                                    "R27,1,82,28,2\r", "H0005\r"}));
    EXPECT_LT(clock.NowMs() - t0, 3 * 250 + 4 * 100 + 200);
    EXPECT_EQ(live().nodes[1].pourTimes[0][0][0], 4464);
    EXPECT_EQ(live().nodes[1].pourTimes[2][0][0], 5);

    // From the live copy nothing is mirrored back.
    sent.clear();
    live().nodes[1].pourTimes[0][0][0] = 9;
    range.skipButton = nullptr;
    range.recordCount = 1;
    EXPECT_EQ(proto.WritePourTimes(1, range, true), 0);
    EXPECT_EQ(commands(), (std::vector<std::string>{"R27,1,81,224,2\r", "H0009\r"}));
    EXPECT_EQ(live().nodes[1].pourTimes[0][0][0], 9);
}

TEST_F(Protocol, TableWritesMirrorWhatTheNodeHolds)
{
    MakePod(live(), 0, 2);
    MakePod(setup(), 0, 2);
    answer = [](const std::string&) { return std::string("!"); };
    ValveConnectRecord& v = setup().nodes[0].valveConnects[1][0];
    v = {-1, 300, 7};
    TableRange range;
    range.firstRecord = 1;
    range.recordCount = 1;
    EXPECT_EQ(proto.WriteValveConnects(0, range), 0);
    EXPECT_EQ(commands(),
              (std::vector<std::string>{"R27,0,72,143,15\r", DataLineOf("FF2C07" + Repeat('0', 24))}));
    EXPECT_EQ(live().nodes[0].valveConnects[1][0].airValve, -1);
    EXPECT_EQ(live().nodes[0].valveConnects[1][0].pop, 0x2C);

    // PLUs: the four offsets first, then each record.
    sent.clear();
    setup().nodes[0].pluOffsets = {100, 200, 300, 1};
    setup().nodes[0].pluTable[0] = {0x12345, 2};
    range.firstRecord = 0;
    EXPECT_EQ(proto.WritePLUs(0, range), 0);
    const std::vector<std::string> expected = {
        "R26,0,0,,1,0,100\r", "R26,0,0,,1,1,200\r", "R26,0,1,,1,0,300\r", "R26,0,1,,1,1,1\r",
        "R27,0,136,72,4\r", "H23450002\r"};
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(live().nodes[0].pluOffsets.ps3Offset, 300);
    EXPECT_EQ(live().nodes[0].pluTable[0].basePlu, 0x2345);

    // An offset refused five times fails the PLU write before any record.
    sent.clear();
    answer = [](const std::string& line) {
        return std::string(line == "R26,0,0,,1,1,200\r" ? "" : "!");
    };
    EXPECT_EQ(proto.WritePLUs(0, range), 40);
    EXPECT_EQ(count("R26,0,0,,1,1,200\r"), 5);
    EXPECT_EQ(count("ZZ\r"), 5);
    EXPECT_EQ(sent.size(), 11u);
}

TEST_F(Protocol, FlagsSingleEntriesAndMemoryClear)
{
    answer = [](const std::string&) { return std::string("!"); };
    live().nodes[3].lanErrors = 9;
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrLANErrors, 3, 1), 0);
    EXPECT_EQ(live().nodes[3].lanErrors, 0);
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrLockPumpDelay, 3, 5), 0);
    EXPECT_EQ(live().nodes[3].podLock, 1);
    EXPECT_EQ(proto.WriteNodeByte(nodeAddrOutputMax, 3, 41), 0);
    EXPECT_EQ(sent.back().bytes, "H29\r");

    sent.clear();
    live().nodeSlots[3].model = 1;
    live().nodes[3].pourTimes[1][2][0] = 0x10;
    live().nodes[3].pourTimes[1][2][1] = 0x20;
    live().nodes[3].pourTimes[1][2][2] = 0x30;
    live().nodes[3].valveConnects[0][1] = {1, 2, -1};
    live().nodes[3].pluTable[255] = {7, 8};
    EXPECT_EQ(proto.WritePourTime(3, 2, -1, 3), 0);
    EXPECT_EQ(proto.WritePourTime(3, 2, 2, 3), 0);
    EXPECT_EQ(proto.WriteValveConnection(3, 1, -1, 2), 0);
    EXPECT_EQ(proto.WriteValveConnection(3, 1, 2, 2), 0);
    EXPECT_EQ(proto.WritePLU(3, 256, 1), 0);
    // 0x4B6E + 30 + 12 = 0x4B98; 0x4880 + 3 = 0x4883; 0x5C74 + 1020 + 2 = 0x6072
    const std::vector<std::string> expected = {
        "R27,3,75,152,6\r", "H001000200030\r", "R27,3,75,156,2\r", "H0030\r",
        "R27,3,72,131,3\r", "H0102FF\r",       "R27,3,72,133,1\r", "HFF\r",
        "R27,3,96,114,2\r", "H0008\r"};
    EXPECT_EQ(commands(), expected);

    // The memory clear: upload, hook, then Shift A 0 and 1; the failed stage is the result.
    sent.clear();
    EXPECT_EQ(proto.ClearNodeMemory(3), 0);
    const std::vector<std::string> clear = {
        "R27,3,71,0,19\r", "H481AA000FE47006F0008BC470226F87F481A39\r",
        "R27,3,72,26,2\r", "H4704\r", "R27,3,72,6,1\r", "H00\r", "R27,3,72,6,1\r", "H01\r"};
    EXPECT_EQ(commands(), clear);
    struct Case { std::string refused; int result; };
    const Case cases[] = {{"R27,3,71,0,19\r", 1}, {"H481A", 2}, {"R27,3,72,26,2\r", 3},
                          {"H4704\r", 4}, {"H00\r", 5}, {"H01\r", 6}};
    for (const auto& c : cases) {
        answer = [&c](const std::string& line) {
            return std::string(line.rfind(c.refused, 0) == 0 ? "" : "!");
        };
        EXPECT_EQ(proto.ClearNodeMemory(3), c.result) << c.refused;
    }
}

// A line that keeps sending bare carriage returns after the command: each reply read ends by
// its own bound, and a terminate request ends it at once.
TEST_F(Protocol, AReplyOfCarriageReturnsEndsAndHearsTheTerminateRequest)
{
    link.noiseByte = '\r';
    answer = [this](const std::string&) {
        link.noiseIntervalMs = 50;
        return std::string();
    };
    int64_t t0 = clock.NowMs();
    EXPECT_EQ(proto.ReadModelType(2), commResultNoReply);
    EXPECT_EQ(count("R11,2,72,9,1\r"), 1) << "the line never went quiet again";
    // 256 characters of 100 ms and the 1 s silence limit, then four drains of 5 s and the 1 s
    // they wait beyond it for a late answer.
    EXPECT_LE(clock.NowMs() - t0, 256 * 100 + 1000 + 4 * 6000 + 500);

    link.noiseIntervalMs = 0;
    link.ClearInput();
    clock.AdvanceTo(clock.NowMs() + 200);
    sent.clear();
    t0 = clock.NowMs();
    proto.terminateRequested = [&] { return clock.NowMs() - t0 > 2000; };
    EXPECT_EQ(proto.ReadModelType(2), commResultTerminated);
    EXPECT_LT(clock.NowMs() - t0, 2500);
}

TEST_F(Protocol, TerminationBetweenRecords)
{
    MakePod(setup(), 0, 5);
    int records = 0;
    answer = [&](const std::string& line) {
        records += line[0] == 'H';
        return std::string("!");
    };
    proto.terminateRequested = [&] { return records >= 2; };
    TableRange range;
    range.recordCount = 5;
    EXPECT_EQ(proto.WriteValveConnects(0, range), 10);
    EXPECT_EQ(records, 2);
}

TEST_F(Protocol, DrainPingAndSwitch)
{
    // A line that never goes quiet ends the drain after 5 s; the attempt fails unsent.
    link.noiseIntervalMs = 50;
    int64_t t0 = clock.NowMs();
    EXPECT_EQ(proto.DrainInput(), DrainOutcome::neverQuiet);
    EXPECT_GE(clock.NowMs() - t0, 5000);
    EXPECT_LT(clock.NowMs() - t0, 5200);
    EXPECT_EQ(proto.ReadModelType(0), 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(proto.PingInterface(), 1);
    bool stop = false;
    proto.terminateRequested = [&] { return stop; };
    stop = true;
    EXPECT_EQ(proto.DrainInput(), DrainOutcome::terminated);
    EXPECT_EQ(proto.ReadModelType(0), 10);
    stop = false;
    link.noiseIntervalMs = 0;
    link.ClearInput();

    // A quiet drain takes 100 ms after the last byte.
    link.Reply("abc", 0, 60);
    t0 = clock.NowMs();
    EXPECT_EQ(proto.DrainInput(), DrainOutcome::quiet);
    EXPECT_EQ(clock.NowMs() - t0, 220);

    // Without the ping flag nothing is sent; with it ">C" and the answer 0x06.
    EXPECT_EQ(proto.PingInterface(), 0);
    EXPECT_TRUE(sent.empty());
    proto.pingEnabled = 1;
    EXPECT_EQ(proto.PingInterface(), 1);
    answer = [](const std::string&) { return std::string("\x06"); };
    EXPECT_EQ(proto.PingInterface(), 0);
    answer = [](const std::string&) { return std::string("x"); };
    EXPECT_EQ(proto.PingInterface(), 2);
    EXPECT_EQ(count(">C"), 3);

    sent.clear();
    EXPECT_EQ(proto.SwitchSystem(2, '\t'), 0);
    EXPECT_EQ(commands(), std::vector<std::string>{"\t2"});

    link.lineFailed = true;
    EXPECT_EQ(proto.DrainInput(), DrainOutcome::lineFailed);
    EXPECT_EQ(proto.ReadModelType(0), 1);
}
