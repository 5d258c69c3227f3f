/*
 * Exercises the store's loading and saving of the systems table, the per-system node status file
 * and the pour-times file, through the model that the fixture shares with the store. SystemsRecord
 * builds records whose com port and black-box address depend on the index, so each loaded slot can
 * be told apart, and ExpectDefault checks what a reset slot must hold. The tests cover missing,
 * short, misplaced and held-open files, the black-box setting, name truncation on reload, and the
 * rule that a file once found unreadable is not written again in the same run.
 */
#include "StoreFixture.h"

#include "platform/LittleEndian.h"
#include "store/TableLock.h"

#include <cstring>
#include <unistd.h>

namespace {

// Index i gets com port 10 + i and 4800 baud. It gets black-box address i + 1 only for the first
// eight systems, else 0. Node types are '4' first, '5' last and '0' between.
SystemsDbRecord SystemsRecord(int index, const char* name = "")
{
    SystemsDbRecord r;
    r.systemIndex = index;
    SetRecordText(r.name, name);
    r.comPort = 10 + index;
    r.baudRate = 4800;
    r.blackBoxAddress = uint8_t(index < 8 ? index + 1 : 0);
    for (int j = 0; j < 16; ++j)
        r.nodeTypes[j] = j == 0 ? '4' : j == 15 ? '5' : '0';
    SetRecordText(r.nodeNames[0], "Pump room");
    return r;
}

// Each record's index equals its position, so the file is in order.
std::vector<SystemsDbRecord> SystemsRecords(int count)
{
    std::vector<SystemsDbRecord> v;
    for (int i = 0; i < count; ++i)
        v.push_back(SystemsRecord(i, "Loaded"));
    return v;
}

// A reset system has an empty name, port 1, 2400 baud and no black-box address. Its slot types are
// '0' except the last, '5', and its last node is named 'System ' plus its letter, so index 25
// gives 'System Z'.
void ExpectDefault(const SystemRecord& s, int index)
{
    EXPECT_STREQ(s.name, "") << index;
    EXPECT_EQ(s.comPort, 1) << index;
    EXPECT_EQ(s.baudRate, 2400) << index;
    EXPECT_EQ(s.blackBoxAddress, 0) << index;
    EXPECT_EQ(s.nodeSlots[0].type, '0') << index;
    EXPECT_EQ(s.nodeSlots[15].type, '5') << index;
    EXPECT_EQ(std::string(s.nodes[15].name), std::string("System ") + char('A' + index));
}

using SystemsFile = StoreTest;

TEST_F(SystemsFile, MissingFileGivesDefaultsAndIsWritten)
{
    // With no file, the load still returns 0, puts defaults in all 26 systems and writes them out.
    EXPECT_EQ(store->LoadSystems(), 0);
    for (int n = 0; n < 26; ++n)
        ExpectDefault(model->systems[n], n);
    std::vector<uint8_t> bytes = ReadFile(kSystemsFile);
    ASSERT_EQ(bytes.size(), 26u * 553);
    SystemsDbRecord z;
    // 25 * 553 is the offset of the last record, system Z.
    DecodeRecord(bytes.data() + 25 * 553, z);
    EXPECT_EQ(z.systemIndex, 25);
    EXPECT_STREQ(z.nodeNames[15], "System Z");
    EXPECT_EQ(z.nodeTypes[3], '0');
}

TEST_F(SystemsFile, ShortFilesResetTheSlotsByPosition)
{
    // Ten records for systems A..J: K..Z get their defaults and the file grows to 26.
    WriteFile(kSystemsFile, Encoded(SystemsRecords(10)));
    EXPECT_EQ(store->LoadSystems(), 0);
    EXPECT_STREQ(model->systems[9].name, "Loaded");
    // Port 19 is 10 plus index 9, which shows the record landed in slot 9.
    EXPECT_EQ(model->systems[9].comPort, 19);
    EXPECT_STREQ(model->systems[9].nodes[0].name, "Pump room");
    for (int n = 10; n < 26; ++n)
        ExpectDefault(model->systems[n], n);
    EXPECT_EQ(ReadFile(kSystemsFile).size(), 26u * 553);

    // Records for 0, 1 and 5: system F is loaded, then reset with every slot from 3 on.
    std::strcpy(model->systems[2].name, "Kept");
    // A reset clears the whole system, its deepest tables and its last byte included.
    model->systems[7].nodes[9].pourTimes[100][2][1] = 55;
    model->systems[7].nodes[3].valveConnects[255][4].liquidValve = 3;
    model->systems[25].nodes[15].pluOffsets.ecrDump = 9;
    model->systems[24].nodes[15].name[30] = 'x';
    WriteFile(kSystemsFile, Encoded(std::vector<SystemsDbRecord>{SystemsRecord(0, "A"), SystemsRecord(1, "B"), SystemsRecord(5, "F")}));
    EXPECT_EQ(store->LoadSystems(), 0);
    EXPECT_STREQ(model->systems[0].name, "A");
    EXPECT_STREQ(model->systems[1].name, "B");
    // System 2 is neither loaded nor reset: the file holds three records, so only slots from 3 on
    // get defaults, whatever index the third record carries.
    EXPECT_STREQ(model->systems[2].name, "Kept");
    for (int n = 3; n < 26; ++n)
        ExpectDefault(model->systems[n], n);
    EXPECT_EQ(model->systems[7].nodes[9].pourTimes[100][2][1], 0);
    EXPECT_EQ(model->systems[7].nodes[3].valveConnects[255][4].liquidValve, 0);
    EXPECT_EQ(model->systems[25].nodes[15].pluOffsets.ecrDump, 0);
    EXPECT_EQ(model->systems[24].nodes[15].name[30], 0);
    EXPECT_EQ(ReadFile(kSystemsFile).size(), 26u * 553);
}

TEST_F(SystemsFile, RecordsThatAreNotWholeOrNotASystem)
{
    std::vector<SystemsDbRecord> records = SystemsRecords(26);
    records[4].systemIndex = 40; // counted, but loads nothing
    std::vector<uint8_t> bytes = Encoded(records);
    WriteFile(kSystemsFile, bytes);
    std::strcpy(model->systems[4].name, "Untouched");
    EXPECT_EQ(store->LoadSystems(), 0);
    // Index 40 names no system, so slot 4 keeps its in-memory name.
    EXPECT_STREQ(model->systems[4].name, "Untouched");
    // A full file with a record out of its place is rebuilt, each system in its own place.
    std::vector<uint8_t> rebuilt = ReadFile(kSystemsFile);
    ASSERT_EQ(rebuilt.size(), bytes.size());
    SystemsDbRecord e;
    DecodeRecord(rebuilt.data() + 4 * 553, e);
    EXPECT_EQ(e.systemIndex, 4);
    EXPECT_STREQ(e.name, "Untouched");
    // Putting the original record 4 back over the rebuilt one makes the files equal only if no
    // other byte changed.
    std::copy_n(bytes.begin() + 4 * 553, 553, rebuilt.begin() + 4 * 553);
    EXPECT_EQ(rebuilt, bytes) << "the other systems as they were";
    // The original bytes are kept beside the file under a damaged-copy name before the rebuild.
    EXPECT_EQ(ReadFile(std::string(kSystemsFile) + ".damaged-2025-12-09_1200"), bytes);

    bytes.resize(25 * 553 + 100); // the last record cut short: 25 read, Z reset and saved
    WriteFile(kSystemsFile, bytes);
    EXPECT_EQ(store->LoadSystems(), 0);
    ExpectDefault(model->systems[25], 25);
    EXPECT_EQ(ReadFile(kSystemsFile).size(), 26u * 553);
}

TEST_F(SystemsFile, BlackBoxSetting)
{
    std::vector<SystemsDbRecord> records = SystemsRecords(26);
    records[12].blackBoxAddress = 5; // system M cannot sit behind the switch
    WriteFile(kSystemsFile, Encoded(records));
    EXPECT_EQ(store->LoadSystems(), 0);
    // System M's address 5 is dropped to 0, while system C keeps address 3 and its own port 12,
    // both from its record.
    EXPECT_EQ(model->systems[12].blackBoxAddress, 0);
    EXPECT_EQ(model->systems[2].blackBoxAddress, 3);
    EXPECT_EQ(model->systems[2].comPort, 12);

    // With the model's black-box flag on, the model's port and baud replace each system's, and
    // system C still gets address 3 though its record now holds 0.
    model->blackBox = true;
    model->comPort = 4;
    model->baudRate = 115200;
    records[2].blackBoxAddress = 0;
    WriteFile(kSystemsFile, Encoded(records));
    EXPECT_EQ(store->LoadSystems(), 0);
    EXPECT_EQ(model->systems[2].blackBoxAddress, 3);
    EXPECT_EQ(model->systems[2].comPort, 4);
    EXPECT_EQ(model->systems[2].baudRate, 115200);
    EXPECT_EQ(model->systems[9].blackBoxAddress, 0);
    EXPECT_EQ(model->systems[9].comPort, 4);
    EXPECT_TRUE(model->blackBox); // a full file is not saved, so the setting stays

    // Saving clears the model's flag; the reload still finds address 3 and port 4, so the save
    // wrote them into the file.
    EXPECT_EQ(store->SaveSystems(), 0);
    EXPECT_FALSE(model->blackBox);
    EXPECT_EQ(store->LoadSystems(), 0);
    EXPECT_EQ(model->systems[2].blackBoxAddress, 3);
    EXPECT_EQ(model->systems[2].comPort, 4);
}

TEST_F(SystemsFile, SavingTheModel)
{
    EXPECT_EQ(store->LoadSystems(), 0);
    SystemRecord& b = model->systems[1];
    std::strcpy(b.name, "Twenty characters ok");
    std::strcpy(b.nodes[2].name, "A node name of 25 letters");
    // A zero slot type is written out as '0'.
    b.nodeSlots[2].type = 0;
    b.comPort = 7;
    recordsWritten = 0;
    EXPECT_EQ(store->SaveSystems(), 0);
    EXPECT_EQ(recordsWritten, 1) << "one stamp for the whole save";
    EXPECT_EQ(b.nodeSlots[2].type, '0'); // set in the model too

    SystemsDbRecord r;
    DecodeRecord(ReadFile(kSystemsFile).data() + 553, r);
    EXPECT_EQ(r.nodeTypes[2], '0');
    EXPECT_STREQ(r.nodeNames[2], "A node name of 25 letters");
    EXPECT_EQ(r.comPort, 7);
    EXPECT_EQ(r.stored[37], 0);

    // The record of one system written in place by the single-record builder changes no byte
    // of the file the whole save wrote.
    const std::vector<uint8_t> saved = ReadFile(kSystemsFile);
    TableFile f = store->OpenTableFile(Path(kSystemsFile), 'w', kTableSystems);
    ASSERT_EQ(store->SeekTableRecord(f, 1), 0);
    // The record is built from system B with index 1, matching the seek, so it lands where the
    // whole save put it.
    EXPECT_EQ(store->WriteSystemsDbRecord(f, BuildSystemsDbRecord(b, 1)), 0);
    store->CloseTableFile(f);
    EXPECT_EQ(ReadFile(kSystemsFile), saved);

    EXPECT_EQ(store->LoadSystems(), 0);
    // The reload cuts the node name to 20 characters, while the 20-character system name fits its
    // 21-byte field.
    EXPECT_STREQ(b.nodes[2].name, "A node name of 25 le");
    EXPECT_STREQ(b.name, "Twenty characters ok");
}

TEST_F(SystemsFile, AFileThatCannotBeOpenedIsNotReplaced)
{
    std::vector<uint8_t> bytes = Encoded(SystemsRecords(3));
    WriteFile(kSystemsFile, bytes);
    // While the file is held, every load returns -1, and onUnreadableFile reports the path only
    // once however often the load is retried.
    int holder = OpenTableFd(Path(kSystemsFile), TableOpen::Hold);
    ASSERT_GE(holder, 0);
    std::strcpy(model->systems[5].name, "Unchanged");
    std::vector<std::string> told;
    store->onUnreadableFile = [&](const std::string& path) { told.push_back(path); };
    EXPECT_EQ(store->LoadSystems(), -1);
    EXPECT_EQ(store->LoadSystems(), -1);
    EXPECT_EQ(told, std::vector<std::string>{Path(kSystemsFile)}) << "told once";
    // After a failed load, SaveSystems refuses too, so the unread file is not replaced.
    EXPECT_EQ(store->SaveSystems(), -1);
    ::close(holder);
    // Nothing is saved over it for the rest of the run, even once it could be opened again.
    EXPECT_EQ(store->SaveSystems(), -1);
    EXPECT_STREQ(model->systems[5].name, "Unchanged");
    EXPECT_EQ(ReadFile(kSystemsFile), bytes);
}

TEST_F(SystemsFile, NodeStatus)
{
    EXPECT_EQ(store->LoadNodeStatus(3), 1) << "missing";
    // Index 26 is past the last of the 26 systems, giving -2.
    EXPECT_EQ(store->LoadNodeStatus(26), -2);

    NodeRecord& pod = model->systems[10].nodes[4];
    pod.purge = 1;
    pod.connectedPop = 2;
    pod.outputCount = 256;
    pod.pluOffsets = {1, 2, 3, 4};
    NodeRecord& pop = model->systems[10].nodes[1];
    pop.outputCount = 255;
    pop.firstNullPump = 256;
    pop.ecrOrPopLock = 1;
    pop.pumpDelay = 300;
    EXPECT_EQ(store->SaveNodeStatus(10), 0);
    std::vector<uint8_t> bytes = ReadFile("10status.db");
    // The status file holds 16 records of 38 bytes, node slot i at offset i * 38.
    ASSERT_EQ(bytes.size(), 16u * 38);
    const uint8_t* podBytes = bytes.data() + 4 * 38;
    // Slot 4 is written with node number 5. Bytes 13 and 14 are zero and 15 is set, so purge is
    // the only one of the three flags that is on.
    EXPECT_EQ(podBytes[0], 5);
    EXPECT_EQ(podBytes[13], 0);
    EXPECT_EQ(podBytes[14], 0);
    EXPECT_EQ(podBytes[15], 1);

    // Zeroing all 16 nodes of system 10 first shows that the values come back from the file.
    std::memset(model->systems[10].nodes, 0, sizeof model->systems[10].nodes);
    EXPECT_EQ(store->LoadNodeStatus(10), 0);
    EXPECT_EQ(pod.outputCount, 256);
    EXPECT_EQ(pod.purge, 1);
    EXPECT_EQ(pod.connectedPop, 2);
    EXPECT_EQ(pod.pluOffsets.ecrDump, 4);
    EXPECT_EQ(pop.outputCount, 255);
    EXPECT_EQ(pop.firstNullPump, 256);
    EXPECT_EQ(pop.ecrOrPopLock, 1);
    EXPECT_EQ(pop.pumpDelay, 300);
}

TEST_F(SystemsFile, ShortNodeStatusFile)
{
    // Two whole records and the first 10 bytes of a third.
    std::vector<uint8_t> bytes(2 * 38 + 10, 0);
    bytes[8] = 200;          // node 1: output count 200
    bytes[38 + 4] = 3;       // node 2: connected POP 3
    bytes[76 + 4] = 9;       // node 3, cut after 10 bytes: connected POP 9 and count 7
    bytes[76 + 8] = 7;
    WriteFile("0status.db", bytes);
    // A pump delay of 99 in every node shows which fields the load sets.
    for (auto& node : model->systems[0].nodes)
        node.pumpDelay = 99;
    EXPECT_EQ(store->LoadNodeStatus(0), 0);
    EXPECT_EQ(model->systems[0].nodes[0].outputCount, 200);
    EXPECT_EQ(model->systems[0].nodes[1].connectedPop, 3);
    EXPECT_EQ(model->systems[0].nodes[2].connectedPop, 9);
    EXPECT_EQ(model->systems[0].nodes[2].outputCount, 7);
    // The cut record's pump delay, past its 10 bytes, and the nodes with no record at all end at
    // 0, not 99: the load clears what the file does not supply.
    EXPECT_EQ(model->systems[0].nodes[2].pumpDelay, 0);
    EXPECT_EQ(model->systems[0].nodes[15].pumpDelay, 0);
}

TEST_F(SystemsFile, PourTimes)
{
    // With no file, the load returns 1 and every time is -1.
    EXPECT_EQ(store->LoadPourTimes(), 1);
    EXPECT_EQ(model->basePourTimes[0][0][0], -1);
    EXPECT_EQ(model->basePourTimes[25][15][255], -1);

    // 10,000 bytes: nine whole blocks, the tenth cut short.
    std::vector<uint8_t> bytes(10000);
    // Slot k holds k; each block of 256 values is one node of system 0, so entry [0][8][255] is 8
    // * 256 + 255.
    for (size_t i = 0; i < bytes.size(); i += 4)
        PutLeInt32(bytes.data() + i, int32_t(i / 4));
    WriteFile(kPourTimesFile, bytes);
    EXPECT_EQ(store->LoadPourTimes(), 0);
    EXPECT_EQ(model->basePourTimes[0][0][1], 1);
    EXPECT_EQ(model->basePourTimes[0][8][255], 8 * 256 + 255);
    // The partial tenth block is not loaded: even its first value, which is in the file, stays -1.
    EXPECT_EQ(model->basePourTimes[0][9][0], -1);
    EXPECT_EQ(model->basePourTimes[25][15][255], -1);

    model->basePourTimes[3][4][5] = 1234;
    recordsWritten = 0;
    EXPECT_EQ(store->SavePourTimes(), 0);
    EXPECT_EQ(recordsWritten, 0);
    // The save grows the file from 10,000 bytes to the full pour-times size.
    EXPECT_EQ(ReadFile(kPourTimesFile).size(), kPourTimesFileSize);
    model->basePourTimes[3][4][5] = 0;
    EXPECT_EQ(store->LoadPourTimes(), 0);
    // The value set before the save survives the reload, and so do the values loaded from the old
    // file.
    EXPECT_EQ(model->basePourTimes[3][4][5], 1234);
    EXPECT_EQ(model->basePourTimes[0][8][255], 8 * 256 + 255);

    // A longer file keeps what follows the blocks.
    bytes = ReadFile(kPourTimesFile);
    bytes.push_back(0x42);
    WriteFile(kPourTimesFile, bytes);
    EXPECT_EQ(store->SavePourTimes(), 0);
    // The save leaves the extra byte after the blocks in place.
    EXPECT_EQ(ReadFile(kPourTimesFile), bytes);
}

TEST_F(SystemsFile, PourTimesThatCannotBeReadAreNotOverwritten)
{
    std::vector<uint8_t> bytes(kPourTimesFileSize, 0x11);
    WriteFile(kPourTimesFile, bytes);
    // While the file is held, the load returns -1, reports the path once and leaves every time at
    // its default of -1.
    int holder = OpenTableFd(Path(kPourTimesFile), TableOpen::Hold);
    ASSERT_GE(holder, 0);
    int told = 0;
    store->onUnreadableFile = [&](const std::string& path) { told += path == Path(kPourTimesFile); };
    EXPECT_EQ(store->LoadPourTimes(), -1);
    ::close(holder);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(model->basePourTimes[1][1][1], -1);
    EXPECT_EQ(store->SavePourTimes(), -1);
    EXPECT_EQ(ReadFile(kPourTimesFile), bytes);
    // Once released, the file loads again, yet the earlier failure still keeps every save refused.
    EXPECT_EQ(store->LoadPourTimes(), 0);
    EXPECT_EQ(store->SavePourTimes(), -1) << "refused until the program is started again";
    EXPECT_EQ(ReadFile(kPourTimesFile), bytes);
}

} // namespace
