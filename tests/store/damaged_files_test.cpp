// Table files that a loader finds damaged and rebuilds: the file as found is kept beside it and
// the repair is listed for the window or the reading to tell; a file that only follows the
// node's count is no damage. And reads that fail part-way, through the store's read seam.
#include "tests/store/StoreFixture.h"
#include "tests/store/TablesFixture.h"
#include "store/TableLock.h"

#include <functional>
#include <numeric>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The store's clock in these tests is 46000.5: 9 December 2025, 12:00.
constexpr const char* kCopySuffix = ".damaged-2025-12-09_1200";

// Reads the whole file in binary mode into one string; a file that cannot be opened reads as
// empty, so a comparison against expected bytes also catches a missing file.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds the systems record for slot `index`, named "Bar <index>", with only the controller slot
// holding a node type. The index is what places the record, so passing an index other than the
// record's position in the table makes it a record out of its place.
SystemsDbRecord SystemAt(int index)
{
    SystemsDbRecord r;
    r.systemIndex = index;
    SetRecordText(r.name, "Bar " + std::to_string(index));
    r.comPort = 3;
    r.baudRate = 9600;
    for (int j = 0; j < kNodesPerSystem; ++j)
        r.nodeTypes[j] = j == kControllerIndex ? kNodeController : kNodeEmpty;
    return r;
}

// Builds one record per index, in the order given: Systems({0, 1, 5}) puts system 5's record in
// the third position, where the loader expects system 2.
std::vector<SystemsDbRecord> Systems(std::initializer_list<int> indexes)
{
    std::vector<SystemsDbRecord> v;
    for (int i : indexes)
        v.push_back(SystemAt(i));
    return v;
}

// Records of a customer-wide table (or of recipes) with ids 1..count and names.
template <class R>
std::string Named(int count)
{
    // Ids start at 1, so Named<R>(3) encodes three records with ids 1, 2, 3 named Name1, Name2,
    // Name3.
    std::vector<R> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[size_t(i)].id = i + 1;
        SetRecordText(v[size_t(i)].name, "Name" + std::to_string(i + 1));
    }
    return EncodeTable(v);
}

// Price i has id i and price style i, at level 1, each with the three prices 1.5, 2 and 3.
std::string Prices(int count)
{
    std::vector<PriceRecord> v;
    for (int i = 1; i <= count; ++i)
        v.push_back({.id = i, .priceStyle = i, .priceLevel = 1, .prices = {1.5f, 2, 3}});
    return EncodeTable(v);
}

// Pump i is numbered i, with brand i and bottle size 750, so each number matches its position; the
// cases below break one of these to make the file damaged.
std::vector<PumpRecord> Pumps(int count)
{
    std::vector<PumpRecord> v;
    for (int i = 1; i <= count; ++i)
        v.push_back({.number = i, .brand = i, .bottleSize = 750});
    return v;
}

// Button i uses solenoid i and pump i and is named "Button<i>". The records are returned unencoded
// so a case can change one before encoding.
std::vector<ButtonRecord> Buttons(int count)
{
    std::vector<ButtonRecord> v;
    for (int i = 1; i <= count; ++i) {
        ButtonRecord b{.number = i, .solenoid = i, .pump = i, .pourStyle = 1};
        SetRecordText(b.name, "Button" + std::to_string(i));
        v.push_back(b);
    }
    return v;
}

class DamagedFiles : public TablesTest {
protected:
    // Counts the entries in the data directory: 1 means only the table file, and 2 means the file
    // and its kept copy.
    size_t Files() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    // An empty data directory holding only `bytes` as `file`, and a store that has met nothing.
    std::string StartAfresh(const std::string& file, const std::string& bytes)
    {
        // The directory is wiped so that no copy or file from the previous case counts toward
        // Files().
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A new CustomerTables for each case, so no repaired-file list or loaded table from an
        // earlier case carries over into this load.
        tables = std::make_unique<CustomerTables>(*model);
        tables->RegisterTables();
        tables->SetDataDir(dir.string());
        // A fixed clock makes every kept copy's name equal to the file name plus kCopySuffix,
        // which the checks build by hand.
        tables->currentTime = [] { return 46000.5; };
        // The file is written after the store is set up but before any load, so the store meets it
        // only through the case's loader.
        std::ofstream(dir / file, std::ios::binary) << bytes;
        return (dir / file).string();
    }
};

TEST_F(DamagedFiles, ADamagedFileIsKeptBesideItBeforeItIsRebuilt)
{
    // Every system slot from 0 to kMaxSystems - 1 holds the record with its own index, so
    // twentySix is a full file with nothing out of place.
    std::vector<int> inOrder(kMaxSystems);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    std::vector<SystemsDbRecord> systems;
    for (int i : inOrder)
        systems.push_back(SystemAt(i));
    const std::string twentySix = EncodeTable(systems);
    // Swapping the first two records keeps the same set but puts both out of place; that case
    // expects the rebuild to restore twentySix exactly.
    std::swap(systems[0], systems[1]);
    const std::string swapped = EncodeTable(systems);
    const std::string buttons12 = EncodeTable(Buttons(12));
    std::vector<ButtonRecord> misnumbered = Buttons(12);
    // The fifth button carries number 9 where 5 belongs.
    misnumbered[4].number = 9;
    std::vector<PumpRecord> nullPumps = Pumps(kMaxOutputs);
    // The third NULL pump carries number 7; the case expects it rebuilt as Pumps(kMaxOutputs),
    // where it is numbered 3 again.
    nullPumps[2].number = 7;
    const std::string garbage(100, '\xff');
    const std::string brands = Named<BrandRecord>(4), prices = Prices(4), sizes = Named<SizeRecord>(4);
    std::string withoutAnId = Named<PriceStyleRecord>(3);
    // Zeroes the first byte of the second record. The case built from this expects no damage to be
    // found and the file left exactly as written.
    withoutAnId[PriceStyleRecord::kSize] = 0;
    std::vector<NodeStatusRecord> nodes;
    for (int j = 0; j < kNodesPerSystem; ++j)
        nodes.push_back({.node = j + 1, .outputCount = 10, .pluOffsets = {1, 2, 3, 4}});
    const std::string status = EncodeTable(nodes);
    std::string pourTimes(kPourTimesFileSize, '\0');
    // Every fourth byte holds its block number plus one: byte 0 holds 1, and byte
    // kPourTimesBlockSize holds 2. A rebuild therefore cannot reproduce the file by chance.
    for (size_t at = 0; at < pourTimes.size(); at += 4)
        pourTimes[at] = char(at / kPourTimesBlockSize + 1);
    const auto loadSystems = [](CustomerTables& t) { return t.LoadSystems(); };
    // Node 0 of system 0 with twelve buttons; the case that cuts the file to the node's count
    // passes its own count of 8.
    const auto loadButtons = [](CustomerTables& t) { return t.LoadButtons(0, 0, 12); };
    // Each case gives the file and its bytes, where reads start failing, whether the load must
    // treat the file as damaged, the loader to run, and what the file must hold afterwards. Cases
    // that are not damaged can still be rewritten, as with buttons grown to twelve, but they keep
    // no copy and report nothing.
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        int64_t failingRead; // -1: every byte reads
        bool damaged;
        std::function<int(CustomerTables&)> load;
        std::optional<std::string> after; // the file once loaded; unset: anything but the bytes
    } cases[] = {
        {"systems.db cut to 100 bytes", kSystemsFile, twentySix.substr(0, 100), -1, true, loadSystems, {}},
        {"systems of A, B and F: F is not in its place", kSystemsFile, EncodeTable(Systems({0, 1, 5})), -1, true,
         loadSystems, {}},
        {"systems.db that cannot be read past system B", kSystemsFile, twentySix, 600, true, loadSystems, {}},
        {"systems A to J, each in its place", kSystemsFile, twentySix.substr(0, 10 * SystemsDbRecord::kSize), -1,
         false, loadSystems, {}},
        {"all 26 systems, A and B in each other's places", kSystemsFile, swapped, -1, true, loadSystems, twentySix},
        {"all 26 systems, each in its place", kSystemsFile, twentySix, -1, false, loadSystems, twentySix},
        {"a price level file of garbage", kPriceLevelsFile, garbage, -1, true,
         [](CustomerTables& t) { return t.LoadPriceLevels(); }, {}},
        {"brands with the last record cut short", kBrandsFile, brands.substr(0, brands.size() - 5), -1, true,
         [](CustomerTables& t) { return t.LoadBrandList(); }, brands.substr(0, 3 * BrandRecord::kSize)},
        {"button groups that hold no id", kButtonGroupsFile, std::string(2 * ButtonGroupRecord::kSize, '\xff'), -1,
         true, [](CustomerTables& t) { return t.LoadButtonGroups(); }, ""},
        {"price styles, one of them without an id", kPriceStylesFile, withoutAnId, -1, false,
         [](CustomerTables& t) { return t.LoadPriceStyles(); }, withoutAnId},
        {"a pour style file of garbage", kPourStylesFile, garbage, -1, true,
         [](CustomerTables& t) { return t.LoadPourStyles(); }, ""},
        {"prices cut inside the third", kPricesFile, prices.substr(0, 2 * PriceRecord::kSize + 7), -1, true,
         [](CustomerTables& t) { return t.LoadPrices(); }, prices.substr(0, 2 * PriceRecord::kSize)},
        {"sizes that cannot be read past the second", kSizesFile, sizes, 2 * int64_t(SizeRecord::kSize) + 5, true,
         [](CustomerTables& t) { return t.LoadSizes(); }, sizes.substr(0, 2 * SizeRecord::kSize)},
        {"recipes with a cut tail", "0recipes_node1.db", Named<RecipeRecord>(2) + "tail", -1, true,
         [](CustomerTables& t) { return t.LoadRecipes(0, 0); }, Named<RecipeRecord>(2)},
        {"pumps with a record cut short", "0pumps_node1.db", EncodeTable(Pumps(6)).substr(0, 110), -1, true,
         [](CustomerTables& t) { return t.LoadPumps(0, 0, 6); }, {}},
        {"NULL pump 3 numbered 7", "0nullpumps_node1.db", EncodeTable(nullPumps), -1, true,
         [](CustomerTables& t) { return t.LoadNullPumps(0, 0); }, EncodeTable(Pumps(kMaxOutputs))},
        {"buttons with a record cut short", "0buttons_node1.db", buttons12.substr(0, 10 * ButtonRecord::kSize + 30),
         -1, true, loadButtons, {}},
        {"button 5 numbered 9", "0buttons_node1.db", EncodeTable(misnumbered), -1, true, loadButtons, {}},
        {"buttons grown to the node's count", "0buttons_node1.db", buttons12.substr(0, 10 * ButtonRecord::kSize), -1,
         false, loadButtons, {}},
        {"buttons cut to the node's count", "0buttons_node1.db", buttons12, -1, false,
         [](CustomerTables& t) { return t.LoadButtons(0, 0, 8); }, {}},
        {"a node status file cut by one byte", "0status.db", status.substr(0, status.size() - 1), -1, true,
         [](CustomerTables& t) { return t.LoadNodeStatus(0); }, {}},
        {"a node status file that cannot be read past node 3", "0status.db", status, 3 * 38 + 5, true,
         [](CustomerTables& t) { return t.LoadNodeStatus(0); }, {}},
        {"pour_times.db cut by one byte", kPourTimesFile, pourTimes.substr(0, pourTimes.size() - 1), -1, true,
         [](CustomerTables& t) { return t.LoadPourTimes(); }, {}},
    };
    // Each case starts from an empty directory and a new store, so the counts of files and reports
    // below cover this case only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = StartAfresh(c.file, c.bytes);
        int told = 0;
        // Counts every announcement of a repair; a damaged file must be announced exactly once,
        // and an undamaged one never.
        tables->onFileRepaired = [&told] { ++told; };
        // The read seam is set for this path before the load; cases with -1 let every byte be
        // read.
        tables->FailReadsFrom(path, c.failingRead);

        // Every case loads with 0: damage is repaired from what could be read, not reported as a
        // load failure.
        EXPECT_EQ(c.load(*tables), 0) << "the table holds what the file does, or its copy";
        // With `after` set, the file must match it byte for byte. Without it, the file must only
        // differ from what was written, which holds for a rebuild and for a file rewritten to the
        // node's count.
        if (c.after)
            EXPECT_EQ(Bytes(dir / c.file), *c.after);
        else
            EXPECT_NE(Bytes(dir / c.file), c.bytes) << "rebuilt";
        // TakeRepairedFiles hands over the list and empties it, which the final check of the loop
        // relies on.
        const std::vector<TableStore::RepairedFile> repaired = tables->TakeRepairedFiles();
        if (c.damaged) {
            // The copy holds the bytes exactly as found, including the part past a failing read
            // that the load itself never saw.
            EXPECT_EQ(Bytes(dir / (c.file + kCopySuffix)), c.bytes) << "the file as it was found";
            ASSERT_EQ(repaired.size(), 1u);
            EXPECT_EQ(repaired[0].path, path);
            EXPECT_EQ(repaired[0].keptCopy, path + kCopySuffix);
            EXPECT_EQ(told, 1);
            // Exactly the rebuilt file and one copy; a repair leaves nothing else in the
            // directory.
            EXPECT_EQ(Files(), 2u);
        } else {
            EXPECT_TRUE(repaired.empty());
            EXPECT_EQ(told, 0);
            // A file that only followed the node's count is rewritten in place with no copy beside
            // it.
            EXPECT_EQ(Files(), 1u);
        }
        EXPECT_TRUE(tables->TakeRepairedFiles().empty()) << "each repair is told once";
    }
}

TEST_F(DamagedFiles, AnEarlierCopyIsKeptAndWithoutACopyNothingIsRebuilt)
{
    // Two systems, encoded and then cut to their first 700 bytes.
    const std::string cut = EncodeTable(Systems({0, 1})).substr(0, 700);
    const std::string path = (dir / kSystemsFile).string();
    // A copy with this minute's name already exists, so the store must not write over it; it keeps
    // the new copy under the same name with "-2" added.
    std::ofstream(dir / (std::string(kSystemsFile) + kCopySuffix)) << "a copy made earlier this minute";
    std::ofstream(path, std::ios::binary) << cut;
    ASSERT_EQ(tables->LoadSystems(), 0);
    EXPECT_EQ(Bytes(path + kCopySuffix), "a copy made earlier this minute");
    // The new copy holds the cut file as found, under the suffixed name, and the report points to
    // that name rather than the earlier copy.
    EXPECT_EQ(Bytes(path + kCopySuffix + "-2"), cut);
    const std::vector<TableStore::RepairedFile> repaired = tables->TakeRepairedFiles();
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].keptCopy, path + kCopySuffix + "-2");

    // A disk too full for the copy: the file stays as it was found, is told as not repaired,
    // and nothing of this run is saved over it.
    fs::remove(path + kCopySuffix);
    // Both copies are removed and the cut file restored, so the second load meets the same damage
    // with nothing beside it.
    fs::remove(path + kCopySuffix + "-2");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
    {
        // Within this block the cap sits one byte below the cut file's size, so a full copy of it
        // cannot be written. The ASSERT stops the test if the cap could not be set.
        FileSizeCap full(cut.size() - 1);
        ASSERT_TRUE(full.Capped());
        // A damaged file whose copy cannot be kept loads with -2, and the file is left as it was
        // found.
        EXPECT_EQ(tables->LoadSystems(), -2);
    }
    EXPECT_EQ(Bytes(path), cut);
    EXPECT_EQ(Files(), 1u);
    const std::vector<TableStore::RepairedFile> notRepaired = tables->TakeRepairedFiles();
    ASSERT_EQ(notRepaired.size(), 1u);
    EXPECT_EQ(notRepaired[0].path, path);
    // The report still lists the path, but Repaired() is false because no copy and no rebuild were
    // made.
    EXPECT_FALSE(notRepaired[0].Repaired());
    // Once a file has been left as found, a later whole-table save is refused with -1, even after
    // the cap is lifted, and the cut bytes stay.
    EXPECT_EQ(tables->SaveSystems(), -1);
    EXPECT_EQ(Bytes(path), cut);
}

TEST_F(DamagedFiles, AReadThatFailsPartWayKeepsTheFileAndEmptiesTheRecordThatFailed)
{
    // Ten buttons on disk for a POD of twelve; the read fails inside button 4's name.
    const std::string ten = EncodeTable(Buttons(10));
    const std::string path = (dir / "0buttons_node1.db").string();
    std::ofstream(path, std::ios::binary) << ten;
    // The failing offset lies ten bytes into the fourth record, so buttons 1 to 3 are read whole
    // and nothing is kept from the fourth on.
    tables->FailReadsFrom(path, 3 * int64_t(ButtonRecord::kSize) + 10);
    // The load still returns 0 and fills the table out to the node's twelve buttons.
    ASSERT_EQ(tables->LoadButtons(0, 0, 12), 0);

    EXPECT_EQ(Bytes(path + kCopySuffix), ten) << "the file as it was found, before it is rebuilt";
    EXPECT_EQ(Files(), 2u);
    // The count follows the node's twelve, not the ten records in the file or the three that were
    // read.
    ASSERT_EQ(tables->buttonCount[0], 12);
    EXPECT_EQ(RecordText(tables->buttons[0][2].name), "Button3");
    // Buttons 4 to 12 are encoded next to a record holding only their number, so the comparison
    // covers every field, not just the name.
    for (int b = 3; b < 12; ++b) {
        uint8_t loaded[ButtonRecord::kSize], empty[ButtonRecord::kSize];
        EncodeRecord(tables->buttons[0][size_t(b)], loaded);
        EncodeRecord(ButtonRecord{.number = b + 1}, empty);
        EXPECT_EQ(std::string(loaded, loaded + sizeof loaded), std::string(empty, empty + sizeof empty))
            << "button " << b + 1 << " is numbered and empty";
    }

    // The file holds what was read, and what it held past the failure is in the copy, which
    // is told; later saves go over the rebuilt file only.
    std::vector<ButtonRecord> rebuilt = Buttons(3);
    // The rebuilt file holds the three buttons that were read, then buttons 4 to 12 carrying only
    // their numbers.
    for (int b = 4; b <= 12; ++b)
        rebuilt.push_back({.number = b});
    EXPECT_EQ(Bytes(path), EncodeTable(rebuilt));
    const std::vector<TableStore::RepairedFile> damaged = tables->TakeRepairedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].path, path);
    EXPECT_EQ(damaged[0].keptCopy, path + kCopySuffix);
    // Reads are made whole again before the save and reload, so the reload reads the rebuilt file
    // instead of failing again.
    tables->FailReadsFrom(path, -1);
    // UpdateButton writes to the rebuilt file; the next check confirms the copy still holds the
    // original ten buttons.
    EXPECT_EQ(tables->UpdateButton(0, 0, tables->buttons[0][0]), 0);
    EXPECT_EQ(Bytes(path + kCopySuffix), ten);
    // The rebuilt file loads cleanly, so Button3 comes back and no new repair is reported.
    ASSERT_EQ(tables->LoadButtons(0, 0, 12), 0);
    EXPECT_EQ(RecordText(tables->buttons[0][2].name), "Button3");
    EXPECT_TRUE(tables->TakeRepairedFiles().empty()) << "told once";
}

TEST_F(DamagedFiles, APourTimesReadThatFailsPartWayIsKeptBeforeItIsRebuilt)
{
    std::string bytes(kPourTimesFileSize, '\0');
    for (size_t at = 0; at < bytes.size(); at += 4)
        bytes[at] = char(at / kPourTimesBlockSize + 1); // every button of block b calibrated at b + 1
    const std::string path = (dir / kPourTimesFile).string();
    std::ofstream(path, std::ios::binary) << bytes;
    // Reads fail ten bytes into block index 5, so the five blocks before it load whole.
    tables->FailReadsFrom(path, 5 * int64_t(kPourTimesBlockSize) + 10);

    EXPECT_EQ(tables->LoadPourTimes(), 0);
    EXPECT_EQ(model->basePourTimes[0][4][255], 5) << "the blocks before the failure are read";
    // The failing block and every block after it load as -1, up to the last system's last node.
    EXPECT_EQ(model->basePourTimes[0][5][0], -1);
    EXPECT_EQ(model->basePourTimes[25][15][0], -1);
    const std::vector<TableStore::RepairedFile> damaged = tables->TakeRepairedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].path, path);
    EXPECT_EQ(damaged[0].keptCopy, path + kCopySuffix);
    EXPECT_EQ(Bytes(path + kCopySuffix), bytes) << "the calibrations past the failure";

    // The calibrations of this run are saved over the rebuilt file; the copy keeps the others.
    tables->FailReadsFrom(path, -1);
    // A calibration of this run, made in a block past the failure.
    model->basePourTimes[0][6][0] = 77;
    // The save writes this run's values over the rebuilt file; the copy keeps the calibrations
    // past the failure, and no third file appears.
    EXPECT_EQ(tables->SavePourTimes(), 0);
    EXPECT_EQ(Bytes(path + kCopySuffix), bytes);
    EXPECT_EQ(Files(), 2u);

    // With no room for the copy, the file is left as found and nothing is saved over it.
    fs::remove(path + kCopySuffix);
    // The original bytes are put back, so this load meets the same damaged file, now with no copy
    // beside it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // A new store, with the same clock and the same failing offset, so no repair from the first
    // load carries over into this one.
    tables = std::make_unique<CustomerTables>(*model);
    tables->RegisterTables();
    tables->SetDataDir(dir.string());
    tables->currentTime = [] { return 46000.5; };
    tables->FailReadsFrom(path, 5 * int64_t(kPourTimesBlockSize) + 10);
    {
        FileSizeCap full(bytes.size() - 1);
        ASSERT_TRUE(full.Capped());
        // With no room for the copy, the load returns -2 and the file is left as found.
        EXPECT_EQ(tables->LoadPourTimes(), -2);
    }
    const std::vector<TableStore::RepairedFile> left = tables->TakeRepairedFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0].Repaired());
    tables->FailReadsFrom(path, -1);
    // The refusal holds even though reads are whole again and the cap has been lifted.
    EXPECT_EQ(tables->SavePourTimes(), -1) << "the uncalibrated blocks would go over the file's";
    EXPECT_EQ(Bytes(path), bytes);
    // Nothing was kept or written: the directory holds only the original file.
    EXPECT_EQ(Files(), 1u);
}

// A damaged file whose rebuild cannot be written (another program reads it, so it cannot be
// held for the save) is left as it was found, said to be so, and no later save goes over it.
TEST_F(DamagedFiles, ARepairThatCannotBeWrittenLeavesTheFileAndRefusesItsSaves)
{
    // The fifth position holds a record with index 40 instead of 4, so a full systems file has one
    // record out of its place.
    std::vector<SystemsDbRecord> systems;
    for (int i = 0; i < kMaxSystems; ++i)
        systems.push_back(SystemAt(i == 4 ? 40 : i));
    // Three prices, cut to their first 60 bytes in the cases below.
    const std::string prices = Prices(3);
    std::vector<ButtonRecord> misnumbered = Buttons(4);
    // The second of four buttons carries number 9 where 2 belongs.
    misnumbered[1].number = 9;
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        std::function<int(CustomerTables&)> load;
        std::function<int(CustomerTables&)> laterSave;
    } cases[] = {
        {"a cut prices.db, then a price deleted", kPricesFile, prices.substr(0, 60),
         [](CustomerTables& t) { return t.LoadPrices(); }, [](CustomerTables& t) { return t.DeletePrice(1); }},
        {"a cut prices.db, then a price added", kPricesFile, prices.substr(0, 60),
         [](CustomerTables& t) { return t.LoadPrices(); },
         [](CustomerTables& t) {
             // A positive result from AddPrice counts as success and maps to 0; anything else maps
             // to -1, so a refused add shows as nonzero.
             PriceRecord p{.priceStyle = 1, .priceLevel = 1};
             return t.AddPrice(&p) > 0 ? 0 : -1;
         }},
        {"a full systems.db with E's record out of its place, then saved", kSystemsFile, EncodeTable(systems),
         [](CustomerTables& t) { return t.LoadSystems(); }, [](CustomerTables& t) { return t.SaveSystems(); }},
        {"a full systems.db with E's record out of its place, then A's record written", kSystemsFile,
         EncodeTable(systems), [](CustomerTables& t) { return t.LoadSystems(); },
         [](CustomerTables& t) { return t.WriteSystemsRecordInPlace(SystemAt(0)); }},
        {"button 2 numbered 9, then a button updated", "0buttons_node1.db", EncodeTable(misnumbered),
         [](CustomerTables& t) { return t.LoadButtons(0, 0, 4); },
         [](CustomerTables& t) { return t.UpdateButton(0, 0, t.buttons[0][0]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new store and an empty directory, so its refusal cannot come
        // from an earlier case.
        const std::string path = StartAfresh(c.file, c.bytes);

        // A read descriptor is held open across the load. The cases expect the rebuild then to
        // fail, so the load returns -2.
        const int reader = OpenTableFd(path, TableOpen::Read);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(c.load(*tables), -2) << "the table holds less than the file";
        ::close(reader);
        // The file keeps its bytes, and no copy is left beside a file that was not rebuilt.
        EXPECT_EQ(Bytes(path), c.bytes);
        EXPECT_EQ(Files(), 1u) << "no copy of a file left as it was found";
        const std::vector<TableStore::RepairedFile> damaged = tables->TakeRepairedFiles();
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(damaged[0].path, path);
        EXPECT_FALSE(damaged[0].Repaired());
        // The message names the full path and says the file is left as found, and that nothing
        // will be saved over it.
        EXPECT_EQ(RepairedFileText(damaged[0]),
                  "The file " + QString::fromStdString(path) +
                      " is damaged. It could not be repaired and is left as it was found; nothing will be saved "
                      "over it until Corvane is started again.");

        // The later edit's save is refused with a nonzero result, and the file keeps its damaged
        // bytes.
        EXPECT_NE(c.laterSave(*tables), 0);
        EXPECT_EQ(Bytes(path), c.bytes);
        // The reader is closed by now, but the file still loads with -2 and is not rebuilt: the
        // refusal lasts as long as this store, not only while the file is held open.
        EXPECT_EQ(c.load(*tables), -2);
        EXPECT_EQ(Bytes(path), c.bytes) << "a later load does not rebuild it either";
        EXPECT_TRUE(tables->TakeRepairedFiles().empty()) << "told once";
    }
}

// A node status file cut inside node 10: the nodes past the cut load with no outputs and no PLU
// offsets. Kept before it is rebuilt, what it held stays in the copy, which no save of the node
// status goes over; with no room for the copy the file is left as found, and the next save does
// not write the loaded zeros over it.
TEST_F(DamagedFiles, ANodeStatusSaveAfterADamagedLoadDoesNotWriteOverWhatWasLost)
{
    std::vector<NodeStatusRecord> nodes;
    for (int j = 0; j < kNodesPerSystem; ++j)
        nodes.push_back({.node = j + 1, .outputCount = 12, .pluOffsets = {10, 20, 30, 1}});
    // Nine whole records and the first 20 bytes of the tenth, so node 10 arrives in part and nodes
    // 11 onward are missing.
    const std::string cut = EncodeTable(nodes).substr(0, 9 * NodeStatusRecord::kSize + 20);
    // The same cut file is loaded twice: once with room for the copy, and once without.
    for (const bool roomForTheCopy : {true, false}) {
        SCOPED_TRACE(roomForTheCopy ? "the copy is kept" : "no room for the copy");
        const std::string path = StartAfresh("0status.db", cut);
        {
            // The cap applies only in the pass without room, and it is lifted when the block ends.
            // The -2 from the later save is therefore a refusal, not a disk that is still full.
            std::optional<FileSizeCap> full;
            if (!roomForTheCopy)
                full.emplace(cut.size() - 1);
            // With room the damaged load returns 0; without room it returns -3.
            EXPECT_EQ(tables->LoadNodeStatus(0), roomForTheCopy ? 0 : -3);
        }
        // Node 9 loads whole, node 10 keeps the output count that was within the cut but not its
        // PLU offset, and node 13 loads with no outputs.
        EXPECT_EQ(model->systems[0].nodes[8].pluOffsets.ps2Offset, 20);
        EXPECT_EQ(model->systems[0].nodes[9].outputCount, 12) << "the bytes of node 10 that were there";
        EXPECT_EQ(model->systems[0].nodes[9].pluOffsets.ps2Offset, 0);
        EXPECT_EQ(model->systems[0].nodes[12].outputCount, 0);
        const std::vector<TableStore::RepairedFile> told = tables->TakeRepairedFiles();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].Repaired(), roomForTheCopy);

        // A node edit, so the save has new data to write.
        model->systems[0].nodes[0].pumpDelay = 250; // a node edit
        // With the copy kept, the save writes a full file of kNodesPerSystem records; without it
        // the save is refused with -2.
        EXPECT_EQ(tables->SaveNodeStatus(0), roomForTheCopy ? 0 : -2);
        if (roomForTheCopy) {
            EXPECT_EQ(Bytes(path + kCopySuffix), cut);
            EXPECT_EQ(Bytes(path).size(), size_t(kNodesPerSystem) * NodeStatusRecord::kSize);
        } else {
            EXPECT_EQ(Bytes(path), cut);
            EXPECT_EQ(Files(), 1u);
        }
    }
}

} // namespace
