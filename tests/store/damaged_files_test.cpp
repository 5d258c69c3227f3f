// Table files that a loader finds damaged and rebuilds: the file as found is kept beside it and
// the repair is listed for the window or the reading to tell; a file that only follows the
// node's count is no damage. And reads that fail part-way, through the store's read seam.
#include "tests/store/StoreFixture.h"
#include "tests/store/TablesFixture.h"

#include <functional>

namespace {

namespace fs = std::filesystem;

// The store's clock in these tests is 46000.5: 9 December 2025, 12:00.
constexpr const char* kCopySuffix = ".damaged-2025-12-09_1200";

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

std::vector<SystemsDbRecord> Systems(std::initializer_list<int> indexes)
{
    std::vector<SystemsDbRecord> v;
    for (int i : indexes)
        v.push_back(SystemAt(i));
    return v;
}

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
    size_t Files() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
};

TEST_F(DamagedFiles, ADamagedFileIsKeptBesideItBeforeItIsRebuilt)
{
    const std::string twentySix = EncodeTable(Systems({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                       18, 19, 20, 21, 22, 23, 24, 25}));
    const std::string buttons12 = EncodeTable(Buttons(12));
    std::vector<ButtonRecord> misnumbered = Buttons(12);
    misnumbered[4].number = 9;
    std::string garbage(100, '\xff');
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        int64_t failingRead; // -1: every byte reads
        bool damaged;
        std::function<void(CustomerTables&)> load;
    } cases[] = {
        {"systems.db cut to 100 bytes", kSystemsFile, twentySix.substr(0, 100), -1, true,
         [](CustomerTables& t) { t.LoadSystems(); }},
        {"systems of A, B and F: F is not in its place", kSystemsFile, EncodeTable(Systems({0, 1, 5})), -1, true,
         [](CustomerTables& t) { t.LoadSystems(); }},
        {"systems.db that cannot be read past system B", kSystemsFile, twentySix, 600, true,
         [](CustomerTables& t) { t.LoadSystems(); }},
        {"systems A to J, each in its place", kSystemsFile, twentySix.substr(0, 10 * SystemsDbRecord::kSize), -1,
         false, [](CustomerTables& t) { t.LoadSystems(); }},
        {"a price level file of garbage", kPriceLevelsFile, garbage, -1, true,
         [](CustomerTables& t) { t.LoadPriceLevels(); }},
        {"buttons with a record cut short", "0buttons_node1.db", buttons12.substr(0, 10 * ButtonRecord::kSize + 30),
         -1, true, [](CustomerTables& t) { t.LoadButtons(0, 0, 12); }},
        {"button 5 numbered 9", "0buttons_node1.db", EncodeTable(misnumbered), -1, true,
         [](CustomerTables& t) { t.LoadButtons(0, 0, 12); }},
        {"buttons grown to the node's count", "0buttons_node1.db", buttons12.substr(0, 10 * ButtonRecord::kSize), -1,
         false, [](CustomerTables& t) { t.LoadButtons(0, 0, 12); }},
        {"buttons cut to the node's count", "0buttons_node1.db", buttons12, -1, false,
         [](CustomerTables& t) { t.LoadButtons(0, 0, 8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        tables = std::make_unique<CustomerTables>(*model);
        tables->RegisterTables();
        tables->SetDataDir(dir.string());
        tables->currentTime = [] { return 46000.5; };
        int told = 0;
        tables->onFileRepaired = [&told] { ++told; };
        std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
        const std::string path = (dir / c.file).string();
        tables->FailReadsFrom(path, c.failingRead);

        c.load(*tables);
        EXPECT_NE(Bytes(dir / c.file), c.bytes) << "rebuilt";
        const std::vector<TableStore::RepairedFile> repaired = tables->TakeRepairedFiles();
        if (c.damaged) {
            EXPECT_EQ(Bytes(dir / (c.file + kCopySuffix)), c.bytes) << "the file as it was found";
            ASSERT_EQ(repaired.size(), 1u);
            EXPECT_EQ(repaired[0].path, path);
            EXPECT_EQ(repaired[0].keptCopy, path + kCopySuffix);
            EXPECT_EQ(told, 1);
            EXPECT_EQ(Files(), 2u);
        } else {
            EXPECT_TRUE(repaired.empty());
            EXPECT_EQ(told, 0);
            EXPECT_EQ(Files(), 1u);
        }
        EXPECT_TRUE(tables->TakeRepairedFiles().empty()) << "each repair is told once";
    }
}

TEST_F(DamagedFiles, AnEarlierCopyIsKeptAndWithoutACopyNothingIsRebuilt)
{
    const std::string cut = EncodeTable(Systems({0, 1})).substr(0, 700);
    const std::string path = (dir / kSystemsFile).string();
    std::ofstream(dir / (std::string(kSystemsFile) + kCopySuffix)) << "a copy made earlier this minute";
    std::ofstream(path, std::ios::binary) << cut;
    ASSERT_EQ(tables->LoadSystems(), 0);
    EXPECT_EQ(Bytes(path + kCopySuffix), "a copy made earlier this minute");
    EXPECT_EQ(Bytes(path + kCopySuffix + "-2"), cut);
    const std::vector<TableStore::RepairedFile> repaired = tables->TakeRepairedFiles();
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].keptCopy, path + kCopySuffix + "-2");

    // A disk too full for the copy: the file stays as it was found, and nothing of this run is
    // saved over it.
    fs::remove(path + kCopySuffix);
    fs::remove(path + kCopySuffix + "-2");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
    std::vector<std::string> unreadable;
    tables->onUnreadableFile = [&](const std::string& p) { unreadable.push_back(p); };
    {
        FileSizeCap full(cut.size() - 1);
        ASSERT_TRUE(full.Capped());
        EXPECT_EQ(tables->LoadSystems(), 0);
    }
    EXPECT_EQ(Bytes(path), cut);
    EXPECT_EQ(Files(), 1u);
    EXPECT_TRUE(tables->TakeRepairedFiles().empty());
    EXPECT_EQ(unreadable, std::vector<std::string>{path});
    EXPECT_EQ(tables->SaveSystems(), -1);
    EXPECT_EQ(Bytes(path), cut);
}

TEST_F(DamagedFiles, AReadThatFailsPartWayLeavesTheFileAndEmptiesTheRecordThatFailed)
{
    // Ten buttons on disk for a POD of twelve; the read fails inside button 4's name.
    const std::string ten = EncodeTable(Buttons(10));
    const std::string path = (dir / "0buttons_node1.db").string();
    std::ofstream(path, std::ios::binary) << ten;
    tables->FailReadsFrom(path, 3 * int64_t(ButtonRecord::kSize) + 10);
    ASSERT_EQ(tables->LoadButtons(0, 0, 12), 0);

    EXPECT_EQ(Bytes(path), ten) << "not rebuilt from what was read";
    EXPECT_EQ(Files(), 1u);
    ASSERT_EQ(tables->buttonCount[0], 12);
    EXPECT_EQ(RecordText(tables->buttons[0][2].name), "Button3");
    for (int b = 3; b < 12; ++b) {
        uint8_t loaded[ButtonRecord::kSize], empty[ButtonRecord::kSize];
        EncodeRecord(tables->buttons[0][size_t(b)], loaded);
        EncodeRecord(ButtonRecord{.number = b + 1}, empty);
        EXPECT_EQ(std::string(loaded, loaded + sizeof loaded), std::string(empty, empty + sizeof empty))
            << "button " << b + 1 << " is numbered and empty";
    }

    tables->FailReadsFrom(path, -1);
    ASSERT_EQ(tables->LoadButtons(0, 0, 12), 0);
    EXPECT_EQ(RecordText(tables->buttons[0][3].name), "Button4") << "read again once the disk reads";
}

} // namespace
