// The node dialog's save without the dialog: what goes to systems.db, the node status file, the
// node's table files and the tables in memory.
#include "store/NodeEdits.h"
#include "tests/store/StoreFixture.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class NodeEdits : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        tables = std::make_unique<CustomerTables>(*model);
        tables->SetDataDir(dir.string());
        tables->RegisterTables();
        tables->currentTime = [] { return 46000.5; };
        // System B is current; it is behind the Black Box switch.
        ASSERT_EQ(tables->LoadSystems(), 0);
        model->currentSystem = 1;
        model->systems[1].blackBoxAddress = 2;
        std::strcpy(model->systems[1].name, "Bar");
        ASSERT_EQ(tables->SaveSystems(), 0);
    }
    void TearDown() override
    {
        UnlockFolder();
        tables.reset();
        StoreTest::TearDown();
    }

    NodeEditEntry Entry(int node, char kind, const char* name, int count, int pop = 0)
    {
        NodeEditEntry e;
        e.node = node;
        e.kind = kind;
        e.name = name;
        e.typedCount = count;
        e.connectedPop = pop;
        return e;
    }
    int Save(const NodeEditEntry& e) { return SaveNodeEdit(*tables, *model, e); }
    NodeEditEntry Deletion(int node, char kind)
    {
        NodeEditEntry e;
        e.node = node;
        e.kind = kind;
        e.deleteNode = true;
        return e;
    }
    SystemsDbRecord StoredSystem(int index)
    {
        std::vector<uint8_t> bytes = ReadFile(kSystemsFile);
        SystemsDbRecord r;
        if (bytes.size() >= size_t(index + 1) * SystemsDbRecord::kSize)
            DecodeRecord(bytes.data() + size_t(index) * SystemsDbRecord::kSize, r);
        return r;
    }
    size_t Records(const std::string& name, size_t size) { return Exists(name) ? fs::file_size(dir / name) / size : 0; }
    // The current system loaded from its files, as the next page entry does.
    void Reload()
    {
        std::memset(model->systems[1].nodes, 0, sizeof model->systems[1].nodes);
        ASSERT_EQ(tables->LoadSystems(), 0);
        EXPECT_EQ(tables->LoadSystemNodeArrays(1), 0);
    }

    // Keeps new files out of the data folder, so that a whole-file save cannot make its
    // temporary file: by its permissions, or where they do not bind (root) by the immutable
    // flag. False when neither works here.
    bool LockFolder()
    {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        lockedByMode = !CanCreate();
        if (lockedByMode)
            return true;
        fs::permissions(dir, fs::perms::owner_all);
        lockedByFlag = SetImmutable(true);
        return lockedByFlag && !CanCreate();
    }
    void UnlockFolder()
    {
        if (lockedByFlag)
            SetImmutable(false);
        if (lockedByMode)
            fs::permissions(dir, fs::perms::owner_all);
        lockedByFlag = lockedByMode = false;
    }
    bool SetImmutable(bool on) const
    {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    bool CanCreate() const
    {
        const fs::path probe = dir / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }

    std::unique_ptr<CustomerTables> tables;
    bool lockedByFlag = false, lockedByMode = false;
};

TEST_F(NodeEdits, CountsAreLimitedByKind)
{
    struct Case {
        char kind;
        int typed, count, firstNull;
    } cases[] = {{kNodePop, 200, 128, 129}, {kNodePop, 128, 128, 129}, {kNodePop, -5, 0, 1},
                 {kNodePod, 300, 256, 0},   {kNodePod, 256, 256, 0},   {kNodePod, 255, 255, 256},
                 {kNodePod, -5, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LimitedOutputCount(c.typed, c.kind), c.count) << c.kind << " " << c.typed;
        EXPECT_EQ(FirstNullPumpFor(c.count), c.firstNull) << c.count;
    }
    for (const char* text : {"abc", "", "12abc", "1.5"})
        EXPECT_EQ(NodeCountFromText(text), 0) << text;
    EXPECT_EQ(NodeCountFromText(" 24 "), 24);
    EXPECT_EQ(NodeCountFromText("-5"), -5);
}

TEST_F(NodeEdits, AnotherNodeInTheSlotIsAnotherIdentity)
{
    // Node 3 of system B added as a POD, edited, made a POP and deleted; node 4 is left alone.
    const auto identity = [this] { return model->NodeIdentity(1, 2); };
    const struct {
        const char* what;
        NodeEditEntry entry;
        bool renewed;
    } steps[] = {
        {"a POD added to an empty slot", Entry(2, kNodePod, "Well", 8, 1), true},
        {"its name and count edited", Entry(2, kNodePod, "Well Left", 12, 1), false},
        {"its POP changed", Entry(2, kNodePod, "Well Left", 12, 2), false},
        {"made a POP", Entry(2, kNodePop, "Pumps", 4), true},
        {"deleted", Deletion(2, kNodePop), true},
    };
    for (const auto& step : steps) {
        const uint32_t before = identity();
        ASSERT_EQ(Save(step.entry), 0) << step.what;
        EXPECT_EQ(identity() != before, step.renewed) << step.what;
    }
    EXPECT_EQ(model->NodeIdentity(1, 3), 0u);

    // The tables unloaded for another customer or an import: every slot holds another node.
    const uint32_t before = model->NodeIdentity(25, 15);
    tables->UnloadTables();
    EXPECT_NE(model->NodeIdentity(1, 3), 0u);
    EXPECT_NE(model->NodeIdentity(25, 15), before);
}

TEST_F(NodeEdits, AddingAPopWritesItsRecordAndCreatesItsPumpTables)
{
    Save(Entry(2, kNodePop, "Cellar pumps with a name that is too long", 200));
    const SystemRecord& b = model->systems[1];
    EXPECT_EQ(b.nodeSlots[2].type, kNodePop);
    EXPECT_EQ(b.nodes[2].outputCount, 128);
    EXPECT_EQ(b.nodes[2].firstNullPump, 129);
    // The record is the one the whole-file save writes, with the system's Black Box address.
    SystemsDbRecord r = StoredSystem(1);
    EXPECT_EQ(r.systemIndex, 1);
    EXPECT_STREQ(r.name, "Bar");
    EXPECT_EQ(r.blackBoxAddress, 2);
    EXPECT_EQ(r.nodeTypes[2], kNodePop);
    EXPECT_EQ(std::string(r.nodeNames[2]), std::string("Cellar pumps with a name that is too long").substr(0, 30));
    EXPECT_EQ(StoredSystem(0).nodeTypes[2], kNodeEmpty);
    // The tables in memory and on disk: 128 pumps and 128 NULL pumps.
    EXPECT_EQ(tables->pumpCount[2], 128);
    EXPECT_EQ(tables->nullPumpCount[2], 128);
    EXPECT_EQ(Records("1pumps_node3.db", PumpRecord::kSize), 128u);
    EXPECT_EQ(Records("1nullpumps_node3.db", PumpRecord::kSize), 128u);

    Reload();
    EXPECT_EQ(model->systems[1].nodes[2].outputCount, 128);
    EXPECT_EQ(model->systems[1].blackBoxAddress, 2);
    EXPECT_EQ(tables->pumpCount[2], 128);
}

TEST_F(NodeEdits, APodOf256ButtonsIsKeptThroughTheNodeStatusFile)
{
    Save(Entry(0, kNodePop, "Pumps", 10));
    Save(Entry(1, kNodePod, "Well", 300, 1));
    EXPECT_EQ(model->systems[1].nodes[1].outputCount, 256);
    EXPECT_EQ(model->systems[1].nodes[1].firstNullPump, 0);
    EXPECT_EQ(model->systems[1].nodes[1].connectedPop, 1);
    EXPECT_EQ(tables->buttonCount[1], 256);

    Reload();
    EXPECT_EQ(model->systems[1].nodeSlots[1].type, kNodePod);
    EXPECT_EQ(model->systems[1].nodes[1].outputCount, 256);
    EXPECT_EQ(model->systems[1].nodes[1].connectedPop, 1);
    EXPECT_EQ(tables->buttonCount[1], 256);
    EXPECT_EQ(Records("1buttons_node2.db", ButtonRecord::kSize), 256u);
}

TEST_F(NodeEdits, ChangingAPopToAPodKeepsItsPumpFilesAndLoadsButtons)
{
    Save(Entry(0, kNodePop, "Pumps", 10));
    Save(Entry(3, kNodePop, "Old", 24));
    Save(Entry(3, kNodePod, "New", 24, 1));
    EXPECT_EQ(model->systems[1].nodeSlots[3].type, kNodePod);
    EXPECT_STREQ(model->systems[1].nodes[3].name, "New");
    EXPECT_EQ(tables->buttonCount[3], 24);
    EXPECT_EQ(Records("1pumps_node4.db", PumpRecord::kSize), 24u);
    EXPECT_EQ(Records("1buttons_node4.db", ButtonRecord::kSize), 24u);
    // The tables of the former kind stay as they were until the next load.
    EXPECT_EQ(tables->pumpCount[3], 24);
}

TEST_F(NodeEdits, DeletingRemovesTheNodesFilesAndItsCount)
{
    Save(Entry(0, kNodePop, "Pumps", 10));
    Save(Entry(1, kNodePod, "Well", 12, 1));
    {
        std::ofstream(dir / "1recipes_node2.db", std::ios::binary) << std::string(RecipeRecord::kSize, '\0');
    }
    Save(Deletion(1, kNodePod));
    EXPECT_EQ(model->systems[1].nodeSlots[1].type, kNodeEmpty);
    EXPECT_EQ(model->systems[1].nodes[1].outputCount, 0);
    EXPECT_EQ(model->systems[1].nodes[1].connectedPop, 0);
    EXPECT_EQ(StoredSystem(1).nodeTypes[1], kNodeEmpty);
    EXPECT_STREQ(StoredSystem(1).nodeNames[1], "");
    EXPECT_FALSE(Exists("1buttons_node2.db"));
    EXPECT_TRUE(Exists("1recipes_node2.db"));
    EXPECT_EQ(tables->buttonCount[1], 0);

    Save(Deletion(0, kNodePop));
    EXPECT_EQ(model->systems[1].nodeSlots[0].type, kNodeEmpty);
    EXPECT_FALSE(Exists("1pumps_node1.db"));
    EXPECT_EQ(tables->pumpCount[0], 0);
    // An empty slot has its 256 empty NULL pumps, as every empty slot of a loaded system does.
    EXPECT_EQ(tables->nullPumpCount[0], 256);
    EXPECT_EQ(tables->nullPumpMaxBrand[0], 0);

    // The status file says 0 too, so the next load does not bring the pumps file back.
    Reload();
    EXPECT_EQ(model->systems[1].nodes[0].outputCount, 0);
    EXPECT_FALSE(Exists("1pumps_node1.db"));
    EXPECT_FALSE(Exists("1buttons_node2.db"));
}

TEST_F(NodeEdits, ASystemsFileWithoutTheRecordIsSavedWholeFromTheModel)
{
    model->systems[0].nodeSlots[4].type = kNodePod;
    std::strcpy(model->systems[0].nodes[4].name, "Kept");
    ASSERT_EQ(tables->SaveSystems(), 0);
    fs::remove(dir / kSystemsFile);

    Save(Entry(0, kNodePop, "Pumps", 10));
    EXPECT_EQ(Records(kSystemsFile, SystemsDbRecord::kSize), 26u);
    EXPECT_EQ(StoredSystem(1).nodeTypes[0], kNodePop);
    EXPECT_STREQ(StoredSystem(1).nodeNames[0], "Pumps");
    EXPECT_EQ(StoredSystem(1).blackBoxAddress, 2);
    EXPECT_EQ(model->systems[0].nodeSlots[4].type, kNodePod);
    EXPECT_STREQ(model->systems[0].nodes[4].name, "Kept");
    EXPECT_EQ(model->systems[1].nodes[0].outputCount, 10);
}

TEST_F(NodeEdits, AnEditThatCannotBeSavedChangesNothing)
{
    ASSERT_EQ(Save(Entry(0, kNodePop, "Pumps", 10)), 0);
    ASSERT_EQ(Save(Entry(1, kNodePod, "Well", 12, 1)), 0);
    const std::vector<uint8_t> systems = ReadFile(kSystemsFile), status = ReadFile("1status.db"),
                               buttons = ReadFile("1buttons_node2.db");
    const auto systemB = std::make_unique<SystemRecord>(model->systems[1]);
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(std::memcmp(&model->systems[1], systemB.get(), sizeof(SystemRecord)), 0) << what;
        EXPECT_EQ(ReadFile("1status.db"), status) << what;
        EXPECT_EQ(ReadFile("1buttons_node2.db"), buttons) << what;
        EXPECT_FALSE(Exists("1pumps_node4.db")) << what;
        EXPECT_EQ(tables->buttonCount[1], 12) << what;
    };

    // A folder where systems.db should be: the file cannot be opened for writing, even by root.
    fs::remove(dir / kSystemsFile);
    fs::create_directory(dir / kSystemsFile);
    EXPECT_EQ(Save(Entry(3, kNodePop, "New", 24)), -1);
    unchanged("add");
    EXPECT_EQ(Save(Entry(1, kNodePod, "Well 2", 20, 1)), -1);
    unchanged("edit");
    EXPECT_EQ(Save(Deletion(1, kNodePod)), -1);
    unchanged("delete");

    // systems.db takes the record but the status file does not: the record is put back.
    fs::remove(dir / kSystemsFile);
    std::ofstream(dir / kSystemsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(systems.data()), std::streamsize(systems.size()));
    fs::rename(dir / "1status.db", dir / "status.keep");
    fs::create_directory(dir / "1status.db");
    EXPECT_EQ(Save(Deletion(1, kNodePod)), -2);
    EXPECT_EQ(ReadFile(kSystemsFile), systems);
    fs::remove(dir / "1status.db");
    fs::rename(dir / "status.keep", dir / "1status.db");
    unchanged("status file");

    // Without the system's record the whole file is saved from the model, which takes the
    // slot first; when that save fails too, the model gives it back.
    fs::resize_file(dir / kSystemsFile, SystemsDbRecord::kSize);
    if (!LockFolder())
        GTEST_SKIP() << "no way here to keep files from being created in " << dir;
    EXPECT_EQ(Save(Entry(3, kNodePop, "New", 24)), -1);
    UnlockFolder();
    unchanged("whole file");
}

TEST_F(NodeEdits, AnIndexOutsideTheWorkingNodesChangesNothing)
{
    const std::vector<uint8_t> before = ReadFile(kSystemsFile);
    Save(Entry(15, kNodePop, "Controller", 10));
    Save(Entry(-1, kNodePod, "None", 10));
    EXPECT_EQ(ReadFile(kSystemsFile), before);
    EXPECT_FALSE(Exists("1status.db"));
}

} // namespace
