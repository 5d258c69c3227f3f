// The four edits of the Pricing page that change many prices at once (a REGULAR price typed, a
// rule typed, a style added, a level added), made through the store in the page's order, on a
// clean set of pricing tables and on a damaged one. The files they leave are pinned byte for
// byte: a digest of each file, and the prices records that changed spelled out.
#include "store/Pricing.h"
#include "tests/platform/InterruptedSave.h"
#include "tests/store/TablesFixture.h"

#include <QCryptographicHash>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

PriceLevelRecord Level(int32_t id, const char* name, std::array<int32_t, 3> modes = {}, std::array<float, 3> values = {})
{
    PriceLevelRecord l{.id = id};
    SetRecordText(l.name, name);
    for (int k = 0; k < 3; ++k) {
        l.adjustMode[k] = modes[size_t(k)];
        l.adjustValue[k] = values[size_t(k)];
    }
    return l;
}

PriceStyleRecord Style(int32_t id, const char* name)
{
    PriceStyleRecord s{.id = id};
    SetRecordText(s.name, name);
    return s;
}

PriceRecord Price(int32_t id, int32_t style, int32_t level, float p1, float p2, float p3)
{
    return PriceRecord{.id = id, .priceStyle = style, .priceLevel = level, .prices = {p1, p2, p3}};
}

constexpr int32_t P = priceAdjustPercent, A = priceAdjustAmount;

class PriceEdits : public TablesTest {
protected:
    // Levels HAPPY (110%, -0.35, none), Regular, THIRD (33%, +0.10, 87%) and OWN (no rules), with
    // a gap at id 3; styles WELL, CALL and TOP with a gap at id 3; TOP has no REGULAR price, and
    // price id 4 is free.
    void WriteClean()
    {
        WriteTable(kPriceLevelsFile, std::vector{Level(2, "HAPPY", {P, A, 0}, {110, -0.35f, 0}), Level(1, "Regular"),
                                                 Level(4, "THIRD", {P, A, P}, {33, 0.1f, 87}), Level(5, "OWN")});
        WriteTable(kPriceStylesFile, std::vector{Style(1, "WELL"), Style(2, "CALL"), Style(4, "TOP")});
        WriteTable(kPricesFile, CleanPrices());
    }
    static std::vector<PriceRecord> CleanPrices()
    {
        return {Price(1, 1, 1, 4.15f, 5.25f, 7.99f), Price(3, 2, 1, 3.05f, 0, 12),  Price(2, 1, 2, 1, 1, 1),
                Price(5, 1, 4, 2, 2, 2),             Price(6, 2, 2, 0.5f, 0.5f, 0.5f), Price(7, 4, 2, 9, 9, 9),
                Price(8, 2, 4, 3, 3, 3),             Price(9, 1, 5, 6, 6, 6),        Price(10, 4, 4, 8, 8, 8),
                Price(11, 2, 5, 7, 7, 7),            Price(12, 4, 5, 1.5f, 1.5f, 1.5f)};
    }
    // The clean tables, and in prices.db a second record of id 2 (CALL at THIRD, after the first
    // one of that pair), a price of a level that does not exist, and a cut-off record of 10 bytes.
    void WriteDamaged()
    {
        WriteClean();
        std::vector<PriceRecord> prices = CleanPrices();
        prices.push_back(Price(2, 2, 4, 3.5f, 3.5f, 3.5f));
        prices.push_back(Price(13, 1, 9, 4, 4, 4));
        WriteTable(kPricesFile, prices);
        std::ofstream(dir / kPricesFile, std::ios::binary | std::ios::app) << std::string(10, '\xee');
    }
    void LoadPricing()
    {
        EXPECT_EQ(tables->LoadPriceStyles(), 0);
        EXPECT_EQ(tables->LoadPriceLevels(), 0);
        EXPECT_EQ(tables->LoadPrices(), 0);
    }
    std::string Bytes(const char* name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Digest(const char* name)
    {
        const std::string bytes = Bytes(name);
        return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
            .toHex()
            .left(16)
            .toStdString();
    }
    // The prices records at places whose bytes differ from `before`, the file's length, and the
    // digests of the three pricing files.
    std::string Outcome(const std::string& before)
    {
        const std::string after = Bytes(kPricesFile);
        std::string out;
        char line[160];
        for (size_t at = 0; at + PriceRecord::kSize <= after.size(); at += PriceRecord::kSize) {
            if (at + PriceRecord::kSize <= before.size() &&
                after.compare(at, PriceRecord::kSize, before, at, PriceRecord::kSize) == 0)
                continue;
            PriceRecord r;
            DecodeRecord(reinterpret_cast<const uint8_t*>(after.data()) + at, r);
            std::snprintf(line, sizeof line, "#%zu %d %d %d %.9g %.9g %.9g\n", at / PriceRecord::kSize, r.id,
                          r.priceStyle, r.priceLevel, double(r.prices[0]), double(r.prices[1]), double(r.prices[2]));
            out += line;
        }
        out += "bytes " + std::to_string(after.size()) + " prices " + Digest(kPricesFile) + " levels " +
               Digest(kPriceLevelsFile) + " styles " + Digest(kPriceStylesFile);
        return out;
    }

    // The page's own order of store calls for each edit.
    void TypeRegularPrices(int32_t style, std::array<float, 3> shown)
    {
        const int32_t regular = RegularLevelId(*tables);
        PriceRecord changed;
        if (const PriceRecord* price = tables->FindPrice(regular, style)) {
            changed = *price;
        } else {
            changed.priceStyle = style;
            changed.priceLevel = regular;
        }
        std::copy(shown.begin(), shown.end(), changed.prices);
        ASSERT_EQ(StorePrice(*tables, changed, nullptr), 0);
    }
    void TypeRule(int32_t levelId, int size, int32_t mode, float value)
    {
        PriceLevelRecord changed = *FindById(tables->priceLevelById, levelId);
        changed.adjustMode[size] = mode;
        changed.adjustValue[size] = value;
        ASSERT_EQ(ApplyLevelRule(*tables, changed, size), 0);
    }
    void AddStyle(const char* name)
    {
        PriceStyleRecord added;
        SetRecordText(added.name, name);
        ASSERT_GT(AddStyleWithPrices(*tables, added), 0);
    }
    void AddLevel(const char* name)
    {
        PriceLevelRecord added;
        SetRecordText(added.name, name);
        ASSERT_GT(AddLevelWithPrices(*tables, added), 0);
    }
};

TEST_F(PriceEdits, EachEditWritesTheFilesItAlwaysWrote)
{
    struct Case {
        const char* what;
        bool damaged;
        std::function<void()> edit;
        std::string expected;
    } cases[] = {
        {"REGULAR PS1 of WELL typed: HAPPY takes 110%, THIRD 33% (rounded), OWN keeps its own", false,
         [&] { TypeRegularPrices(1, {4.35f, 5.25f, 7.99f}); },
         "#0 1 1 1 4.3499999 5.25 7.98999977\n"
         "#2 2 1 2 4.78499985 4.9000001 1\n"
         "#3 5 1 4 1.43550003 5.3499999 6.95129967\n"
         "bytes 264 prices 20ff7607b23cba1e levels da97ce4977110786 styles 3d0ac4c5f065def0"},
        {"REGULAR of CALL typed in all three sizes", false, [&] { TypeRegularPrices(2, {2.5f, 3.75f, 11.2f}); },
         "#1 3 2 1 2.5 3.75 11.1999998\n"
         "#4 6 2 2 2.75 3.4000001 0.5\n"
         "#6 8 2 4 0.824999988 3.8499999 9.74399948\n"
         "bytes 264 prices 7e3319f05e4c929a levels da97ce4977110786 styles 3d0ac4c5f065def0"},
        {"REGULAR of TOP typed, which had no REGULAR price", false, [&] { TypeRegularPrices(4, {6, 0, 0}); },
         "#5 7 4 2 6.5999999 0 9\n"
         "#8 10 4 4 1.98000002 0.100000001 0\n"
         "#11 4 4 1 6 0 0\n"
         "bytes 288 prices 5d1afeda696baf9d levels da97ce4977110786 styles 3d0ac4c5f065def0"},
        {"120% typed on PS2 of the last level", false, [&] { TypeRule(5, 1, P, 120); },
         "#7 9 1 5 6 6.30000019 6\n"
         "#9 11 2 5 7 0 7\n"
         "bytes 264 prices 8c55d92677761ea7 levels c0a1ff7513fab4fd styles 3d0ac4c5f065def0"},
        {"-5.00 typed on PS1 of THIRD: never below 0", false, [&] { TypeRule(4, 0, A, -5); },
         "#3 5 1 4 0 2 2\n"
         "#6 8 2 4 0 3 3\n"
         "bytes 264 prices aeeba54221a27254 levels d75bb4ae1b37ba8f styles 3d0ac4c5f065def0"},
        {"33% typed on PS3 of HAPPY", false, [&] { TypeRule(2, 2, P, 33); },
         "#2 2 1 2 1 1 2.63669991\n"
         "#4 6 2 2 0.5 0.5 3.96000004\n"
         "bytes 264 prices 386408271783d5f2 levels bc82e83aadda554d styles 3d0ac4c5f065def0"},
        {"NO typed on PS1 of HAPPY: no price changes", false, [&] { TypeRule(2, 0, priceAdjustNone, 0); },
         "bytes 264 prices 89121c31c2e9d860 levels 62c13cac699ada79 styles 3d0ac4c5f065def0"},
        {"style added", false, [&] { AddStyle("NEW"); },
         "#11 4 3 1 0 0 0\n"
         "#12 13 3 2 0 0 0\n"
         "#13 14 3 4 0 0 0\n"
         "#14 15 3 5 0 0 0\n"
         "bytes 360 prices 7d05a5627daa4e13 levels da97ce4977110786 styles eb0594e4f9fd674f"},
        {"level added", false, [&] { AddLevel("LAST"); },
         "#11 4 1 3 0 0 0\n"
         "#12 13 2 3 0 0 0\n"
         "#13 14 4 3 0 0 0\n"
         "bytes 336 prices 3bb9a4a1ef899398 levels 19a177a9d672fa17 styles 3d0ac4c5f065def0"},
        // The damaged file loses its cut tail as it loads (the loader keeps a copy of it), so
        // edits that only update records leave whole records only.
        {"damaged: REGULAR of CALL typed", true, [&] { TypeRegularPrices(2, {2.5f, 3.75f, 11.2f}); },
         "#1 3 2 1 2.5 3.75 11.1999998\n"
         "#2 2 2 4 0.824999988 3.8499999 9.74399948\n"
         "#4 6 2 2 2.75 3.4000001 0.5\n"
         "#6 8 2 4 0.824999988 3.8499999 9.74399948\n"
         "bytes 312 prices 89c0bc287ecfae4c levels da97ce4977110786 styles 3d0ac4c5f065def0"},
        {"damaged: 12% typed on PS2 of THIRD", true, [&] { TypeRule(4, 1, P, 12); },
         "#2 2 2 4 3.5 0 3.5\n"
         "#3 5 1 4 2 0.629999995 2\n"
         "#6 8 2 4 3 0 3\n"
         "bytes 312 prices 8ea56ea647af87ba levels 30ed3afb461accfa styles 3d0ac4c5f065def0"},
        {"damaged: style added", true, [&] { AddStyle("NEW"); },
         "#13 4 3 1 0 0 0\n"
         "#14 14 3 2 0 0 0\n"
         "#15 15 3 4 0 0 0\n"
         "#16 16 3 5 0 0 0\n"
         "bytes 408 prices b35ebeb97f4c30af levels da97ce4977110786 styles eb0594e4f9fd674f"},
        {"damaged: level added", true, [&] { AddLevel("LAST"); },
         "#13 4 1 3 0 0 0\n"
         "#14 14 2 3 0 0 0\n"
         "#15 15 4 3 0 0 0\n"
         "bytes 384 prices cccfdf642544f6f5 levels 19a177a9d672fa17 styles 3d0ac4c5f065def0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damaged ? WriteDamaged() : WriteClean();
        const std::string before = Bytes(kPricesFile);
        LoadPricing();
        c.edit();
        EXPECT_EQ(Outcome(before), c.expected);
    }
}

TEST_F(PriceEdits, ADamagedPricesFileLoadsAsItAlwaysDid)
{
    WriteDamaged();
    LoadPricing();
    // The cut-off record is no record; the later of two records of one id is the one indexed and
    // in the grid; a price of a level that does not exist is held but not in the grid.
    EXPECT_EQ(tables->priceCount, 13);
    EXPECT_EQ(tables->priceMaxId, 13);
    EXPECT_EQ(tables->priceById.size(), 13u);
    EXPECT_EQ(FindById(tables->priceById, 2), &tables->prices[11]);
    EXPECT_EQ(tables->FindPrice(2, 1), &tables->prices[2]);
    EXPECT_EQ(tables->FindPrice(4, 2), &tables->prices[11]);
    EXPECT_EQ(FindById(tables->priceById, 4), nullptr);
    EXPECT_EQ(tables->priceGridLevels, 5);
    EXPECT_EQ(tables->priceGridStyles, 4);
    EXPECT_EQ(FindById(tables->priceById, 13)->priceLevel, 9);
    EXPECT_FLOAT_EQ(tables->FindPrice(1, 1)->prices[2], 7.99f);
    EXPECT_EQ(tables->prices[12].stored[0], 13);

    struct Case {
        const char* what;
        std::string bytes;
        int32_t count, maxId;
    } cases[] = {
        {"only a cut-off record", std::string(23, '\x01'), 0, 0},
        {"no record with an id", std::string(48, '\0'), 0, 0},
        {"records without ids beside one with id 3", std::string(24, '\0') + std::string("\x03\0\0\0", 4) +
                                                         std::string(20, '\0') + std::string(24, '\xff'),
         3, 3},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / kPricesFile, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(tables->LoadPrices(), 0);
        EXPECT_EQ(tables->priceCount, c.count) << c.what;
        EXPECT_EQ(tables->priceMaxId, c.maxId) << c.what;
        EXPECT_EQ(int(tables->prices.size()), c.count) << c.what;
    }
    EXPECT_EQ(FindById(tables->priceById, 3), &tables->prices[1]);
    EXPECT_EQ(tables->prices[2].id, -1);
}

} // namespace
