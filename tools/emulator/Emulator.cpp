/*
 * Emulates controllers and their nodes byte by byte. Feed() gathers the incoming characters into
 * lines, and Command() answers each line against the controller that the Black Box has selected,
 * with faults applied to read replies. A node's memory is a flat 64 KiB vector. It is filled
 * either by LoadScenario() through the Put helpers or by the program, which sends an R27 header
 * and then an H data line, and AfterWrite() reacts to changes of the byte at 0x4806. State that
 * spans lines (the partial line, the awaited write, the garble counter and the last command) lives
 * in Installation, so Feed() may be given the stream split anywhere. SelfTest() drives the same
 * calls and compares exact reply strings.
 */
#include "Emulator.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace emu {

namespace {

// The digits are upper case. Nibble derives lower case from entries 10..15 by adding 32, so
// 'a'..'f' are accepted too; the i >= 10 test keeps a shifted decimal digit from matching.
const char kDigits[] = "0123456789ABCDEF";

// -1 when c is not a hex digit (either case).
int Nibble(char c)
{
    for (int i = 0; i < 16; ++i)
        if (c == kDigits[i] || (i >= 10 && c == kDigits[i] + 32))
            return i;
    return -1;
}

void AppendByte(std::string& out, uint8_t b)
{
    char buf[3];
    // The buffer holds two hex digits and the terminator, so 5 becomes "05" and 255 becomes "FF".
    std::snprintf(buf, sizeof buf, "%02X", unsigned(b));
    out += buf;
}

// A tally the way a node counts: four decimal digits packed two to a byte.
void PutBcd(std::vector<uint8_t>& m, int address, int value)
{
    // Folds any int into 0..9999 before packing, so -1 becomes 9999 and 12345 becomes 2345; 1204
    // is then stored as the bytes 0x12, 0x04.
    value = ((value % 10000) + 10000) % 10000;
    const int thousands = value / 1000, hundreds = value / 100 % 10, tens = value / 10 % 10;
    m[size_t(address & 0xFFFF)] = uint8_t(thousands << 4 | hundreds);
    m[size_t((address + 1) & 0xFFFF)] = uint8_t(tens << 4 | value % 10);
}

void PutWord(std::vector<uint8_t>& m, int address, int value)
{
    // The high byte comes first, so a pour time of 70 reads back as "0046". Masking with 0xFFFF
    // wraps a write at the top of memory to address 0.
    m[size_t(address & 0xFFFF)] = uint8_t((value >> 8) & 0xFF);
    m[size_t((address + 1) & 0xFFFF)] = uint8_t(value & 0xFF);
}

int Word(const std::vector<uint8_t>& m, int address)
{
    return m[size_t(address & 0xFFFF)] << 8 | m[size_t((address + 1) & 0xFFFF)];
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Empty fields are kept and the text after the last separator is always pushed, so "R10,0,,,1"
    // gives five parts and a string without a separator gives one.
    parts.push_back(cur);
    return parts;
}

bool ToInt(const std::string& s, int& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const long x = std::strtol(s.c_str(), &end, 10);
    // Anything left after the digits makes the word a non-number: "12x" and "pod" fail, while "-5"
    // passes.
    if (*end != '\0')
        return false;
    v = int(x);
    return true;
}

} // namespace

// Each table's base depends on the node's model. TallyBase(1) is 22760, which is 88*256+232, the
// address the self-test reads its tallies from.
int ValveBase(int model) { return model == 2 ? 52306 : 18560; }
int PourBase(int model) { return model == 2 ? 51226 : (model == 1 ? 19310 : 20960); }
int TallyBase(int model) { return model == 2 ? 52846 : (model == 1 ? 22760 : 32000); }
int PluBase(int model) { return model == 1 ? 23668 : 34888; }

void PutValve(Node& n, int button, int item, int air, int pop, int liquid)
{
    // Fifteen bytes per button hold five items of three bytes (air, pop, liquid). The item is
    // zero-based here, so button 1, item 0 on model 1 lies at 18560 itself.
    const int a = ValveBase(n.model) + (button - 1) * 15 + item * 3;
    n.memory[size_t(a & 0xFFFF)] = uint8_t(air);
    n.memory[size_t((a + 1) & 0xFFFF)] = uint8_t(pop);
    n.memory[size_t((a + 2) & 0xFFFF)] = uint8_t(liquid);
}

void PutPourTimes(Node& n, int button, int item, int s1, int s2, int s3)
{
    // Thirty bytes per button hold five items of three 16-bit words. Button 2, item 0 of model 1
    // starts at 19310 + 30 = 19340, which is 75*256+140.
    const int a = PourBase(n.model) + (button - 1) * 30 + item * 6;
    PutWord(n.memory, a, s1);
    PutWord(n.memory, a + 2, s2);
    PutWord(n.memory, a + 4, s3);
}

void PutTallies(Node& n, int button, int s1, int s2, int s3)
{
    // Six bytes per button hold three two-byte BCD tallies; AfterWrite clears outputs*6 bytes from
    // this same base.
    const int a = TallyBase(n.model) + (button - 1) * 6;
    PutBcd(n.memory, a, s1);
    PutBcd(n.memory, a + 2, s2);
    PutBcd(n.memory, a + 4, s3);
}

void PutPlu(Node& n, int button, int base, int sub)
{
    const int a = PluBase(n.model) + (button - 1) * 4;
    PutWord(n.memory, a, base);
    PutWord(n.memory, a + 2, sub);
}

void PutOutputs(Node& n, int outputs)
{
    // Stored as one less than the count, so 256 outputs fit in one byte; 42 outputs is stored as
    // 0x29.
    n.memory[0x4801] = uint8_t(outputs - 1);
}

Node* Installation::FindNode(int system, int node)
{
    // Both indices are zero-based here, unlike the 1..15 node numbers of a scenario.
    if (system < 0 || system >= int(controllers.size()) || node < 0 || node >= 15)
        return nullptr;
    return &controllers[size_t(system)].nodes[size_t(node)];
}

int Installation::NextReplyDelayMs()
{
    // There is no delay when none is set, when a limited count has run out, or when the last
    // command does not begin with delayOnly. An empty delayOnly matches every command, because a
    // zero-length compare is equal.
    if (faults.delayMs <= 0 || faults.delayReplies == 0 ||
        lastCommand_.compare(0, faults.delayOnly.size(), faults.delayOnly) != 0)
        return 0;
    // A count of -1 means every reply waits, so only positive counts are spent; with delayReplies
    // at 1, the first call returns delayMs and the second returns 0.
    if (faults.delayReplies > 0)
        --faults.delayReplies;
    return faults.delayMs;
}

bool Installation::LoadScenario(const std::string& text, std::string& error)
{
    // Each load starts from one empty controller, so a later load replaces whatever an earlier
    // one, even a failed one, left behind.
    controllers.assign(1, Controller());
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = std::string("line ").append(std::to_string(lineNo)).append(": ").append(why);
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        const std::string& kind = w[0];
        if (kind == "system") {
            // The limit is checked before adding, so the first controller plus seven "system"
            // lines reach the limit of eight.
            if (controllers.size() >= 8)
                return fail("at most 8 systems behind a Black Box");
            controllers.emplace_back();
            continue;
        }
        std::vector<int> nums;
        std::vector<std::string> flags;
        // Words that parse as integers become the statement's numbers, in order; all other words
        // become flags, which only "node" reads.
        for (size_t i = 1; i < w.size(); ++i) {
            int v;
            if (ToInt(w[i], v))
                nums.push_back(v);
            else
                flags.push_back(w[i]);
        }
        if (nums.empty() || nums[0] < 1 || nums[0] > 15)
            return fail("node number 1..15 expected");
        // Statements act on the controller added last; node 1..15 in the text maps to index 0..14.
        Node& n = controllers.back().nodes[size_t(nums[0] - 1)];
        // Other statements need an exact count of numbers, the node number included; a wrong count
        // ends in the final "cannot read" error.
        auto need = [&](size_t count) { return nums.size() == count; };
        if (kind == "node") {
            // A node statement resets the node first, so repeating it discards any table values
            // set for that node before.
            n = Node();
            n.listed = true;
            int outputs = 16;
            for (const std::string& f : flags) {
                const size_t eq = f.find('=');
                const std::string key = f.substr(0, eq);
                int v = 0;
                if (eq != std::string::npos && !ToInt(f.substr(eq + 1), v) && key != "status")
                    return fail(std::string("bad value in ").append(f));
                // A value outside a key's range fails every branch and is reported as an unknown
                // word, as with model=3. Some keys share a byte (purge/firstnull, lock/delay,
                // ecr/poplock), so the later word wins. A delay of 96 is stored as 2 and 8192 as
                // 255; firstnull=33 is stored as 32.
                if (f == "pod") n.type = '3';
                else if (f == "pop") n.type = '4';
                else if (f == "absent") n.listed = false;
                else if (f == "silent") n.silent = true;
                else if (key == "model" && v >= 0 && v <= 2) n.model = v;
                else if (key == "outputs" && v >= 1 && v <= 256) outputs = v;
                else if (key == "status" && f.size() == eq + 3) n.status = f.substr(eq + 1);
                else if (key == "lan") n.memory[0x4802] = uint8_t(v);
                else if (key == "purge" || key == "firstnull") n.memory[0x4803] = uint8_t(key == "firstnull" ? v - 1 : v);
                else if (key == "delay" && (v < 32 || v > 8192 || v % 32 != 0))
                    return fail("delay must be 32 to 8192 ms in steps of 32, as the node holds it: " + f);
                else if (key == "lock" || key == "delay") n.memory[0x4804] = uint8_t(key == "delay" ? v / 32 - 1 : v);
                else if (key == "ecr" || key == "poplock") n.memory[0x4805] = uint8_t(v);
                else if (key == "shifta") n.memory[0x4806] = uint8_t(v);
                else return fail(std::string("unknown word ").append(f));
            }
            if (n.type == '0')
                return fail("pod or pop expected");
            // The output count is written even when it is not given, so a node defaults to 16
            // outputs.
            PutOutputs(n, outputs);
            n.memory[0x4809] = n.model == 2 ? 0x00 : (n.model == 1 ? 0x32 : 0x4A);
            // Starting lastShiftA at the loaded value keeps shifta=1 from counting as a change
            // from 0 to 1; only a later write of 0 and then 1 clears.
            n.lastShiftA = n.memory[0x4806];
        } else if (kind == "valve" && need(6)) {
            // Items are 1-based in the text and 0-based for the Put helpers, while buttons stay
            // 1-based.
            PutValve(n, nums[1], nums[2] - 1, nums[3], nums[4], nums[5]);
        } else if (kind == "pour" && need(6)) {
            PutPourTimes(n, nums[1], nums[2] - 1, nums[3], nums[4], nums[5]);
        } else if (kind == "tally" && need(5)) {
            PutTallies(n, nums[1], nums[2], nums[3], nums[4]);
        } else if (kind == "plu" && need(4)) {
            PutPlu(n, nums[1], nums[2], nums[3]);
        } else if (kind == "offsets" && need(5)) {
            for (int k = 0; k < 4; ++k)
                n.pluOffsets[k] = nums[size_t(k + 1)];
        } else {
            return fail(std::string("cannot read '").append(raw).append("'"));
        }
    }
    return true;
}

std::string Installation::ApplyFaults(std::string reply, bool isRead)
{
    // A slip of -1 removes the character before the final '!', so "32!" becomes "3!"; +1 inserts
    // '0' before the last character, giving "320!".
    if (isRead && faults.lengthSlip < 0 && reply.size() > 1)
        reply.erase(reply.size() - 2, 1);
    else if (isRead && faults.lengthSlip > 0)
        reply.insert(reply.end() - 1, '0');
    // garbleCount_ carries on across replies, so with garbleEvery at 3 each third character
    // counted since the start becomes '#', wherever replies begin.
    if (faults.garbleEvery > 0)
        for (char& c : reply)
            if (++garbleCount_ % faults.garbleEvery == 0)
                c = '#';
    return reply;
}

std::string Installation::Feed(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        // Bytes build up in pending_ across calls, so a command split over several reads is
        // handled like one that arrives whole.
        pending_ += c;
        // The ping is matched only as the whole pending text, that is at the start of a line. It
        // is acknowledged only at 115200, but it always becomes the last command, which
        // NextReplyDelayMs matches against.
        if (pending_ == ">C") {
            lastCommand_ = pending_;
            pending_.clear();
            if (baud == 115200 && !faults.silent)
                out += '\x06';
            continue;
        }
        // A tab and one character choose the controller: "\t1" picks the second. An out-of-range
        // character is used up without changing current, and neither case gives a reply.
        if (pending_.size() == 2 && pending_[0] == '\t') {
            const int system = pending_[1] - '0';
            pending_.clear();
            if (system >= 0 && system < int(controllers.size()))
                current = system;
            continue;
        }
        if (c == '\r') {
            std::string line = pending_.substr(0, pending_.size() - 1);
            pending_.clear();
            // Every ended line counts, ZZ and refused lines included; cutAfter compares against
            // this count.
            ++commands;
            lastCommand_ = line;
            // A cut on a condition comes before the command is answered or carried out, so
            // that the test knows the one command that never took effect.
            if (!faults.cutAt.empty() && line.compare(0, faults.cutAt.size(), faults.cutAt) == 0) {
                // The break drops the rest of the bytes, so in "R27,0,72,6,1\rH00\r" the data line
                // is never seen.
                cut = true;
                break;
            }
            std::string reply = Command(line);
            // The Nth command is still carried out and answered; the caller notices cut and stops.
            if (faults.cutAfter > 0 && commands >= faults.cutAfter)
                cut = true;
            // With the silent fault, commands still change memory; only the reply is withheld.
            if (!faults.silent)
                out += reply;
        }
    }
    return out;
}

std::string Installation::ReadMemory(Node& n, int address, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        AppendByte(out, n.memory[size_t((address + i) & 0xFFFF)]);
    // Each byte becomes two hex digits and the reply ends with '!', so three bytes read as
    // "0501FF!".
    return out + "!";
}

std::string Installation::PluOffsetsText(const Node& n) const
{
    // 48 characters; the four settings, zero-padded, at columns 9, 19, 33 and 43.
    std::string text(48, '.');
    const int column[4] = {9, 19, 33, 43};
    for (int k = 0; k < 4; ++k) {
        char field[16];
        // The modulo keeps a setting to five digits so it cannot spill into the next field; 100 is
        // shown as "00100".
        std::snprintf(field, sizeof field, "%05d", n.pluOffsets[k] % 100000);
        text.replace(size_t(column[k]), 5, field, 5);
    }
    return text + "!";
}

void Installation::AfterWrite(Node& n, int address, int count)
{
    // Goes on only when the written range covers 0x4806, for example a 1-byte write at 0x4806 or
    // an 8-byte write at 0x4800.
    if (address > 0x4806 || address + count <= 0x4806)
        return;
    const uint8_t v = n.memory[0x4806];
    // Only a change from 0 to 1 clears. With 42 outputs, that zeroes 252 tally bytes.
    if (n.lastShiftA == 0 && v == 1) {
        const int outputs = n.memory[0x4801] + 1;
        for (int i = 0; i < outputs * 6; ++i)
            n.memory[size_t((TallyBase(n.model) + i) & 0xFFFF)] = 0;
        // When the hook word holds 0x4704, memory from the word at 0x4700 up to the word at 0x4702
        // is zeroed as well. Resetting the first hook byte stops it firing again until it is
        // rewritten.
        if (Word(n.memory, 0x481A) == 0x4704) {
            const int from = Word(n.memory, 0x4700), to = Word(n.memory, 0x4702);
            for (int a = from; a < to && a < 65536; ++a)
                n.memory[size_t(a)] = 0;
            n.memory[0x481A] = 0;
        }
    }
    n.lastShiftA = v;
}

std::string Installation::WriteData(Node& n, const std::string& line)
{
    // The line must be 'H' plus two hex digits for each byte the header announced, so for 2 bytes
    // "H0012" is accepted and "H12" is refused.
    if (line.size() != size_t(1 + 2 * writeCount_))
        return "?!";
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < line.size(); i += 2) {
        const int hi = Nibble(line[i]), lo = Nibble(line[i + 1]);
        if (hi < 0 || lo < 0)
            return "?!";
        bytes.push_back(uint8_t(hi * 16 + lo));
    }
    // Every digit has been checked before the first byte is stored, so a bad line leaves memory
    // untouched.
    for (size_t i = 0; i < bytes.size(); ++i)
        n.memory[size_t((writeAddress_ + int(i)) & 0xFFFF)] = bytes[i];
    AfterWrite(n, writeAddress_, writeCount_);
    return "!";
}

std::string Installation::Command(const std::string& line)
{
    Controller& ctl = controllers[size_t(current)];
    // A data line is taken only right after a header. Any other line cancels the awaited write,
    // and an H line without a header fails the field parsing below with "?!".
    if (awaitingData_ && !line.empty() && line[0] == 'H') {
        awaitingData_ = false;
        Node& n = ctl.nodes[size_t(writeNode_)];
        if (n.silent)
            return "";
        if (faults.refuseData > 0) {
            --faults.refuseData;
            return "?!";
        }
        return WriteData(n, line);
    }
    awaitingData_ = false;
    if (line == "ZZ")
        return "";
    // The table has three characters for each of the 15 slots, so node 5's entry starts at
    // character 12; an absent node keeps its status but reports type '0'.
    if (line == "R15") {
        std::string out;
        for (const Node& n : ctl.nodes)
        {
            out += n.status;
            out += n.listed ? n.type : '0';
        }
        return ApplyFaults(out + "005!", true);
    }
    const std::vector<std::string> f = Split(line, ',');
    int node = -1;
    // Node numbers on the line are 0..14, one less than in a scenario.
    if (f.size() < 2 || !ToInt(f[1], node) || node < 0 || node > 14)
        return "?!";
    Node& n = ctl.nodes[size_t(node)];
    if (!n.listed || n.silent)
        return "";
    int hi, lo, count;
    // hi and lo form the address, so 72,1 gives 72*256+1 = 0x4801. R11 reads up to 512 bytes,
    // while R27 answers "!" and waits for the data line.
    if ((f[0] == "R11" || f[0] == "R27") && f.size() == 5 && ToInt(f[2], hi) && ToInt(f[3], lo)
        && ToInt(f[4], count) && count >= 1 && count <= 512) {
        const int address = hi * 256 + lo;
        if (f[0] == "R11")
            return ApplyFaults(ReadMemory(n, address, count), true);
        if (faults.refuseHeaders > 0) {
            --faults.refuseHeaders;
            return "?!";
        }
        awaitingData_ = true;
        writeNode_ = node;
        writeAddress_ = address;
        writeCount_ = count;
        return "!";
    }
    // Only the field count is checked; the text is the same whatever the other fields hold.
    if (f[0] == "R10" && f.size() == 5)
        return ApplyFaults(PluOffsetsText(n), true);
    int a, b, v;
    // Fields 2 and 5 choose setting a*2+b, and field 6 is its value: "R26,0,0,,1,1,7" stores 7 in
    // setting 1, shown at column 19. Fields 3 and 4 are not read.
    if (f[0] == "R26" && f.size() == 7 && ToInt(f[2], a) && ToInt(f[5], b) && ToInt(f[6], v)
        && a >= 0 && a <= 1 && b >= 0 && b <= 1) {
        if (faults.refuseHeaders > 0) {
            --faults.refuseHeaders;
            return "?!";
        }
        n.pluOffsets[a * 2 + b] = v;
        return "!";
    }
    return "?!";
}

// ---- Self-test -----------------------------------------------------------------------------

int SelfTest()
{
    int failed = 0;
    auto check = [&failed](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "self-test failed: %s\n", what);
            ++failed;
        }
    };
    Installation inst;
    std::string error;
    const char* scenario =
        "# two PODs and a POP\n"
        "node 1 pod model=1 outputs=42 lan=3\n"
        "node 2 pop outputs=32 firstnull=33 delay=96\n"
        "node 3 pod model=2 outputs=10 silent\n"
        "tally 1 1 1204 0 9999\n"
        "valve 1 1 1 5 1 255\n"
        "pour 1 2 1 70 80 90\n"
        "plu 1 1 4660 2\n"
        "offsets 1 100 200 300 1\n"
        "system\n"
        "node 5 pod absent\n";
    check(inst.LoadScenario(scenario, error), "scenario loads");
    if (!error.empty())
        std::fprintf(stderr, "%s\n", error.c_str());
    check(inst.controllers.size() == 2, "two systems");
    check(!inst.LoadScenario("node 16 pod\n", error) && error.find("line 1") == 0, "bad node refused");
    check(!inst.LoadScenario("node 1 pod bogus=1\n", error), "unknown word refused");
    for (const char* delay : {"delay=20", "delay=0", "delay=8224", "delay=100"})
        check(!inst.LoadScenario(std::string("node 2 pop ") + delay + "\n", error), "a delay the node cannot hold refused");
    check(inst.LoadScenario("node 2 pop delay=8192\n", error) && inst.LoadScenario("node 2 pop delay=32\n", error),
          "the longest and shortest delays load");
    // Reloaded because the failing loads above replaced the installation.
    inst.LoadScenario(scenario, error);

    // Nodes 1..3 give "003", "004" and "003", and the other twelve give "000" each before the
    // fixed "005!".
    check(inst.Feed("R15\r") == std::string("003004003").append(36, '0').append("005!"), "status table");
    // Reads 0x4801..0x4808 of node 1: 0x29 for 42 outputs, 03 for lan=3, then zeros.
    check(inst.Feed("R11,0,72,1,8\r") == "2903000000000000!", "config block");
    check(inst.Feed("R11,0,72,9,1\r") == "32!", "model byte");
    check(inst.Feed("R11,0,88,232,6\r") == "120400009999!", "BCD tallies at the model-1 base");
    check(inst.Feed("R11,0,72,128,3\r") == "0501FF!", "valve record");
    check(inst.Feed("R11,0,75,140,6\r") == "00460050005A!", "pour times of button 2");
    check(inst.Feed("R10,0,,,1\r") == ".........00100.....00200.........00300.....00001!", "PLU offsets");
    check(inst.Feed("R11,2,72,1,8\r").empty(), "silent node");

    // Write and read back; a wrong data line is refused.
    check(inst.Feed("R27,0,88,232,2\r") == "!", "header");
    check(inst.Feed("H0012\r") == "!", "data");
    check(inst.Feed("R11,0,88,232,2\r") == "0012!", "read back");
    check(inst.Feed("R27,0,88,232,2\r") == "!" && inst.Feed("H12\r") == "?!", "short data refused");
    check(inst.Feed("ZZ\r").empty(), "resync is silent");

    // Shift A 0 then 1 clears the tallies; with the routine hooked it clears memory too.
    inst.Feed("R27,0,72,6,1\r");
    inst.Feed("H00\r");
    inst.Feed("R27,0,72,6,1\r");
    inst.Feed("H01\r");
    check(inst.Feed("R11,0,88,232,6\r") == "000000000000!", "tallies cleared");
    check(inst.Feed("R11,0,72,128,3\r") == "0501FF!", "valves kept without the hook");
    inst.Feed("R27,0,71,0,19\r");
    inst.Feed("H481AA000FE47006F0008BC470226F87F481A39\r");
    inst.Feed("R27,0,72,26,2\r");
    inst.Feed("H4704\r");
    inst.Feed("R27,0,72,6,1\r");
    inst.Feed("H00\r");
    inst.Feed("R27,0,72,6,1\r");
    inst.Feed("H01\r");
    check(inst.Feed("R11,0,72,128,3\r") == "000000!", "memory cleared by the routine");
    check(inst.Feed("R11,0,72,26,2\r") == "0000!", "hook cleared");
    check(inst.Feed("R11,0,72,1,1\r") == "29!", "configuration kept");

    // Black Box: the second system has no listed node.
    inst.Feed("\t1");
    // Node 5 is at index 4 of the second controller, so its three characters begin at 12.
    check(inst.Feed("R15\r").substr(12, 3) == "000", "absent node listed as none");
    check(inst.Feed("R11,4,72,1,8\r").empty(), "absent node silent");
    inst.Feed("\t0");

    // Ping only at 115200; faults.
    check(inst.Feed(">C").empty(), "no ping at 2400");
    inst.baud = 115200;
    check(inst.Feed(">C") == "\x06", "ping at 115200");
    inst.faults.lengthSlip = -1;
    check(inst.Feed("R11,0,72,9,1\r") == "3!", "one short");
    inst.faults.lengthSlip = 1;
    check(inst.Feed("R11,0,72,9,1\r") == "320!", "one long");
    inst.faults.lengthSlip = 0;
    inst.faults.refuseHeaders = 1;
    check(inst.Feed("R27,0,72,2,1\r") == "?!" && inst.Feed("R27,0,72,2,1\r") == "!", "refused header");
    check(inst.NextReplyDelayMs() == 0, "no delay unless asked");
    inst.faults.delayMs = 1500;
    check(inst.NextReplyDelayMs() == 1500 && inst.NextReplyDelayMs() == 1500, "every reply late");
    inst.faults.delayReplies = 1;
    check(inst.NextReplyDelayMs() == 1500 && inst.NextReplyDelayMs() == 0, "only the next reply late");
    inst.faults.delayReplies = -1;
    inst.faults.delayOnly = "R26";
    check(inst.Feed("R26,0,0,,1,1,7\r") == "!" && inst.NextReplyDelayMs() == 1500, "a PLU setting line late");
    check(inst.Feed("R11,0,72,9,1\r") == "32!" && inst.NextReplyDelayMs() == 0, "a read on time");
    inst.faults.refuseHeaders = 1;
    // The refused R26 leaves setting 1 holding the 7 stored before it.
    check(inst.Feed("R26,0,0,,1,1,8\r") == "?!" && inst.Feed("R10,0,,,1\r").substr(19, 5) == "00007",
          "a PLU setting line refused as a header");
    inst.Feed("H00\r");
    inst.faults.cutAt = "R27,0,72,6";
    check(inst.Feed("R11,0,72,9,1\r") == "32!" && !inst.cut, "no cut before the command named");
    // The header is cut before it is answered, and the data line after it in the same call is
    // never processed.
    check(inst.Feed("R27,0,72,6,1\rH00\r").empty() && inst.cut, "cut, unanswered, at the command named");
    return failed;
}

} // namespace emu
