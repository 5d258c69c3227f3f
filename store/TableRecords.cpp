/*
 * Converts table records between their little-endian file bytes and the record structs, and builds
 * the names of the per-system and per-node table files. Each decoder first keeps the whole raw
 * record in `stored`, then reads its fields at fixed offsets. Each encoder first writes those raw
 * bytes back, then overwrites only the fields it maps, so unmapped bytes survive a load and save.
 * Text fields are fixed-width and NUL padded. The node status record carries a ninth bit of two
 * byte-sized counts in its node field.
 */
#include "store/TableRecords.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstring>

// Returns a record size in bytes for a table type id: ids 1 and 5 share a size, and any id not
// listed here, 11 among them, gives 0.
size_t SeekRecordSizeForType(int32_t typeId)
{
    switch (typeId) {
    case 1:
    case 5:
        return 35;
    case 2:
        return 135;
    case 3:
        return 16;
    case 4:
        return 24;
    case 6:
        return 73;
    case 7:
        return 20;
    case 8:
        return 553;
    case 9:
        return 38;
    case 10:
        return 33;
    case 12:
        return 59;
    case 13:
        return 47;
    default:
        return 0;
    }
}

// Differs from the seek size for two ids: 3 has a seek size of 16 but gives 0 here, and 11 gives
// PourStyleRecord::kSize here although its seek size is 0.
size_t TableRecordSizeForType(int32_t typeId)
{
    if (typeId == 3)
        return 0;
    return typeId == 11 ? PourStyleRecord::kSize : SeekRecordSizeForType(typeId);
}

// System 2 gives "2status.db"; the number is used as given, with no range check.
std::string NodeStatusFileName(int system) { return std::to_string(system) + "status.db"; }

static std::string NodeFileName(int system, const char* kind, int node)
{
    // System 0, kind "pumps", node 3 gives "0pumps_node3.db".
    return std::to_string(system) + kind + "_node" + std::to_string(node) + ".db";
}

std::string PumpsFileName(int system, int node) { return NodeFileName(system, "pumps", node); }
std::string NullPumpsFileName(int system, int node) { return NodeFileName(system, "nullpumps", node); }
std::string ButtonsFileName(int system, int node) { return NodeFileName(system, "buttons", node); }
std::string RecipesFileName(int system, int node) { return NodeFileName(system, "recipes", node); }

void SetRecordText(char* member, size_t memberSize, std::string_view text)
{
    // A 0-byte member is left untouched, and a 1-byte member becomes an empty string.
    if (memberSize < 2) {
        if (memberSize)
            member[0] = 0;
        return;
    }
    // At most memberSize - 2 characters are kept, and the rest of the member, at least two bytes,
    // is zeroed: a 21-byte member takes 19 characters.
    size_t n = std::min(text.size(), memberSize - 2);
    std::memcpy(member, text.data(), n);
    std::memset(member + n, 0, memberSize - n);
}

namespace {

// A text member is one byte wider than its field.
template <size_t N>
void GetText(const uint8_t* field, char (&member)[N])
{
    // The file field is N - 1 bytes wide and may lack a NUL. Reading stops at the first NUL or at
    // the field's end, and the member's spare byte keeps the result terminated.
    constexpr size_t width = N - 1;
    size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    std::memcpy(member, field, n);
    std::memset(member + n, 0, N - n);
}

template <size_t N>
void PutText(uint8_t* field, const char (&member)[N])
{
    constexpr size_t width = N - 1;
    // A text longer than the field is cut to the field's width, and the field then holds no NUL.
    std::string_view now = RecordText(member);
    if (now.size() > width)
        now = now.substr(0, width);
    size_t was = 0;
    while (was < width && field[was] != 0)
        ++was;
    // An unchanged text keeps whatever followed its NUL in the file.
    if (now == std::string_view(reinterpret_cast<const char*>(field), was))
        return;
    // A changed text is written and zero-filled to the field's width, which drops any bytes that
    // followed the old NUL.
    std::memcpy(field, now.data(), now.size());
    std::memset(field + now.size(), 0, width - now.size());
}

template <class R>
void Keep(const uint8_t* bytes, R& out)
{
    std::memcpy(out.stored.data(), bytes, R::kSize);
}

template <class R>
void Restore(const R& in, uint8_t* bytes)
{
    // Runs before an encoder writes its fields, so bytes that no field covers are written back as
    // they were read, such as offsets 45..48 of a button record and 34..40 of a systems record.
    std::memcpy(bytes, in.stored.data(), R::kSize);
}

// Records that are an id and a name only.
template <class R>
void DecodeIdName(const uint8_t* b, R& out)
{
    // Brands, price styles, button groups, pour styles, sizes and price levels share this
    // id-then-name layout; the last three add their own fields from offset 35.
    Keep(b, out);
    out.id = GetLeInt32(b);
    GetText(b + 4, out.name);
}

template <class R>
void EncodeIdName(const R& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.id);
    PutText(b + 4, in.name);
}

} // namespace

void DecodeRecord(const uint8_t* b, BrandRecord& out) { DecodeIdName(b, out); }
void EncodeRecord(const BrandRecord& in, uint8_t* b) { EncodeIdName(in, b); }
void DecodeRecord(const uint8_t* b, PriceStyleRecord& out) { DecodeIdName(b, out); }
void EncodeRecord(const PriceStyleRecord& in, uint8_t* b) { EncodeIdName(in, b); }
void DecodeRecord(const uint8_t* b, ButtonGroupRecord& out) { DecodeIdName(b, out); }
void EncodeRecord(const ButtonGroupRecord& in, uint8_t* b) { EncodeIdName(in, b); }

void DecodeRecord(const uint8_t* b, PourStyleRecord& out)
{
    DecodeIdName(b, out);
    for (int i = 0; i < 3; ++i)
        out.amounts[i] = GetLeFloat(b + 35 + 4 * i);
}

void EncodeRecord(const PourStyleRecord& in, uint8_t* b)
{
    EncodeIdName(in, b);
    for (int i = 0; i < 3; ++i)
        PutLeFloat(b + 35 + 4 * i, in.amounts[i]);
}

void DecodeRecord(const uint8_t* b, SizeRecord& out)
{
    DecodeIdName(b, out);
    out.size = GetLeFloat(b + 35);
}

void EncodeRecord(const SizeRecord& in, uint8_t* b)
{
    EncodeIdName(in, b);
    PutLeFloat(b + 35, in.size);
}

void DecodeRecord(const uint8_t* b, PriceLevelRecord& out)
{
    DecodeIdName(b, out);
    // Modes and values are not interleaved: mode i is at 35 + 4i and value i at 47 + 4i, so the
    // three modes fill 35..46 before the values begin.
    for (int i = 0; i < 3; ++i) {
        out.adjustMode[i] = GetLeInt32(b + 35 + 4 * i);
        out.adjustValue[i] = GetLeFloat(b + 47 + 4 * i);
    }
}

void EncodeRecord(const PriceLevelRecord& in, uint8_t* b)
{
    EncodeIdName(in, b);
    for (int i = 0; i < 3; ++i) {
        PutLeInt32(b + 35 + 4 * i, in.adjustMode[i]);
        PutLeFloat(b + 47 + 4 * i, in.adjustValue[i]);
    }
}

void DecodeRecord(const uint8_t* b, PriceRecord& out)
{
    Keep(b, out);
    out.id = GetLeInt32(b);
    out.priceStyle = GetLeInt32(b + 4);
    out.priceLevel = GetLeInt32(b + 8);
    for (int i = 0; i < 3; ++i)
        out.prices[i] = GetLeFloat(b + 12 + 4 * i);
}

void EncodeRecord(const PriceRecord& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.id);
    PutLeInt32(b + 4, in.priceStyle);
    PutLeInt32(b + 8, in.priceLevel);
    for (int i = 0; i < 3; ++i)
        PutLeFloat(b + 12 + 4 * i, in.prices[i]);
}

void DecodeRecord(const uint8_t* b, PumpRecord& out)
{
    Keep(b, out);
    out.number = GetLeInt32(b);
    out.brand = GetLeInt32(b + 4);
    out.bottleSize = GetLeFloat(b + 8);
    out.bottleCost = GetLeFloat(b + 12);
    out.spoutMarker = b[16];
}

void EncodeRecord(const PumpRecord& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.number);
    PutLeInt32(b + 4, in.brand);
    PutLeFloat(b + 8, in.bottleSize);
    PutLeFloat(b + 12, in.bottleCost);
    b[16] = in.spoutMarker;
}

void DecodeRecord(const uint8_t* b, ButtonRecord& out)
{
    Keep(b, out);
    out.number = GetLeInt32(b);
    GetText(b + 4, out.name);
    out.solenoid = GetLeInt32(b + 25);
    out.nullPump = GetLeInt32(b + 29);
    out.pump = GetLeInt32(b + 33);
    out.recipe = GetLeInt32(b + 37);
    out.buttonGroup = GetLeInt32(b + 41);
    out.basePlu = GetLeInt32(b + 49);
    out.subOffset = GetLeInt32(b + 53);
    out.priceStyle = GetLeInt32(b + 57);
    out.pourStyle = GetLeInt32(b + 61);
}

void EncodeRecord(const ButtonRecord& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.number);
    PutText(b + 4, in.name);
    PutLeInt32(b + 25, in.solenoid);
    PutLeInt32(b + 29, in.nullPump);
    PutLeInt32(b + 33, in.pump);
    PutLeInt32(b + 37, in.recipe);
    PutLeInt32(b + 41, in.buttonGroup);
    PutLeInt32(b + 49, in.basePlu);
    PutLeInt32(b + 53, in.subOffset);
    PutLeInt32(b + 57, in.priceStyle);
    PutLeInt32(b + 61, in.pourStyle);
}

void DecodeRecord(const uint8_t* b, RecipeRecord& out)
{
    Keep(b, out);
    out.id = GetLeInt32(b);
    // The name starts at offset 8, so bytes 4..7 keep what was read.
    GetText(b + 8, out.name);
    // Ingredient i's button is at 43 + 4i and its three amounts at 63 + 12i + 4s; for example,
    // ingredient 2, size 1 sits at 63 + 24 + 4 = 91.
    for (int i = 0; i < 5; ++i) {
        out.ingredientButtons[i] = GetLeInt32(b + 43 + 4 * i);
        for (int s = 0; s < 3; ++s)
            out.amounts[i][s] = GetLeFloat(b + 63 + 12 * i + 4 * s);
    }
}

void EncodeRecord(const RecipeRecord& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.id);
    PutText(b + 8, in.name);
    for (int i = 0; i < 5; ++i) {
        PutLeInt32(b + 43 + 4 * i, in.ingredientButtons[i]);
        for (int s = 0; s < 3; ++s)
            PutLeFloat(b + 63 + 12 * i + 4 * s, in.amounts[i][s]);
    }
}

void DecodeRecord(const uint8_t* b, SystemsDbRecord& out)
{
    Keep(b, out);
    out.systemIndex = GetLeInt32(b);
    GetText(b + 4, out.name);
    out.comPort = GetLeInt32(b + 25);
    out.baudRate = GetLeInt32(b + 29);
    out.blackBoxAddress = b[33];
    // Node types are 16 raw characters copied byte for byte. The names follow at 57, 31 bytes
    // apart, so node 15's name starts at 522.
    std::memcpy(out.nodeTypes, b + 41, 16);
    for (int j = 0; j < 16; ++j)
        GetText(b + 57 + 31 * j, out.nodeNames[j]);
}

void EncodeRecord(const SystemsDbRecord& in, uint8_t* b)
{
    Restore(in, b);
    PutLeInt32(b, in.systemIndex);
    PutText(b + 4, in.name);
    PutLeInt32(b + 25, in.comPort);
    PutLeInt32(b + 29, in.baudRate);
    b[33] = in.blackBoxAddress;
    std::memcpy(b + 41, in.nodeTypes, 16);
    for (int j = 0; j < 16; ++j)
        PutText(b + 57 + 31 * j, in.nodeNames[j]);
}

namespace {
constexpr int32_t kOutputCountHighBit = 0x100;   // bit 0 of the node field's byte 1
constexpr int32_t kFirstNullPumpHighBit = 0x200; // bit 1 of the node field's byte 1
constexpr int32_t kLargestCount = 256;
} // namespace

void DecodeRecord(const uint8_t* b, NodeStatusRecord& out)
{
    Keep(b, out);
    // The node number shares its field with two flag bits, and the decoded node has both bits
    // cleared.
    int32_t node = GetLeInt32(b);
    out.node = node & ~(kOutputCountHighBit | kFirstNullPumpHighBit);
    out.connectedPop = GetLeInt32(b + 4);
    // The ninth bit only ever makes 256; a byte beside it is a damaged file, not a bigger count.
    out.outputCount = std::min(b[8] | ((node & kOutputCountHighBit) ? 0x100 : 0), kLargestCount);
    out.lanErrors = GetLeInt32(b + 9);
    out.ecrOrPopLock = b[13];
    out.podLock = b[14];
    out.purge = b[15];
    out.shiftA = b[16];
    out.firstNullPump = std::min(b[17] | ((node & kFirstNullPumpHighBit) ? 0x100 : 0), kLargestCount);
    out.pumpDelay = GetLeInt32(b + 18);
    for (int i = 0; i < 4; ++i)
        out.pluOffsets[i] = GetLeInt32(b + 22 + 4 * i);
}

void EncodeRecord(const NodeStatusRecord& in, uint8_t* b)
{
    Restore(in, b);
    // Both high bits of the given node are cleared and then set only from the counts. An
    // outputCount of 256 is written as byte 0 with 0x100 in the node field, and it decodes back to
    // 256; any count bits above the ninth are lost.
    int32_t node = in.node & ~(kOutputCountHighBit | kFirstNullPumpHighBit);
    if (in.outputCount & 0x100)
        node |= kOutputCountHighBit;
    if (in.firstNullPump & 0x100)
        node |= kFirstNullPumpHighBit;
    PutLeInt32(b, node);
    PutLeInt32(b + 4, in.connectedPop);
    b[8] = uint8_t(in.outputCount);
    PutLeInt32(b + 9, in.lanErrors);
    b[13] = in.ecrOrPopLock;
    b[14] = in.podLock;
    b[15] = in.purge;
    b[16] = in.shiftA;
    b[17] = uint8_t(in.firstNullPump);
    PutLeInt32(b + 18, in.pumpDelay);
    for (int i = 0; i < 4; ++i)
        PutLeInt32(b + 22 + 4 * i, in.pluOffsets[i]);
}

void DecodePourTimesBlock(const uint8_t* bytes, int32_t* buttons)
{
    // A block holds kPourTimesBlockButtons little-endian 32-bit values, one per button and 4 bytes
    // apart; `buttons` must have room for that many.
    for (size_t i = 0; i < kPourTimesBlockButtons; ++i)
        buttons[i] = GetLeInt32(bytes + 4 * i);
}

void EncodePourTimesBlock(const int32_t* buttons, uint8_t* bytes)
{
    // This is the inverse of DecodePourTimesBlock; `bytes` must have room for 4 bytes per button.
    for (size_t i = 0; i < kPourTimesBlockButtons; ++i)
        PutLeInt32(bytes + 4 * i, buttons[i]);
}
