/*
 * Parses the older program's data files from bytes held in memory. A LegacyReader walks one file
 * from front to back and hands out three kinds of piece: text lines ended by LF with CR dropped,
 * fixed-width raw blocks, and numbers read one per line. All of these share one read position that
 * only moves forward and stops at the end of the bytes. The free helpers turn the pieces into
 * values: a name is cut at a NUL, trimmed and upper-cased, and a number that does not parse whole
 * falls back to a default or 0. Each ReadLegacy...File function reads its fields in the order the
 * file lays them out, so dropping one read or skip would shift every later field.
 */
#include "app/LegacyFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Every byte from 0 through 32 counts as blank, so control bytes are trimmed as well as spaces and
// tabs. The cast keeps bytes of 128 and above, which are negative as a plain char, from counting
// as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Works on the view only and copies nothing, so the result is valid only as long as the text it
// views.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The return code is dropped. At the end of the bytes the line stays empty. A line cut at
// kLegacyLineSize gives its first 255 bytes, and the rest is read as the next line.
std::string NextLine(LegacyReader& reader)
{
    std::string line;
    reader.ReadLegacyLine(line);
    return line;
}
} // namespace

// Builds the line in a local string and moves it into buffer only when the line ends, is cut or
// the bytes run out, so buffer is untouched when nothing is left. A cut happens before the byte
// that would make the line size+1 long, and pos_ stays on that byte. A last line with no LF still
// reads as kLegacyLineRead. With size 3, "abcdef\n" gives "abc" as cut, then "def" as read.
int LegacyReader::ReadLegacyLine(std::string& buffer, size_t size)
{
    const size_t end = size_t(bytes_.size());
    if (pos_ >= end)
        return kLegacyLineEnd;
    std::string line;
    while (pos_ < end) {
        const char c = bytes_[qsizetype(pos_)];
        if (c == '\n') {
            ++pos_;
            buffer = std::move(line);
            return kLegacyLineRead;
        }
        if (c != '\r') {
            if (line.size() == size) {
                buffer = std::move(line);
                return kLegacyLineCut;
            }
            line.push_back(c);
        }
        ++pos_;
    }
    buffer = std::move(line);
    return kLegacyLineRead;
}

std::string LegacyReader::ReadBlock(size_t width)
{
    // A block that needs more bytes than are left moves the position to the end and gives an empty
    // string, so every later read also finds the end.
    const size_t left = pos_ < size_t(bytes_.size()) ? size_t(bytes_.size()) - pos_ : 0;
    if (left < width) {
        pos_ += left;
        return std::string();
    }
    std::string block(bytes_.constData() + pos_, width);
    pos_ += width;
    return block;
}

// Clamped to the size, so AtEnd holds after skipping past the end and later blocks read empty.
void LegacyReader::Skip(size_t width) { pos_ = std::min(pos_ + width, size_t(bytes_.size())); }

int32_t LegacyReader::ReadInteger(int32_t def) { return LegacyInteger(NextLine(*this), def); }

double LegacyReader::ReadDecimal() { return LegacyDecimal(NextLine(*this)); }

// Stops early at the end of the bytes. A line longer than kLegacyLineSize is read in pieces, and
// each piece uses up one of the count.
void LegacyReader::SkipLines(int count)
{
    std::string ignored;
    for (int i = 0; i < count && !AtEnd(); ++i)
        ReadLegacyLine(ignored);
}

std::string LegacyName(std::string_view raw)
{
    // find gives npos when there is no NUL, and min turns that into the whole view. Everything
    // from the first NUL on is dropped, so "AB", NUL, "CD" gives "AB".
    raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
    std::string name(Trimmed(raw));
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

int32_t LegacyInteger(std::string_view text, int32_t def)
{
    text = Trimmed(text);
    // from_chars takes a leading '-' but not '+', so one '+' is removed first. The check on the
    // next character keeps "+-5" from turning into "-5", so that text stays invalid and gives def.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be used: "12a" stops at 'a' and gives def. A value outside
    // int32_t also gives def, because from_chars reports it as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

double LegacyDecimal(std::string_view text)
{
    text = Trimmed(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    // from_chars ignores the locale, so '.' is always the decimal separator. "inf" and "nan" do
    // parse, and the isfinite test turns them into 0.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return 0;
    return value;
}

std::string ReadLegacyCustomerName(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    return LegacyName(reader.ReadBlock(29));
}

LegacyUniversal ReadLegacyUniversalFile(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    LegacyUniversal u;
    // The CCP count is the first line. The baud rate follows three skipped lines and one skipped
    // byte, so it is read from the fifth line minus its first byte.
    u.numberOfCCPs = reader.ReadInteger(1);
    reader.SkipLines(3);
    reader.Skip(1);
    u.baudRate = reader.ReadInteger(2400);
    return u;
}

LegacyComm ReadLegacyCommFile(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    LegacyComm c;
    c.comPort = reader.ReadInteger(1);
    // Compared exactly, with no trimming: "Y " or "y" reads as false. A trailing CR has already
    // been dropped by the reader.
    c.sharedLine = NextLine(reader) == "Y";
    return c;
}

LegacyPriceStyles ReadLegacyPriceStylesFile(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    LegacyPriceStyles p;
    // Fifteen 15-byte style names and three 17-byte level names come first as raw blocks. Then 15
    // x 3 x 3 = 135 prices follow, one per line, in style, pour size, level order.
    for (std::string& name : p.styles)
        name = LegacyName(reader.ReadBlock(15));
    for (std::string& name : p.levels)
        name = LegacyName(reader.ReadBlock(17));
    for (auto& style : p.prices)
        for (auto& size : style)
            for (double& price : size)
                price = reader.ReadDecimal();
    return p;
}

LegacyPop ReadLegacyPopFile(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    LegacyPop pop;
    // 160 names of 20 bytes each (3200 bytes) come first. Then 4 x 68 = 272 bytes and the rest of
    // that line are passed over, before the two counts.
    for (std::string& name : pop.names)
        name = LegacyName(reader.ReadBlock(20));
    reader.Skip(4 * 68);
    reader.SkipLines(1);
    // The names are all the file holds for its pumps and NULL pumps.
    pop.pumpCount = std::clamp(reader.ReadInteger(0), 0, kLegacyPopNames);
    // Clamping against what is left keeps pumpCount + nullPumpCount within the 160 names; for
    // example, 150 pumps leave room for at most 10 NULL pumps.
    pop.nullPumpCount = std::clamp(reader.ReadInteger(0), 0, kLegacyPopNames - pop.pumpCount);
    return pop;
}

std::vector<LegacyBottle> ReadLegacyPopReportFile(const QByteArray& bytes, int entries)
{
    LegacyReader reader(bytes);
    // Entries are bounded to 0..160. A file shorter than that gives 0 and 0 for the bottles past
    // its end.
    std::vector<LegacyBottle> bottles(size_t(std::clamp(entries, 0, kLegacyPopNames)));
    for (LegacyBottle& b : bottles) {
        b.size = reader.ReadInteger(0);
        b.cost = reader.ReadDecimal();
    }
    return bottles;
}

LegacyPod ReadLegacyPodFile(const QByteArray& bytes)
{
    LegacyReader reader(bytes);
    LegacyPod pod;
    // The button count is the sum of two lines, added in 64 bits so that two large values cannot
    // overflow before the clamp. For example, 200 and 100 give 300, which is kept as 256.
    const int64_t counted = int64_t(reader.ReadInteger(0)) + reader.ReadInteger(0);
    // A POD has at most 256 buttons; the device tables and the one-byte count hold no more.
    pod.buttonCount = int32_t(std::clamp<int64_t>(counted, 0, 256));
    // Six 12-byte pour style names come first, then 4 x 76 = 304 bytes are passed over, then fifty
    // 20-byte cocktail names follow.
    for (std::string& name : pod.pourStyleNames)
        name = LegacyName(reader.ReadBlock(12));
    reader.Skip(4 * 76);
    for (std::string& name : pod.cocktailNames)
        name = LegacyName(reader.ReadBlock(20));
    // Each of the 50 x 5 ingredient buttons is the third of three lines, and each cocktail ends
    // with one more skipped line, so a cocktail takes 16 lines.
    for (auto& cocktail : pod.ingredientButtons) {
        for (int32_t& button : cocktail) {
            reader.SkipLines(2);
            button = reader.ReadInteger(0);
        }
        reader.SkipLines(1);
    }
    pod.buttons.resize(size_t(pod.buttonCount));
    // Each button is seven lines: null pump, pour style slot, a skipped line, pump, solenoid,
    // cocktail slot, another skipped line. The loop for extra buttons below skips the same seven.
    for (LegacyButton& b : pod.buttons) {
        b.nullPump = reader.ReadInteger(0);
        b.pourStyleSlot = reader.ReadInteger(0);
        reader.SkipLines(1);
        b.pump = reader.ReadInteger(0);
        b.solenoid = reader.ReadInteger(0);
        b.cocktailSlot = reader.ReadInteger(0);
        reader.SkipLines(1);
    }
    // Buttons beyond those kept are passed over, so that what follows is read where it lies.
    for (int64_t extra = counted - pod.buttonCount; extra > 0 && !reader.AtEnd(); --extra)
        reader.SkipLines(7);
    // After the buttons come one skipped line, the connected POP, two more skipped lines, then 6 x
    // 3 pour style amounts and 50 x 3 x 5 cocktail amounts, one per line.
    reader.SkipLines(1);
    pod.connectedPop = reader.ReadInteger(0);
    reader.SkipLines(2);
    for (auto& style : pod.pourStyleAmounts)
        for (double& amount : style)
            amount = reader.ReadDecimal();
    for (auto& cocktail : pod.cocktailAmounts)
        for (auto& size : cocktail)
            for (double& amount : size)
                amount = reader.ReadDecimal();
    return pod;
}

LegacyButtonGroups ReadLegacyButtonGroupsFile(const QByteArray& bytes, int buttons)
{
    LegacyReader reader(bytes);
    LegacyButtonGroups groups;
    for (std::string& name : groups.names)
        name = LegacyName(reader.ReadBlock(14));
    // Past the end of the file the last line read counts again, as it always has.
    std::string line;
    groups.groupSlots.resize(size_t(std::max(buttons, 0)));
    for (std::optional<int>& slot : groups.groupSlots) {
        reader.ReadLegacyLine(line);
        // -1 as the default makes an unreadable line leave its slot empty, as does any value
        // outside 0..3.
        const int32_t value = LegacyInteger(line, -1);
        if (value >= 0 && value < kLegacyButtonGroups)
            slot = value;
    }
    return groups;
}

std::vector<std::optional<int>> ReadLegacyButtonPricesFile(const QByteArray& bytes, int buttons)
{
    LegacyReader reader(bytes);
    std::vector<std::optional<int>> priceSlots(size_t(std::max(buttons, 0)));
    std::string line;
    for (std::optional<int>& slot : priceSlots) {
        // Only a line read whole counts. At the end of the file, or on a line cut at 255 bytes,
        // the slot stays empty, and the rest of a cut line is read as the next button's line.
        if (reader.ReadLegacyLine(line) != kLegacyLineRead)
            continue;
        // An empty or unreadable line gives slot 0 here, not an empty slot.
        const int32_t value = LegacyInteger(line, 0);
        if (value >= 0 && value < kLegacyPriceStyles)
            slot = value;
    }
    return priceSlots;
}

std::vector<std::string> ReadLegacyBrandsLibrary(const QByteArray& bytes)
{
    // The last record is not one of the library's names.
    const qsizetype records = bytes.size() / 20 - 1;
    std::vector<std::string> names;
    // Records are 20 bytes each. A file under 40 bytes gives no names, and a trailing part shorter
    // than 20 bytes is ignored.
    for (qsizetype i = 0; i < records; ++i) {
        std::string_view raw(bytes.constData() + i * 20, 20);
        raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
        // Only trailing spaces are removed here. Leading blanks and case stay as they are, unlike
        // in LegacyName.
        while (!raw.empty() && raw.back() == ' ')
            raw.remove_suffix(1);
        if (!raw.empty())
            names.emplace_back(raw);
    }
    return names;
}
