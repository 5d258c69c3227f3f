/*
 * Checks that each fixed-size table record decodes from hand-built little-endian bytes into its
 * fields and encodes back to exactly the same bytes, including reserved and trailing bytes that no
 * field names. Fixture lays pieces over a filler, and Text builds NUL-padded text fields.
 * RoundTrip decodes, runs a per-record check, then encodes into a buffer prefilled with 0xEE, so
 * the record itself must carry every byte it was read from. Further tests cover text truncation,
 * editing one field, the ninth bit of node counts, the 256-value pour-times block and the table
 * file name builders.
 */
#include "store/TableRecords.h"

#include <gtest/gtest.h>
#include <tuple>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A record's bytes written out by hand: pieces at their offsets over a background filler, so
// that reserved bytes hold something other than zero and must survive the round trip.
Bytes Fixture(size_t size, uint8_t filler, std::initializer_list<std::pair<size_t, Bytes>> pieces)
{
    Bytes b(size, filler);
    for (const auto& [at, piece] : pieces) {
        // Each piece must end within the record: for a 35-byte record, a 31-byte text at offset 4
        // ends exactly at 35.
        EXPECT_LE(at + piece.size(), size);
        std::memcpy(b.data() + at, piece.data(), piece.size());
    }
    return b;
}

// Copies the text without its NUL into a zeroed buffer, so every byte past the text is NUL; a text
// of exactly width characters would leave no terminator.
Bytes Text(const char* s, size_t width) // NUL-padded field
{
    Bytes b(width, 0);
    std::memcpy(b.data(), s, std::strlen(s));
    return b;
}

// Little-endian single-precision bytes, the order the record fields use; three distinct values, so
// a swapped or shifted float field shows.
const Bytes kFloat1_5 = {0x00, 0x00, 0xC0, 0x3F};   // 1.5f
const Bytes kFloat750 = {0x00, 0x80, 0x3B, 0x44};   // 750.0f
const Bytes kFloatM2_25 = {0x00, 0x00, 0x10, 0xC0}; // -2.25f

// Fails at once on a wrong-sized fixture, because decode and encode both work on R::kSize bytes.
// Encoding over 0xEE rather than zeros means a byte the encoder skips cannot match a zero in the
// fixture by chance.
template <class R>
void RoundTrip(const Bytes& bytes, const std::function<void(const R&)>& check)
{
    ASSERT_EQ(bytes.size(), R::kSize);
    R r;
    DecodeRecord(bytes.data(), r);
    check(r);
    Bytes again(R::kSize, 0xEE);
    EncodeRecord(r, again.data());
    EXPECT_EQ(again, bytes);
}

TEST(TableRecords, BrandPriceStyleAndButtonGroupRecords)
{
    // Id bytes 0x07, 0x01 read little-endian as 0x0107, which is 263; the 31-byte name at offset 4
    // fills the record to 35 bytes.
    RoundTrip<BrandRecord>(Fixture(35, 0, {{0, {0x07, 0x01, 0, 0}}, {4, Text("Gin", 31)}}), [](const BrandRecord& r) {
        EXPECT_EQ(r.id, 263);
        EXPECT_STREQ(r.name, "Gin");
    });
    // Bytes after the NUL are not part of the text, but an unchanged record keeps them.
    Bytes trailing = Fixture(35, 0, {{0, {0xFF, 0xFF, 0xFF, 0xFF}}, {4, {'R', 'u', 'm', 0, 'x', 'y'}}});
    // All four id bytes 0xFF read as -1, so the id is a signed 32-bit value.
    RoundTrip<PriceStyleRecord>(trailing, [](const PriceStyleRecord& r) {
        EXPECT_EQ(r.id, -1);
        EXPECT_STREQ(r.name, "Rum");
    });
    // A button group is 33 bytes: a 4-byte id and a 29-byte name.
    RoundTrip<ButtonGroupRecord>(Fixture(33, 0, {{0, {2, 0, 0, 0}}, {4, Text("Well", 29)}}), [](const ButtonGroupRecord& r) {
        EXPECT_EQ(r.id, 2);
        EXPECT_STREQ(r.name, "Well");
    });
}

TEST(TableRecords, TextFieldWithoutNulIsHeldWhole)
{
    Bytes full = Fixture(33, 'A', {{0, {1, 0, 0, 0}}}); // name field all 'A', no NUL
    // With no NUL, RecordText yields all 29 bytes, and the record still encodes them back
    // unchanged.
    RoundTrip<ButtonGroupRecord>(full, [](const ButtonGroupRecord& r) { EXPECT_EQ(RecordText(r.name).size(), 29u); });

    ButtonGroupRecord r;
    DecodeRecord(full.data(), r);
    // The 44-character text is cut to 28, so the last of the 29 name bytes can hold a NUL.
    SetRecordText(r.name, "A very long name that does not fit the field");
    EXPECT_EQ(RecordText(r.name).size(), 28u); // the field's capacity
    Bytes out(33);
    EncodeRecord(r, out.data());
    // Offset 4 plus 28 is the name field's final byte, which must be the terminator after
    // truncation.
    EXPECT_EQ(out[4 + 28], 0);
}

TEST(TableRecords, PourStyleSizeAndPriceLevelRecords)
{
    // Pour style: 35 bytes of id and name, then three floats at 35, 39 and 43, 47 bytes in all.
    RoundTrip<PourStyleRecord>(Fixture(47, 0, {{0, {3, 0, 0, 0}}, {4, Text("Shot", 31)}, {35, kFloat1_5}, {39, kFloat750}, {43, kFloatM2_25}}),
                               [](const PourStyleRecord& r) {
                                   EXPECT_EQ(r.id, 3);
                                   EXPECT_STREQ(r.name, "Shot");
                                   EXPECT_EQ(r.amounts[0], 1.5f);
                                   EXPECT_EQ(r.amounts[1], 750.0f);
                                   EXPECT_EQ(r.amounts[2], -2.25f);
                               });
    // Filler 0x5A covers bytes 39 to 46 after the size float, and a size record must give them
    // back.
    RoundTrip<SizeRecord>(Fixture(47, 0x5A, {{0, {4, 0, 0, 0}}, {4, Text("750 ml", 31)}, {35, kFloat750}}), [](const SizeRecord& r) {
        EXPECT_EQ(r.id, 4);
        EXPECT_STREQ(r.name, "750 ml");
        EXPECT_EQ(r.size, 750.0f);
    });
    RoundTrip<PriceLevelRecord>(
        Fixture(59, 0, {{0, {1, 0, 0, 0}}, {4, Text("REGULAR", 31)}, {35, {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}}, {47, kFloat1_5}, {51, kFloat750}, {55, kFloatM2_25}}),
        [](const PriceLevelRecord& r) {
            EXPECT_STREQ(r.name, "REGULAR");
            // Mode values 0, 1 and 2 must come out as none, percent and amount, in that order.
            EXPECT_EQ(r.adjustMode[0], priceAdjustNone);
            EXPECT_EQ(r.adjustMode[1], priceAdjustPercent);
            EXPECT_EQ(r.adjustMode[2], priceAdjustAmount);
            EXPECT_EQ(r.adjustValue[0], 1.5f);
            EXPECT_EQ(r.adjustValue[2], -2.25f);
        });
}

TEST(TableRecords, PriceAndPumpRecords)
{
    // A price record has no text: id, price style and price level as 32-bit ints at 0, 4 and 8,
    // then three prices from 12.
    RoundTrip<PriceRecord>(Fixture(24, 0, {{0, {9, 0, 0, 0}}, {4, {2, 0, 0, 0}}, {8, {3, 0, 0, 0}}, {12, kFloat1_5}, {16, kFloat750}, {20, kFloatM2_25}}),
                           [](const PriceRecord& r) {
                               EXPECT_EQ(r.id, 9);
                               EXPECT_EQ(r.priceStyle, 2);
                               EXPECT_EQ(r.priceLevel, 3);
                               EXPECT_EQ(r.prices[1], 750.0f);
                           });
    // Pump: number, brand (0x012C is 300), two floats, then a one-byte spout marker at 16; bytes
    // 17 to 19 stay filler 0xA5 and must round-trip.
    RoundTrip<PumpRecord>(Fixture(20, 0xA5, {{0, {12, 0, 0, 0}}, {4, {0x2C, 0x01, 0, 0}}, {8, kFloat750}, {12, kFloatM2_25}, {16, {1}}}),
                          [](const PumpRecord& r) {
                              EXPECT_EQ(r.number, 12);
                              EXPECT_EQ(r.brand, 300);
                              EXPECT_EQ(r.bottleSize, 750.0f);
                              EXPECT_EQ(r.bottleCost, -2.25f);
                              EXPECT_EQ(r.spoutMarker, 1);
                          });
}

TEST(TableRecords, ButtonRecord)
{
    // Button: 21-byte name at 4, then 32-bit fields from 25. The gap at 45 to 48 and bytes 65 to
    // 72 keep filler 0x33; basePlu bytes 0xE8, 0x03 are 1000.
    Bytes b = Fixture(73, 0x33, {{0, {5, 0, 0, 0}},
                                 {4, Text("Vodka tonic", 21)},
                                 {25, {6, 0, 0, 0}},
                                 {29, {1, 0, 0, 0}},
                                 {33, {7, 0, 0, 0}},
                                 {37, {8, 0, 0, 0}},
                                 {41, {9, 0, 0, 0}},
                                 {49, {0xE8, 0x03, 0, 0}},
                                 {53, {11, 0, 0, 0}},
                                 {57, {12, 0, 0, 0}},
                                 {61, {0xFF, 0xFF, 0xFF, 0xFF}}});
    RoundTrip<ButtonRecord>(b, [](const ButtonRecord& r) {
        EXPECT_EQ(r.number, 5);
        EXPECT_STREQ(r.name, "Vodka tonic");
        EXPECT_EQ(r.solenoid, 6);
        EXPECT_EQ(r.nullPump, 1);
        EXPECT_EQ(r.pump, 7);
        EXPECT_EQ(r.recipe, 8);
        EXPECT_EQ(r.buttonGroup, 9);
        EXPECT_EQ(r.basePlu, 1000);
        EXPECT_EQ(r.subOffset, 11);
        EXPECT_EQ(r.priceStyle, 12);
        EXPECT_EQ(r.pourStyle, -1);
    });
    // A changed field rewrites its own bytes and nothing else.
    ButtonRecord r;
    DecodeRecord(b.data(), r);
    // 0x01020304 written little-endian becomes bytes 04 03 02 01 at offset 53.
    r.subOffset = 0x01020304;
    SetRecordText(r.name, "Gin");
    Bytes out(73);
    EncodeRecord(r, out.data());
    Bytes expected = b;
    std::memcpy(expected.data() + 53, "\x04\x03\x02\x01", 4);
    // Text zero-pads the whole 21-byte field, so the shorter name must leave no trace of 'Vodka
    // tonic'.
    std::memcpy(expected.data() + 4, Text("Gin", 21).data(), 21);
    EXPECT_EQ(out, expected);
}

TEST(TableRecords, RecipeRecord)
{
    Bytes amounts;
    for (int i = 0; i < 15; ++i)
        amounts.insert(amounts.end(), kFloat1_5.begin(), kFloat1_5.end());
    // Amounts are stored ingredient-major, three per ingredient: entry 4 * 3 + 2 = 14 is
    // amounts[4][2].
    std::memcpy(amounts.data() + 4 * 14, kFloat750.data(), 4); // ingredient 5, size 3
    // Recipe: id at 0, bytes 4 to 7 filler, 31-byte name at 8, five 32-bit ingredient buttons from
    // 43, fifteen floats from 63 to 122, then filler up to 135.
    RoundTrip<RecipeRecord>(Fixture(135, 0x77, {{0, {2, 0, 0, 0}},
                                                {8, Text("Margarita", 31)},
                                                {43, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
                                                {63, amounts}}),
                            [](const RecipeRecord& r) {
                                EXPECT_EQ(r.id, 2);
                                EXPECT_STREQ(r.name, "Margarita");
                                EXPECT_EQ(r.ingredientButtons[2], 3);
                                // The fifth button's bytes 0, 1, 0, 0 read as 256, which shows
                                // each button is a full 32-bit little-endian value.
                                EXPECT_EQ(r.ingredientButtons[4], 256);
                                EXPECT_EQ(r.amounts[0][0], 1.5f);
                                EXPECT_EQ(r.amounts[4][2], 750.0f);
                            });
}

TEST(TableRecords, SystemsDbRecord)
{
    Bytes names;
    for (int j = 0; j < 16; ++j) {
        Bytes n = Text(j == 15 ? "System B" : "", 31);
        names.insert(names.end(), n.begin(), n.end());
    }
    // The third name fills 25 of its 31 bytes; RecordText must stop at the NUL after them.
    std::memcpy(names.data() + 31 * 2, "Bar POD with a 25 chars n", 25); // node 3
    // Systems record: index, 21-byte name at 4, com port at 25, baud at 29 (0x01C200 is 115200), a
    // black-box address byte at 33 followed by seven bytes the record must carry, 16 node-type
    // characters at 41, and 16 names of 31 bytes from 57, 553 bytes in all.
    Bytes b = Fixture(553, 0, {{0, {1, 0, 0, 0}},
                               {4, Text("Main bar", 21)},
                               {25, {3, 0, 0, 0}},
                               {29, {0x00, 0xC2, 0x01, 0x00}},
                               {33, {2, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
                               {41, {'4', '3', '3', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '5'}},
                               {57, names}});
    RoundTrip<SystemsDbRecord>(b, [](const SystemsDbRecord& r) {
        EXPECT_EQ(r.systemIndex, 1);
        EXPECT_STREQ(r.name, "Main bar");
        EXPECT_EQ(r.comPort, 3);
        EXPECT_EQ(r.baudRate, 115200);
        EXPECT_EQ(r.blackBoxAddress, 2);
        EXPECT_EQ(r.nodeTypes[0], '4');
        EXPECT_EQ(r.nodeTypes[15], '5');
        EXPECT_EQ(RecordText(r.nodeNames[2]).size(), 25u);
        EXPECT_STREQ(r.nodeNames[15], "System B");
    });
}

TEST(TableRecords, NodeStatusRecord)
{
    // A POD: purge 1, POD lock 0, ECR 0 puts its one set flag in byte 15.
    RoundTrip<NodeStatusRecord>(Fixture(38, 0, {{0, {3, 0, 0, 0}},
                                                {4, {2, 0, 0, 0}},
                                                {8, {200}},
                                                {9, {0x10, 0x27, 0, 0}},
                                                {13, {0, 0, 1, 1, 0}},
                                                {18, {0xF4, 0x01, 0, 0}},
                                                {22, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}}}),
                                [](const NodeStatusRecord& r) {
                                    // Layout traced: node at 0, connected POP at 4, a one-byte
                                    // output count at 8, LAN errors at 9 (0x2710 is 10000), flag
                                    // bytes 13 to 16, first null pump byte at 17, pump delay at 18
                                    // (0x01F4 is 500), four PLU offsets from 22.
                                    EXPECT_EQ(r.node, 3);
                                    EXPECT_EQ(r.connectedPop, 2);
                                    EXPECT_EQ(r.outputCount, 200);
                                    EXPECT_EQ(r.lanErrors, 10000);
                                    EXPECT_EQ(r.ecrOrPopLock, 0);
                                    EXPECT_EQ(r.podLock, 0);
                                    EXPECT_EQ(r.purge, 1);
                                    EXPECT_EQ(r.shiftA, 1);
                                    EXPECT_EQ(r.firstNullPump, 0);
                                    EXPECT_EQ(r.pumpDelay, 500);
                                    EXPECT_EQ(r.pluOffsets[3], 4);
                                });
    // Counts of 256 keep their ninth bit in byte 1 of the node field.
    RoundTrip<NodeStatusRecord>(Fixture(38, 0, {{0, {16, 0x03, 0, 0}}, {8, {0}}, {17, {0}}}), [](const NodeStatusRecord& r) {
        // Byte 1 of the node field is 0x03, so both ninth bits are set and the zero bytes at 8 and
        // 17 each read as 256; the cases below show 0x01 belongs to the output count and 0x02 to
        // the first null pump.
        EXPECT_EQ(r.node, 16);
        EXPECT_EQ(r.outputCount, 256);
        EXPECT_EQ(r.firstNullPump, 256);
    });
    // A ninth bit beside a nonzero byte is a damaged file: the count never passes 256.
    for (const auto& [node, outputs, firstNull, wantOutputs, wantFirstNull] :
         {std::tuple{0x02, 255, 1, 255, 256}, {0x01, 255, 0, 256, 0}, {0x03, 7, 200, 256, 256}}) {
        // Traced: 0x02 with first null 1 gives 256 while outputs 255 stays; 0x01 with outputs 255
        // gives 256; 0x03 with 7 and 200 gives 256 for both, and the stored bytes are dropped.
        NodeStatusRecord r;
        DecodeRecord(Fixture(38, 0, {{0, {1, uint8_t(node), 0, 0}}, {8, {uint8_t(outputs)}}, {17, {uint8_t(firstNull)}}}).data(), r);
        EXPECT_EQ(r.outputCount, wantOutputs) << node << " " << outputs;
        EXPECT_EQ(r.firstNullPump, wantFirstNull) << node << " " << firstNull;
    }
}

TEST(TableRecords, PourTimesBlock)
{
    // The block is 256 little-endian 32-bit values: all-0xFF at slot 0 must read as -1, and 0x3039
    // in the last slot as 12345.
    Bytes b(kPourTimesBlockSize, 0);
    std::memcpy(b.data(), "\xFF\xFF\xFF\xFF", 4);
    std::memcpy(b.data() + 4 * 255, "\x39\x30\x00\x00", 4);
    int32_t values[256];
    DecodePourTimesBlock(b.data(), values);
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[255], 12345);
    Bytes again(kPourTimesBlockSize);
    EncodePourTimesBlock(values, again.data());
    EXPECT_EQ(again, b);
}

TEST(TableRecords, FileNames)
{
    // A name joins the system number and a table word, plus _node and the node number for per-node
    // tables, with no zero padding.
    EXPECT_EQ(ButtonsFileName(10, 12), "10buttons_node12.db");
    EXPECT_EQ(NodeStatusFileName(10), "10status.db");
    EXPECT_EQ(PumpsFileName(0, 1), "0pumps_node1.db");
    EXPECT_EQ(NullPumpsFileName(25, 15), "25nullpumps_node15.db");
    EXPECT_EQ(RecipesFileName(3, 7), "3recipes_node7.db");
}

} // namespace
