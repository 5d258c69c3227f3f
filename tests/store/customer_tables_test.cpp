/*
 * Runs the customer tables against real files in a scratch directory. The tests cover loading a
 * table and indexing it by id, adding under the lowest free id, and sizing the per-node button,
 * pump and NULL pump files from each node's output count. They also cover renumbering records by
 * their place and what loads, adds and saves do when a file is held, cut short or cannot be
 * written. Each test writes its input through the fixture, calls the tables, then checks both the
 * in-memory arrays and the bytes on disk.
 */
#include "store/CustomerTables.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TablesFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Tables : public TablesTest {};

TEST_F(Tables, IdsIndexesAndTheNextFreeId)
{
    // Each case writes brands.db from its ids, loads it, and checks the count, the highest id, the
    // index size and the next free id. For "gap", ids 1, 2 and 5 give a maximum of 5, an index of
    // 5 slots and 3 as the lowest unused id. "dense" has no gap, so the next id is one past the
    // maximum.
    struct Case {
        const char* what;
        std::vector<int32_t> ids;
        int32_t count, maxId;
        size_t indexSize;
        int32_t nextId;
    } cases[] = {
        {"gap", {1, 2, 5}, 3, 5, 5, 3},
        {"dense", {1, 2, 3, 4}, 4, 4, 4, 5},
        {"empty", {}, 0, 0, 0, 1},
        {"no positive id kept for brands", {0, -3}, 2, 0, 0, 1},
        {"absurd id kept, not indexed", {2000000000, 1, 65536}, 3, 2000000000, 65536, 2},
    };
    // In the last case all three records are counted and the maximum is the huge id. The index
    // stops at 65536 slots, so only 1 and 65536 are indexed and the next free id is 2.
    for (const Case& c : cases) {
        std::vector<BrandRecord> records;
        for (int32_t id : c.ids)
            records.push_back(Brand(id));
        WriteTable("brands.db", records);
        EXPECT_EQ(tables->LoadBrandList(), 0);
        EXPECT_EQ(tables->brandCount, c.count) << c.what;
        EXPECT_EQ(tables->brandMaxId, c.maxId) << c.what;
        EXPECT_EQ(tables->brandById.size(), c.indexSize) << c.what;
        EXPECT_EQ(CustomerTables::LowestFreeId(tables->BrandTable()), c.nextId) << c.what;
    }
    EXPECT_EQ(FindById(tables->brandById, 2000000000), nullptr);

    WriteTable("brands.db", std::vector{Brand(1), Brand(2), Brand(5)});
    EXPECT_EQ(tables->LoadBrandList(), 0);
    // A slot is the id minus one: slots 2 and 3 stand for the missing ids 3 and 4, so they are
    // null, while id 5 sits in slot 4.
    EXPECT_EQ(tables->brandById[2], nullptr);
    EXPECT_EQ(tables->brandById[3], nullptr);
    EXPECT_EQ(FindById(tables->brandById, 5), &tables->brands[2]);
    EXPECT_EQ(FindById(tables->brandById, 6), nullptr);
    EXPECT_EQ(FindById(tables->brandById, 0), nullptr);

    // Every other table drops records that carry no positive id.
    WriteTable("buttongroups.db", std::vector<ButtonGroupRecord>(2));
    // Two zeroed records carry id 0, so this table loads empty, unlike brands, which keep such
    // records in their count.
    EXPECT_EQ(tables->LoadButtonGroups(), 0);
    EXPECT_EQ(tables->buttonGroupCount, 0);
    EXPECT_TRUE(tables->buttonGroups.empty());
}

TEST_F(Tables, AddTakesTheLowestFreeIdAndStampsTheSetupChange)
{
    WriteTable("brands.db", std::vector{Brand(1, "Gin"), Brand(2, "Rum"), Brand(5, "Rye")});
    EXPECT_EQ(tables->LoadBrandList(), 0);
    int writes = 0;
    tables->onRecordWritten = [&] { ++writes; };
    BrandRecord added = Brand(99, "Vodka");
    // The id 99 in the record is ignored: ids 1, 2 and 5 exist, so the add takes 3 and appends it
    // as the fourth record.
    EXPECT_EQ(tables->AddBrand(&added), 3);
    EXPECT_EQ(tables->AddBrand(nullptr), -1);
    auto onDisk = ReadTable<BrandRecord>("brands.db");
    ASSERT_EQ(onDisk.size(), 4u);
    EXPECT_EQ(onDisk[3].id, 3);
    EXPECT_EQ(RecordText(onDisk[3].name), "Vodka");
    // The stamp is the fixture's fixed clock value, and the write hook runs once, for the one
    // record added.
    EXPECT_EQ(model->lastSetupChange, 46000.5);
    EXPECT_EQ(writes, 1);

    // A later record with the same id is the one indexed.
    WriteTable("pourstyles.db", std::vector<PourStyleRecord>{{.id = 3}, {.id = 3}});
    // Both records have id 3, and the index holds the second because it is filled in file order.
    EXPECT_EQ(tables->LoadPourStyles(), 0);
    EXPECT_EQ(FindById(tables->pourStyleById, 3), &tables->pourStyles[1]);

    // The add of a table whose file cannot be written reports it.
    fs::create_directories(dir / "sizes.db");
    SizeRecord size;
    // A directory stands where the file should be, so the add cannot write and returns -2.
    EXPECT_EQ(tables->AddSize(&size), -2);
}

TEST_F(Tables, AddWritesAfterTheLastWholeRecordAndAFailedAddLeavesTheFileAsItWas)
{
    // 71 bytes: two records and one byte that never was one.
    WriteTable("brands.db", std::vector{Brand(1, "Gin"), Brand(2, "Rum")});
    // One stray byte after two 35-byte records makes 71 bytes, and the load counts only whole
    // records.
    std::ofstream(dir / "brands.db", std::ios::binary | std::ios::app) << 'x';
    ASSERT_EQ(fs::file_size(dir / "brands.db"), 71u);
    EXPECT_EQ(tables->LoadBrandList(), 0);
    ASSERT_EQ(tables->brandCount, 2);
    BrandRecord vodka = Brand(0, "Vodka");
    EXPECT_EQ(tables->AddBrand(&vodka), 3);
    EXPECT_EQ(tables->LoadBrandList(), 0);
    ASSERT_EQ(tables->brandCount, 3);
    EXPECT_EQ(tables->brands[2].id, 3);
    EXPECT_EQ(RecordText(tables->brands[2].name), "Vodka");
    // The add wrote at offset 70, after the last whole record and over the stray byte, so three
    // records make 105 bytes.
    EXPECT_EQ(fs::file_size(dir / "brands.db"), 105u);

    // The disk fills up in the middle of the next add: the file keeps its size, and the add
    // after it is a whole record of its own.
    BrandRecord rye = Brand(0, "Rye");
    int failed = 0;
    {
        // With a 120-byte cap, the next 35-byte record would end at 140, past the cap, so its
        // write cannot complete.
        FileSizeCap full(120);
        ASSERT_TRUE(full.Capped());
        failed = tables->AddBrand(&rye);
    }
    EXPECT_EQ(failed, -2);
    // The failed add leaves no partial record. The next add, once the cap is gone, lands whole at
    // offset 105 and takes id 4.
    EXPECT_EQ(fs::file_size(dir / "brands.db"), 105u);
    EXPECT_EQ(tables->AddBrand(&rye), 4);
    auto onDisk = ReadTable<BrandRecord>("brands.db");
    ASSERT_EQ(onDisk.size(), 4u);
    EXPECT_EQ(onDisk[3].id, 4);
    EXPECT_EQ(RecordText(onDisk[3].name), "Rye");
}

TEST_F(Tables, PriceLevelRegularIsAddedOnceAndPricesFillTheGrid)
{
    // With no pricelevels.db, loading creates the file holding the single level REGULAR as id 1.
    EXPECT_EQ(tables->LoadPriceLevels(), 0);
    auto levels = ReadTable<PriceLevelRecord>("pricelevels.db");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].id, 1);
    EXPECT_EQ(RecordText(levels[0].name), "REGULAR");
    EXPECT_EQ(tables->priceLevelCount, 1);

    PriceLevelRecord regular{.id = 4};
    SetRecordText(regular.name, "regular");
    WriteTable("pricelevels.db", std::vector{regular});
    EXPECT_EQ(tables->LoadPriceLevels(), 0);
    // A level named "regular" in lowercase, with id 4, counts as the regular level, so loading
    // adds nothing.
    EXPECT_EQ(ReadTable<PriceLevelRecord>("pricelevels.db").size(), 1u);

    WriteTable("pricestyles.db", std::vector<PriceStyleRecord>{{.id = 1}, {.id = 2}});
    EXPECT_EQ(tables->LoadPriceStyles(), 0);
    WriteTable("prices.db", std::vector<PriceRecord>{{.id = 1, .priceStyle = 2, .priceLevel = 4},
                                                      {.id = 2, .priceStyle = 1, .priceLevel = 5},
                                                      {.id = 3, .priceStyle = 3, .priceLevel = 1}});
    EXPECT_EQ(tables->LoadPrices(), 0);
    EXPECT_EQ(tables->priceCount, 3);
    // The grid spans the highest level id (4) by the highest style id (2), and FindPrice takes a
    // level, then a style.
    EXPECT_EQ(tables->priceGridLevels, 4);
    EXPECT_EQ(tables->priceGridStyles, 2);
    EXPECT_EQ(tables->FindPrice(4, 2), &tables->prices[0]);
    EXPECT_EQ(tables->FindPrice(5, 1), nullptr); // level 5 is past the price levels
    // Style 3 is past the two price styles, so the third price is stored but cannot be found by
    // its pair.
    EXPECT_EQ(tables->FindPrice(1, 3), nullptr);
}

TEST_F(Tables, PerNodeFilesFollowTheOutputCounts)
{
    // Node 1 a POD of 12 buttons with a 10-record file, node 2 a POD of 12 with 15 records,
    // node 3 a POP of 20 pumps, the rest empty.
    model->systems[0].nodes[0].outputCount = 12;
    model->systems[0].nodes[1].outputCount = 12;
    model->systems[0].nodes[2].outputCount = 20;
    std::vector<ButtonRecord> ten(10), fifteen(15);
    for (int i = 0; i < 10; ++i)
        ten[i] = {.number = i + 1, .solenoid = i == 4 || i == 7 ? 3 : i + 1};
    for (int i = 0; i < 15; ++i)
        fifteen[i] = {.number = i + 1, .solenoid = 40};
    WriteTable("0buttons_node1.db", ten);
    WriteTable("0buttons_node2.db", fifteen);
    // Each button file is made to match its node's output count of 12. The ten-record file gains
    // records 11 and 12, with solenoid 0, and the fifteen-record file is cut to 12.
    ASSERT_EQ(tables->LoadSystemNodeArrays(0), 0);
    EXPECT_EQ(tables->LoadSystemNodeArrays(26), 1);

    auto b1 = ReadTable<ButtonRecord>("0buttons_node1.db");
    ASSERT_EQ(b1.size(), 12u);
    EXPECT_EQ(b1[10].number, 11);
    EXPECT_EQ(b1[11].number, 12);
    EXPECT_EQ(b1[11].solenoid, 0);
    EXPECT_EQ(ReadTable<ButtonRecord>("0buttons_node2.db").size(), 12u);
    EXPECT_EQ(tables->buttonCount[0], 12);
    // The index slot is the solenoid minus one. Buttons 5 and 8 both use solenoid 3, and the later
    // one in the file wins.
    EXPECT_EQ(tables->buttonBySolenoid[0][2], &tables->buttons[0][7]); // the later of two
    EXPECT_EQ(tables->buttonBySolenoid[1].size(), 12u);                // solenoid 40 is past it

    EXPECT_EQ(ReadTable<PumpRecord>("0pumps_node3.db").size(), 20u);
    // NULL pumps fill each node out to 256: node 3's 20 pumps leave 236.
    EXPECT_EQ(tables->nullPumpCount[2], 236);
    EXPECT_EQ(ReadTable<PumpRecord>("0nullpumps_node3.db").size(), 236u);
    // Node types do not matter: the PODs get pumps files of their button count too.
    EXPECT_EQ(ReadTable<PumpRecord>("0pumps_node1.db").size(), 12u);
    // Nodes 4 to 15 have no outputs, so each gets only a full 256-record NULL pump file; nothing
    // is made for node 16.
    for (int n = 4; n <= 15; ++n) {
        std::string node = std::to_string(n);
        EXPECT_EQ(ReadTable<PumpRecord>("0nullpumps_node" + node + ".db").size(), 256u) << n;
        EXPECT_FALSE(Exists("0pumps_node" + node + ".db")) << n;
        EXPECT_FALSE(Exists("0buttons_node" + node + ".db")) << n;
    }
    EXPECT_FALSE(Exists("0nullpumps_node16.db"));
    EXPECT_EQ(tables->nullPumpCount[15], 0);
}

TEST_F(Tables, ARecordsPlaceIsItsNumber)
{
    // Record 2 of the buttons says 0 and record 3 says 9; the pumps' record 1 says 7.
    std::vector<ButtonRecord> buttons{{.number = 1, .solenoid = 1},
                                      {.number = 0, .solenoid = 3, .pump = 6},
                                      {.number = 9, .pump = 8},
                                      {.number = 4}};
    WriteTable("0buttons_node1.db", buttons);
    WriteTable("0pumps_node2.db", std::vector<PumpRecord>{{.number = 7, .brand = 5}, {.number = 2}});
    // The arguments are system, node index and record count, so these calls load node 1's buttons
    // and node 2's pumps.
    ASSERT_EQ(tables->LoadButtons(0, 0, 4), 0);
    ASSERT_EQ(tables->LoadPumps(0, 1, 2), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tables->buttons[0][size_t(i)].number, i + 1) << i;
    EXPECT_EQ(tables->buttons[0][1].pump, 6) << "the rest of the record is kept";
    // After renumbering, record 2 is indexed at solenoid 3's slot, and pump 1 of node 2 at brand
    // 5's slot 4.
    EXPECT_EQ(tables->buttonBySolenoid[0][2], &tables->buttons[0][1]);
    EXPECT_EQ(tables->pumps[1][0].number, 1);
    EXPECT_EQ(tables->pumpByBrand[1][4], &tables->pumps[1][0]);

    // The file holds the right numbers at once, so an update by number finds its record.
    auto stored = ReadTable<ButtonRecord>("0buttons_node1.db");
    ASSERT_EQ(stored.size(), 4u);
    // The load writes the new numbers back, so record 2 reads 2 on disk with its other fields
    // unchanged.
    EXPECT_EQ(stored[1].number, 2);
    EXPECT_EQ(stored[1].solenoid, 3);
    EXPECT_EQ(stored[2].number, 3);
    EXPECT_EQ(stored[2].pump, 8);
    EXPECT_EQ(ReadTable<PumpRecord>("0pumps_node2.db")[0].number, 1);
    ButtonRecord second = tables->buttons[0][1];
    second.pump = 2;
    // The update finds its record by number, which matches the file only because the load rewrote
    // it.
    ASSERT_EQ(tables->UpdateButton(0, 0, second), 0);
    EXPECT_EQ(ReadTable<ButtonRecord>("0buttons_node1.db")[1].pump, 2);
}

TEST_F(Tables, FirstLoadOfAnEmptySystemCreatesOnlyNullPumpFiles)
{
    int stamps = 0;
    tables->onRecordWritten = [&] { ++stamps; };
    // System 3 has no outputs, so only NULL pump files are made. Creating them, like creating
    // pricelevels.db, neither calls the write hook nor stamps a setup change.
    EXPECT_EQ(tables->LoadSystemNodeArrays(3), 0);
    EXPECT_EQ(tables->LoadPriceLevels(), 0);
    fs::remove(dir / "pricelevels.db");
    EXPECT_EQ(stamps, 0) << "creating missing tables is no change of the setup";
    EXPECT_EQ(model->lastSetupChange, 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().rfind("3nullpumps_node", 0), 0u) << entry.path();
        EXPECT_EQ(fs::file_size(entry.path()), 256u * PumpRecord::kSize);
    }
    EXPECT_EQ(files, 15);
}

TEST_F(Tables, AFileThatCannotBeOpenedIsNotRebuilt)
{
    model->systems[0].nodes[0].outputCount = 12;
    std::vector<ButtonRecord> ten(10);
    for (int i = 0; i < 10; ++i)
        ten[i] = {.number = i + 1, .pump = 7};
    WriteTable("0buttons_node1.db", ten);
    // A file created by another opening cannot be opened until that one closes it.
    CustomerTables other(*model);
    other.RegisterTables();
    other.SetDataDir(dir.string());
    // The second table set opens node 1's pump file for writing, which creates it empty, and keeps
    // it open.
    TableFile held = other.OpenTableFile((dir / "0pumps_node1.db").string(), 'w', kTablePumps);
    ASSERT_TRUE(held);
    // While the file is held, the pump load fails with -1, loads no pumps and leaves the file as
    // it is.
    EXPECT_EQ(tables->LoadPumps(0, 0, 12), -1);
    EXPECT_EQ(tables->pumpCount[0], 0);
    EXPECT_EQ(fs::file_size(dir / "0pumps_node1.db"), 0u); // still as the holder left it
    // A save while the table is held reports it and leaves the file as it was.
    std::vector<PumpRecord> twelve(12);
    EXPECT_EQ(tables->SavePumps(0, 0, twelve.data(), 12), -1);
    EXPECT_EQ(fs::file_size(dir / "0pumps_node1.db"), 0u);
    // The NULL pumps are not sized from a pump table that could not be read.
    EXPECT_EQ(tables->LoadSystemNodeArrays(0), -1);
    EXPECT_FALSE(Exists("0nullpumps_node1.db"));
    EXPECT_TRUE(Exists("0nullpumps_node2.db"));
    other.CloseTableFile(held);

    // The buttons file loads and is lengthened, keeping its records.
    EXPECT_EQ(tables->LoadButtons(0, 0, 12), 0);
    auto b = ReadTable<ButtonRecord>("0buttons_node1.db");
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(b[9].pump, 7);
}

TEST_F(Tables, UpdateDeleteAndWholeTableSaves)
{
    std::vector<SizeRecord> three{{.id = 1, .size = 700}, {.id = 2, .size = 750}, {.id = 3, .size = 1000}};
    // Updating with no sizes.db creates the file empty and returns 0, even though no record has id
    // 9.
    EXPECT_EQ(tables->UpdateSize({.id = 9}), 0);
    EXPECT_TRUE(Exists("sizes.db"));
    EXPECT_EQ(fs::file_size(dir / "sizes.db"), 0u);

    WriteTable("sizes.db", three);
    EXPECT_EQ(tables->UpdateSize({.id = 9, .size = 1}), 0);
    EXPECT_EQ(fs::file_size(dir / "sizes.db"), 3 * SizeRecord::kSize);
    EXPECT_EQ(tables->UpdateSize({.id = 2, .size = 1750}), 0);
    auto sizes = ReadTable<SizeRecord>("sizes.db");
    EXPECT_EQ(sizes[1].size, 1750.f);
    EXPECT_EQ(sizes[2].size, 1000.f);

    EXPECT_EQ(tables->LoadSizes(), 0);
    // Deleting id 2 rewrites the file with the remaining records in their order.
    EXPECT_EQ(tables->DeleteSize(2), 0);
    sizes = ReadTable<SizeRecord>("sizes.db");
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].id, 1);
    EXPECT_EQ(sizes[1].id, 3);

    // The customer-wide savers keep what lies beyond the records they write.
    WriteTable("brands.db", std::vector{Brand(1, "a"), Brand(2, "b"), Brand(3, "c"), Brand(4, "d"), Brand(5, "e")});
    std::vector<BrandRecord> two{Brand(1, "x"), Brand(2, "y")};
    // The two new names replace records 1 and 2 in place, so the file still holds five records.
    EXPECT_EQ(tables->SaveBrandList(two.data(), 2), 0);
    auto brands = ReadTable<BrandRecord>("brands.db");
    ASSERT_EQ(brands.size(), 5u);
    EXPECT_EQ(RecordText(brands[1].name), "y");
    EXPECT_EQ(RecordText(brands[2].name), "c");
    EXPECT_EQ(tables->SaveBrandList(nullptr, 3), 0);
}

TEST_F(Tables, ModelQueries)
{
    SystemRecord& sys = model->systems[0];
    for (auto& slot : sys.nodeSlots)
        slot.type = kNodeEmpty;
    // With every slot empty there is no POP and no POD to find.
    EXPECT_EQ(tables->FindFirstPopNode(), -1);
    EXPECT_EQ(tables->FindPodOfPop(-1), -1);
    sys.nodeSlots[4].type = kNodePop;
    sys.nodeSlots[2].type = kNodePod;
    // connectedPop is a 1-based node number: 1 names slot 0, and 5 names slot 4, the POP.
    sys.nodes[2].connectedPop = 1;
    sys.nodeSlots[6].type = kNodePod;
    sys.nodes[6].connectedPop = 5;
    EXPECT_EQ(tables->FindFirstPopNode(), 4);
    // With -1 any POD qualifies, and the first, slot 2, is found. With 4, only a POD whose
    // connectedPop is 5 matches, which is slot 6.
    EXPECT_EQ(tables->FindPodOfPop(-1), 2);
    EXPECT_EQ(tables->FindPodOfPop(4), 6);
    EXPECT_EQ(tables->FindPodOfPop(2), -1);
    EXPECT_TRUE(tables->IsPodConnectedTo(6, 4));
    EXPECT_FALSE(tables->IsPodConnectedTo(6, 3));
    // A slot past the 16 slots, or a slot that is not a POD, never counts as connected.
    EXPECT_FALSE(tables->IsPodConnectedTo(16, 4));
    EXPECT_FALSE(tables->IsPodConnectedTo(4, 4));

    // The pair needs the POP on the line: the live copy holds none yet.
    int pop = -7, pod = -7;
    // The pair is looked up in the live copy, where slot 4 is not yet a POP, so the lookup fails
    // with -1 and pop keeps its value.
    EXPECT_EQ(tables->FindPopPodPair(pop, pod), -1);
    EXPECT_EQ(pop, -7);
    model->liveSystems[0].nodeSlots[4].type = kNodePop;
    EXPECT_EQ(tables->FindPopPodPair(pop, pod), 0);
    EXPECT_EQ(pod, 6);
    EXPECT_EQ(pop, 4);
}

TEST_F(Tables, PumpLabels)
{
    model->systems[0].nodes[4].outputCount = 20;
    std::vector<PumpRecord> pumps(20);
    for (int i = 0; i < 20; ++i)
        pumps[i] = {.number = i + 1, .brand = i == 1 ? 2 : (i == 2 ? 9 : 0)};
    WriteTable("0pumps_node5.db", pumps);
    WriteTable("brands.db", std::vector{Brand(1, "Gin"), Brand(2, "Caf\xe9 Rum")});
    EXPECT_EQ(tables->LoadBrandList(), 0);
    EXPECT_EQ(tables->LoadSystemNodeArrays(0), 0);
    // A pump whose brand exists is labelled with the brand's name, with its non-ASCII byte read as
    // the accented letter.
    EXPECT_EQ(tables->GetPumpLabel(4, 2, false), QString::fromUtf8("Café Rum"));
    EXPECT_EQ(tables->GetPumpLabel(4, 3, false), "Pump #3"); // brand 9 has no record
    // Pump 21 is past node 5's 20 pumps, so its label is empty.
    EXPECT_EQ(tables->GetPumpLabel(4, 21, false), "");
    // With the NULL flag, numbering continues after the 20 real pumps: NULL pump 3 is shown as
    // pump 23, and 237 is past the 236 NULL pumps.
    EXPECT_EQ(tables->GetPumpLabel(4, 3, true), "Pump #23");
    EXPECT_EQ(tables->GetPumpLabel(4, 237, true), "");
    // Slot 15 is a node with no pumps and gets an empty label, while slot 16 and -1 lie outside
    // the slots.
    EXPECT_EQ(tables->GetPumpLabel(15, 1, false), "");
    EXPECT_EQ(tables->GetPumpLabel(16, 1, false), "Invalid POP");
    EXPECT_EQ(tables->GetPumpLabel(-1, 1, true), "Invalid POP");
}

} // namespace
