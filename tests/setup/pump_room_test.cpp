// The Pump Room without a window: the rows listed by the three check boxes, the brand edits of a
// pump and of a brand without pump, the Delete key and the spout markers, with their files.
#include "setup/PumpRoom.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TablesFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// POP 1 of system A with 128 pumps; brands 1 GIN, 2 RUM, 4 VODKA. Pump 1 pours RUM, pump 2 a
// brand id past the highest, pump 3 the missing id 3; NULL pump 1 (number 129) pours GIN.
class PumpRoom : public TablesTest {
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        WriteTable<BrandRecord>("brands.db", {Brand(1, "GIN"), Brand(2, "RUM"), Brand(4, "VODKA")});
        ASSERT_EQ(tables->LoadBrandList(), 0);
        std::vector<PumpRecord> pumps(128);
        for (int i = 0; i < 128; ++i)
            pumps[size_t(i)].number = i + 1;
        pumps[0].brand = 2;
        pumps[1].brand = 9;
        pumps[2].brand = 3;
        WriteTable("0pumps_node1.db", pumps);
        std::vector<PumpRecord> nulls(128);
        for (int i = 0; i < 128; ++i)
            nulls[size_t(i)].number = i + 1;
        nulls[0].brand = 1;
        WriteTable("0nullpumps_node1.db", nulls);
        Load(128);
    }
    void Load(int pumps)
    {
        ASSERT_EQ(tables->LoadPumps(0, 0, pumps), 0);
        ASSERT_EQ(tables->LoadNullPumps(0, 0), 0);
    }
    std::vector<PumpRecord> Pumps() { return ReadTable<PumpRecord>("0pumps_node1.db"); }
    std::vector<PumpRecord> NullPumps() { return ReadTable<PumpRecord>("0nullpumps_node1.db"); }
};

TEST_F(PumpRoom, TheCheckBoxesChooseTheRowsAndOnlyLoadedBrandsAreNamed)
{
    struct Case {
        const char* what;
        PumpRoomView view;
        size_t rows;
        int first, last;
    } cases[] = {
        {"pumps", {true, false, false}, 128, 1, 128},
        {"pumps and brands without pumps", {true, true, false}, 256, 1, 256},
        {"brands without pumps", {false, true, false}, 128, 129, 256},
        {"used pumps only", {true, true, true}, 2, 1, 129},
        {"nothing", {false, false, false}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<PumpRoomRow> rows = PumpRoomRows(*tables, 0, c.view);
        ASSERT_EQ(rows.size(), c.rows) << c.what;
        if (rows.empty())
            continue;
        EXPECT_EQ(rows.front().number, c.first) << c.what;
        EXPECT_EQ(rows.back().number, c.last) << c.what;
    }
    const std::vector<PumpRoomRow> all = PumpRoomRows(*tables, 0, {true, true, false});
    EXPECT_EQ(all[0].name, "RUM");
    EXPECT_EQ(all[0].brand, 2);
    // An id past the highest and one that names no brand are no brand.
    EXPECT_EQ(all[1].brand, 0);
    EXPECT_EQ(all[1].name, "");
    EXPECT_EQ(all[2].brand, 0);
    EXPECT_EQ(all[128].name, "GIN");
    EXPECT_TRUE(PumpRoomRows(*tables, -1, {}).empty());

    // 256 pumps leave no brands without pumps.
    Load(256);
    EXPECT_EQ(PumpRoomRows(*tables, 0, {true, true, false}).size(), 256u);
    EXPECT_EQ(PumpRoomRows(*tables, 0, {false, true, false}).size(), 0u);
}

TEST_F(PumpRoom, ABrandChosenTypedOrClearedIsWrittenToTheRightFile)
{
    // Letter case ignored: the stored name and id are taken.
    PumpBrandEdit e = StorePumpBrand(*tables, 0, 0, 5, {true, false, false}, "vodka");
    EXPECT_EQ(e.outcome, PumpBrandEdit::Stored);
    EXPECT_EQ(e.brand, 4);
    EXPECT_EQ(e.text, "VODKA");
    EXPECT_EQ(Pumps()[4].brand, 4);
    EXPECT_EQ(tables->pumps[0][4].brand, 4); // the table is loaded again
    EXPECT_EQ(FindById(tables->pumpByBrand[0], 4), &tables->pumps[0][4]);

    // A new name: upper case, the lowest free id, and in the brand table at once.
    e = StorePumpBrand(*tables, 0, 0, 130, {false, true, false}, "dry sherry");
    EXPECT_EQ(e.outcome, PumpBrandEdit::Stored);
    EXPECT_EQ(e.brand, 3);
    EXPECT_EQ(e.text, "DRY SHERRY");
    const std::vector<BrandRecord> brands = ReadTable<BrandRecord>("brands.db");
    ASSERT_EQ(brands.size(), 4u);
    EXPECT_EQ(brands[3].id, 3);
    EXPECT_STREQ(brands[3].name, "DRY SHERRY");
    EXPECT_EQ(NullPumps()[1].brand, 3);
    EXPECT_EQ(Pumps()[1].brand, 9); // pump 2 untouched
    ASSERT_EQ(BrandChoices(*tables).size(), 4u);
    EXPECT_EQ(BrandChoices(*tables)[0].name, "DRY SHERRY"); // sorted by name

    // A name longer than the field is cut, and then finds the brand it was stored as.
    const QString longName = "A VERY LONG BRAND NAME OF THIRTY-FIVE";
    e = StorePumpBrand(*tables, 0, 0, 6, {true, false, false}, longName);
    EXPECT_EQ(e.brand, 5);
    EXPECT_EQ(e.text, longName.left(30));
    e = StorePumpBrand(*tables, 0, 0, 7, {true, false, false}, longName.toLower());
    EXPECT_EQ(e.brand, 5);
    EXPECT_EQ(ReadTable<BrandRecord>("brands.db").size(), 5u);

    // Empty text clears the brand.
    e = StorePumpBrand(*tables, 0, 0, 1, {true, false, false}, "");
    EXPECT_EQ(e.outcome, PumpBrandEdit::Stored);
    EXPECT_EQ(Pumps()[0].brand, 0);

    // A number whose table the view does not list stores nothing.
    const std::vector<PumpRecord> before = NullPumps();
    e = StorePumpBrand(*tables, 0, 0, 129, {true, false, false}, "RUM");
    EXPECT_EQ(e.outcome, PumpBrandEdit::NotStored);
    EXPECT_EQ(NullPumps()[0].brand, before[0].brand);
    EXPECT_EQ(StorePumpBrand(*tables, 0, 0, 257, {true, true, false}, "RUM").outcome, PumpBrandEdit::NotStored);
}

TEST_F(PumpRoom, AFailedBrandAddStoresNothing)
{
    // brands.db held by another opening cannot be opened (a read-only file would not stop root).
    CustomerTables other(*model);
    other.RegisterTables();
    other.SetDataDir(dir.string());
    TableFile held = other.OpenTableFile((dir / "brands.db").string(), 'w', kTableBrandList);
    ASSERT_TRUE(held);
    const PumpBrandEdit e = StorePumpBrand(*tables, 0, 0, 1, {true, false, false}, "TEQUILA");
    other.CloseTableFile(held);
    EXPECT_EQ(e.outcome, PumpBrandEdit::AddFailed);
    EXPECT_EQ(Pumps()[0].brand, 2);
    EXPECT_EQ(tables->pumps[0][0].brand, 2);
    EXPECT_EQ(ReadTable<BrandRecord>("brands.db").size(), 3u);
    EXPECT_EQ(tables->brandCount, 3);
}

TEST_F(PumpRoom, DeleteClearsTheBrandAndTheIndexByBrand)
{
    ASSERT_NE(FindById(tables->nullPumpByBrand[0], 1), nullptr);
    EXPECT_EQ(ClearPumpBrand(*tables, 0, 0, 129), 0);
    EXPECT_EQ(NullPumps()[0].brand, 0);
    EXPECT_EQ(FindById(tables->nullPumpByBrand[0], 1), nullptr);
    EXPECT_EQ(ClearPumpBrand(*tables, 0, 0, 1), 0);
    EXPECT_EQ(Pumps()[0].brand, 0);
    EXPECT_EQ(FindById(tables->pumpByBrand[0], 2), nullptr);
    EXPECT_EQ(ClearPumpBrand(*tables, 0, 0, 0), kPumpNotWritten);
}

TEST_F(PumpRoom, SpoutMarkersOfOneRowAndOfARange)
{
    EXPECT_EQ(SetSpoutMarker(*tables, 0, 0, 129, 1), 0);
    EXPECT_EQ(NullPumps()[0].spoutMarker, 1);
    EXPECT_EQ(tables->nullPumps[0][0].spoutMarker, 1);
    EXPECT_EQ(SetSpoutMarker(*tables, 0, 0, 128, 1), kPumpNotWritten); // a pump has no spout marker
    EXPECT_EQ(Pumps()[127].spoutMarker, 0);
    EXPECT_EQ(SetSpoutMarker(*tables, 0, 0, 129, 0), 0);
    EXPECT_EQ(NullPumps()[0].spoutMarker, 0);

    // 130..140 on 128 pumps: NULL-pumps records 2..12.
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 130, 140, 1), 11);
    std::vector<PumpRecord> nulls = NullPumps();
    for (size_t i = 0; i < nulls.size(); ++i)
        EXPECT_EQ(nulls[i].spoutMarker, i >= 1 && i <= 11 ? 1 : 0) << i;
    EXPECT_EQ(NullPumps()[0].brand, 1); // the brand stays
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 135, 135, 0), 1);
    EXPECT_EQ(NullPumps()[6].spoutMarker, 0);
    for (auto [start, end] : {std::pair{100, 140}, {128, 130}, {140, 130}, {200, 257}, {257, 257}, {0, 0}})
        EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, start, end, 1), -1) << start << ".." << end;
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 129, 256, 1), 128);

    // A NULL-pumps table read only in part: the range stops at its end.
    tables->nullPumps[0].resize(5);
    tables->nullPumpCount[0] = 5;
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 129, 256, 0), 5);
    nulls = NullPumps();
    EXPECT_EQ(nulls[4].spoutMarker, 0);
    EXPECT_EQ(nulls[5].spoutMarker, 1);

    // 256 pumps: every range is ignored.
    Load(256);
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 256, 256, 1), -1);
}

TEST_F(PumpRoom, AFileThatCannotBeWrittenKeepsItsBytesAndTheTablesShowWhatItHolds)
{
    // Each edit with its file held by another program: nothing of it is stored, the result says
    // so, and the table in memory is the file's.
    struct Case {
        const char* what;
        const char* held;
        std::function<void()> edit;
        std::set<std::string> mayChange;
    };
    const Case cases[] = {
        {"a brand chosen for pump 5", "0pumps_node1.db",
         [&] {
             const PumpBrandEdit e = StorePumpBrand(*tables, 0, 0, 5, {true, false, false}, "VODKA");
             EXPECT_EQ(e.outcome, PumpBrandEdit::WriteFailed);
             EXPECT_NE(e.written, 0);
             EXPECT_EQ(e.brand, 0);
             EXPECT_EQ(e.text, "");
             EXPECT_EQ(tables->pumps[0][4].brand, 0);
         },
         {}},
        {"a new brand typed for pump 1", "0pumps_node1.db",
         [&] {
             const PumpBrandEdit e = StorePumpBrand(*tables, 0, 0, 1, {true, false, false}, "tequila");
             EXPECT_EQ(e.outcome, PumpBrandEdit::WriteFailed);
             EXPECT_EQ(e.brand, 2) << "the pump keeps RUM";
             EXPECT_EQ(e.text, "RUM");
             EXPECT_EQ(tables->brandCount, 4) << "the brand itself was added";
         },
         {"brands.db"}},
        {"Delete on a brand without pump", "0nullpumps_node1.db",
         [&] {
             EXPECT_LT(ClearPumpBrand(*tables, 0, 0, 129), 0);
             EXPECT_EQ(tables->nullPumps[0][0].brand, 1);
             EXPECT_EQ(FindById(tables->nullPumpByBrand[0], 1), &tables->nullPumps[0][0]);
         },
         {}},
        {"the spout marker of one row", "0nullpumps_node1.db",
         [&] {
             EXPECT_LT(SetSpoutMarker(*tables, 0, 0, 130, 1), 0);
             EXPECT_EQ(tables->nullPumps[0][1].spoutMarker, 0);
         },
         {}},
        {"the spout marker of a range", "0nullpumps_node1.db",
         [&] {
             EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 130, 140, 1), kSpoutRangeWriteFailed);
             for (const PumpRecord& p : tables->nullPumps[0])
                 EXPECT_EQ(p.spoutMarker, 0);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = FolderFiles(dir);
        {
            HeldFile held(dir / c.held);
            ASSERT_TRUE(held.Held());
            c.edit();
        }
        ExpectFilesKept(before, FolderFiles(dir), c.mayChange);
    }
}

TEST_F(PumpRoom, ARangeStopsAtItsFirstFailedWriteThoughTheNextWouldSucceed)
{
    // A whole-file lock taken the traditional way belongs to this process and goes with the
    // first descriptor of the file the process closes: the range's first write meets it and
    // closes its descriptor, and from then on the file is free.
    const auto before = FolderFiles(dir);
    const int fd = ::open((dir / "0nullpumps_node1.db").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 130, 140, 1), kSpoutRangeWriteFailed);
    ExpectFilesKept(before, FolderFiles(dir), {});
    for (const PumpRecord& p : tables->nullPumps[0])
        EXPECT_EQ(p.spoutMarker, 0);
    // Only that one write failed: with the descriptor still open, the same range is written.
    EXPECT_EQ(SetSpoutMarkerRange(*tables, 0, 0, 130, 140, 1), 11);
    ::close(fd);
}

} // namespace
