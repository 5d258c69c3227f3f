/*
 * Exercises the store's table file handles on real files in the fixture's folder: the opening
 * modes 'r', 'w', 'a' and 'o', record reads and writes with their result codes, sharing between
 * openings in this process and against a forked one, seeking by record id, and whole-table saves
 * through SaveTableFile. Files are seeded from Encoded record vectors and compared byte for byte
 * after CloseTableFile. Pump records encode to 20 bytes and systems records to 553, and the sizes
 * and offsets below rely on that. A write that goes through a plain opening bumps recordsWritten
 * and stamps model->lastSetupChange with clockValue, so refused paths check that both stay at
 * zero.
 */
#include "StoreFixture.h"

#include "store/TableLock.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds count pump records numbered first, first+1 and so on, all of one brand; Pumps(1, 2, 7)
// gives numbers 1 and 2 with brand 7, which encode to 40 bytes.
std::vector<PumpRecord> Pumps(int first, int count, int brand)
{
    std::vector<PumpRecord> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[size_t(i)].number = first + i;
        v[size_t(i)].brand = brand;
    }
    return v;
}

using TableFiles = StoreTest;

TEST_F(TableFiles, OpeningMissingFiles)
{
    // 'r' is the only mode that needs the file to exist, and its refusal must not create the file.
    EXPECT_FALSE(store->OpenTableFile(Path("a.db"), 'r', kTablePumps));
    EXPECT_FALSE(Exists("a.db"));
    for (char mode : {'w', 'a', 'o'}) {
        std::string name = std::string("new_") + mode + ".db";
        TableFile f = store->OpenTableFile(Path(name), mode, kTablePumps);
        ASSERT_TRUE(f) << mode;
        EXPECT_EQ(store->TableFileSize(f), 0);
        // 'o' opens as a truncating write and is then listed with mode 'w'.
        EXPECT_EQ(store->FindTableFile(f)->mode, mode == 'o' ? 'w' : mode);
        EXPECT_EQ(store->CloseTableFile(f), 0);
    }
    // Refused openings touch nothing: no file is created and none is truncated.
    WriteFile("old.db", Encoded(Pumps(1, 2, 7)));
    // Each of these is refused on its table name or its mode, so b.db is never created and old.db
    // keeps its 40 bytes.
    EXPECT_FALSE(store->OpenTableFile(Path("b.db"), 'w', "Pumps"));
    EXPECT_FALSE(store->OpenTableFile(Path("old.db"), 'o', "nosuchtable"));
    EXPECT_FALSE(store->OpenTableFile(Path("old.db"), 'x', kTablePumps));
    EXPECT_FALSE(Exists("b.db"));
    EXPECT_EQ(ReadFile("old.db").size(), 40u);
    EXPECT_EQ(store->openTableFiles, nullptr);
}

TEST_F(TableFiles, RewritingInPlaceKeepsTheTailAndReplacingEmpties)
{
    WriteFile("p.db", Encoded(Pumps(1, 5, 7)));
    // 'w' on an existing file keeps its contents and starts at offset 0, so two writes replace
    // records 1 and 2 and leave 3 to 5 as they were.
    TableFile f = store->OpenTableFile(Path("p.db"), 'w', kTablePumps);
    for (const PumpRecord& r : Pumps(1, 2, 9))
        EXPECT_EQ(store->WritePumpRecord(f, r), 0);
    store->CloseTableFile(f);
    std::vector<PumpRecord> expected = Pumps(1, 5, 7);
    expected[0].brand = expected[1].brand = 9;
    EXPECT_EQ(ReadFile("p.db"), Encoded(expected));

    // 'o' truncates when it opens, so the file is already empty before anything is written.
    f = store->OpenTableFile(Path("p.db"), 'o', kTablePumps);
    EXPECT_EQ(store->TableFileSize(f), 0);
    EXPECT_EQ(store->WritePumpRecord(f, Pumps(4, 1, 1)[0]), 0);
    store->CloseTableFile(f);
    EXPECT_EQ(ReadFile("p.db"), Encoded(Pumps(4, 1, 1)));
}

TEST_F(TableFiles, AppendStartsAtTheEndButCanSeek)
{
    WriteFile("p.db", Encoded(Pumps(1, 2, 7)));
    // 'a' starts after the last record, yet a later seek is honoured: the second write lands on
    // record 1 and is not forced to the end.
    TableFile f = store->OpenTableFile(Path("p.db"), 'a', kTablePumps);
    EXPECT_EQ(store->WritePumpRecord(f, Pumps(3, 1, 8)[0]), 0);
    EXPECT_EQ(store->PositionTableFile(f, 0, SEEK_SET), 0);
    EXPECT_EQ(store->WritePumpRecord(f, Pumps(1, 1, 5)[0]), 0);
    store->CloseTableFile(f);
    std::vector<PumpRecord> expected = Pumps(1, 2, 7);
    expected[0].brand = 5;
    expected.push_back(Pumps(3, 1, 8)[0]);
    EXPECT_EQ(ReadFile("p.db"), Encoded(expected));
}

TEST_F(TableFiles, ReadersAndWritersResults)
{
    std::vector<uint8_t> bytes = Encoded(Pumps(1, 2, 7));
    bytes.resize(bytes.size() - 6); // the last record cut short
    WriteFile("p.db", bytes);
    TableFile f = store->OpenTableFile(Path("p.db"), 'r', kTablePumps);
    PumpRecord r;
    // The first 20 bytes are whole, so this read returns 0.
    EXPECT_EQ(store->ReadPumpRecord(f, r), 0);
    EXPECT_EQ(r.number, 1);
    r.bottleCost = 3.0f; // bytes 12..15, beyond what the partial read brings
    // Only 14 bytes of the second record remain: the read returns 1 but still fills number and
    // brand, while bottleCost keeps the value set above.
    EXPECT_EQ(store->ReadPumpRecord(f, r), 1);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.brand, 7);
    EXPECT_EQ(r.bottleCost, 3.0f);
    // With nothing left to read, the result is also 1.
    EXPECT_EQ(store->ReadPumpRecord(f, r), 1); // at the end

    // Writing through an 'r' opening is refused with its own code and stamps nothing.
    EXPECT_EQ(store->WritePumpRecord(f, r), 10);
    EXPECT_EQ(recordsWritten, 0);
    EXPECT_EQ(model->lastSetupChange, 0);
    EXPECT_EQ(store->ReadPumpRecord(TableFile{}, r), -1);
    EXPECT_EQ(store->WritePumpRecord(TableFile{}, r), -1);
    store->CloseTableFile(f);

    // Read as a table, the cut file is damaged: with no load to rebuild it, it is listed as
    // left as it was found, and nothing is written over it.
    const std::vector<TableStore::RepairedFile> damaged = store->TakeRepairedFiles();
    // Reading into the cut record made the store list p.db as damaged. With no load to rebuild it,
    // Repaired() is false and later write openings of it are refused.
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].path, Path("p.db"));
    EXPECT_FALSE(damaged[0].Repaired());
    EXPECT_FALSE(store->OpenTableFile(Path("p.db"), 'w', kTablePumps));
    EXPECT_EQ(ReadFile("p.db"), bytes);

    // The same bytes in another file, opened only for writing, are never read, so nothing marks
    // them damaged and the write both lands and stamps.
    WriteFile("q.db", bytes);
    f = store->OpenTableFile(Path("q.db"), 'w', kTablePumps);
    EXPECT_EQ(store->WritePumpRecord(f, r), 0);
    EXPECT_EQ(recordsWritten, 1);
    EXPECT_EQ(model->lastSetupChange, clockValue);
    store->CloseTableFile(f);
    EXPECT_TRUE(store->TakeRepairedFiles().empty()) << "a cut file opened only to be written is not found damaged";
}

TEST_F(TableFiles, ClosedHandlesNeverReachALaterFile)
{
    // Closing a handle twice returns 1, and the closed handle a cannot write even once b is open,
    // so a stale handle never acts on b.
    TableFile a = store->OpenTableFile(Path("a.db"), 'w', kTablePumps);
    EXPECT_EQ(store->CloseTableFile(a), 0);
    TableFile b = store->OpenTableFile(Path("b.db"), 'w', kTablePumps);
    EXPECT_EQ(store->CloseTableFile(a), 1);
    EXPECT_EQ(store->WritePumpRecord(a, PumpRecord{}), -1);
    EXPECT_EQ(store->WritePumpRecord(b, PumpRecord{}), 0);
    EXPECT_EQ(store->CloseTableFile(b), 0);
    EXPECT_EQ(store->CloseTableFile(b), 1);
    EXPECT_EQ(store->CloseTableFile(TableFile{}), 1);
}

TEST_F(TableFiles, SharingBetweenOpenings)
{
    // Each case opens s.db in mode first, then in mode second while the first is still open;
    // existing says whether s.db held three records beforehand or the first opening created it.
    struct Case {
        char first;
        bool existing;
        char second;
        bool allowed;
    } cases[] = {
        {'r', true, 'r', true},  {'r', true, 'w', false}, {'r', true, 'a', false}, {'r', true, 'o', false},
        {'w', true, 'r', true},  {'a', true, 'r', true},  {'w', true, 'w', false}, {'w', true, 'a', false},
        {'w', true, 'o', false}, {'o', true, 'r', false}, {'o', true, 'w', false}, {'w', false, 'r', false},
        {'a', false, 'r', false}, {'w', false, 'w', false},
    };
    // By the table: readers share with readers, and 'w' or 'a' on an existing file admits readers
    // but no other writer. 'o', and any opening that created the file, admits nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("first ") + c.first + (c.existing ? " existing" : " created") + ", then " + c.second);
        // Each case starts without the file, so a case marked created really does create it.
        std::filesystem::remove(Path("s.db"));
        if (c.existing)
            WriteFile("s.db", Encoded(Pumps(1, 3, 1)));
        TableFile first = store->OpenTableFile(Path("s.db"), c.first, kTablePumps);
        ASSERT_TRUE(first);
        TableFile second = store->OpenTableFile(Path("s.db"), c.second, kTablePumps);
        EXPECT_EQ(bool(second), c.allowed);
        store->CloseTableFile(second);
        store->CloseTableFile(first);
        // Once closed, the file is free for anyone.
        TableFile again = store->OpenTableFile(Path("s.db"), c.second, kTablePumps);
        EXPECT_TRUE(again);
        store->CloseTableFile(again);
    }
}

// What another process may do with a file this process holds.
TEST_F(TableFiles, SharingWithAnotherProcess)
{
    WriteFile("s.db", Encoded(Pumps(1, 3, 1)));
    // Forks a child that opens s.db directly with OpenTableFd and reports success through its exit
    // status; _exit keeps the child from running the exit handlers it copied from the parent.
    auto otherProcessCan = [&](TableOpen how) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = OpenTableFd(Path("s.db"), how);
            ::_exit(fd >= 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // While this process writes, another may read, but may neither read-write nor replace.
    TableFile writer = store->OpenTableFile(Path("s.db"), 'w', kTablePumps);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(otherProcessCan(TableOpen::Read));
    EXPECT_FALSE(otherProcessCan(TableOpen::ReadWrite));
    EXPECT_FALSE(otherProcessCan(TableOpen::Replace));
    store->CloseTableFile(writer);
    // Still three 20-byte records, so the refused Replace truncated nothing.
    EXPECT_EQ(ReadFile("s.db").size(), 60u);

    TableFile reader = store->OpenTableFile(Path("s.db"), 'r', kTablePumps);
    EXPECT_TRUE(otherProcessCan(TableOpen::Read));
    EXPECT_FALSE(otherProcessCan(TableOpen::ReadWrite));
    store->CloseTableFile(reader);
    // Once the reader is closed, the other process may open the file read-write.
    EXPECT_TRUE(otherProcessCan(TableOpen::ReadWrite));
}

// Systems records carrying the given systemIndex values in the order given, each with comPort set
// to 100 plus its index.
std::vector<SystemsDbRecord> SystemsRecords(std::initializer_list<int> indexes)
{
    std::vector<SystemsDbRecord> v;
    for (int i : indexes) {
        SystemsDbRecord r;
        r.systemIndex = i;
        r.comPort = 100 + i;
        v.push_back(r);
    }
    return v;
}

TEST_F(TableFiles, SeekTableRecord)
{
    std::vector<SystemsDbRecord> all;
    for (int i = 0; i < 26; ++i)
        all.push_back(SystemsRecords({i})[0]);
    WriteFile(kSystemsFile, Encoded(all));
    TableFile f = store->OpenTableFile(Path(kSystemsFile), 'w', kTableSystems);
    // Ids match their slots here, so id 3 sits at 3 * 553 = 1659 bytes.
    EXPECT_EQ(store->SeekTableRecord(f, 3), 0);
    EXPECT_EQ(store->PositionTableFile(f, 0, SEEK_CUR), 1659);
    EXPECT_EQ(store->SeekTableRecord(f, 25), 0);
    EXPECT_EQ(store->PositionTableFile(f, 0, SEEK_CUR), 25 * 553);
    store->CloseTableFile(f);

    // Out of order, absent, negative, and an id whose slot lies exactly at the end of the file.
    WriteFile(kSystemsFile, Encoded(SystemsRecords({5, 2, 0})));
    f = store->OpenTableFile(Path(kSystemsFile), 'w', kTableSystems);
    struct {
        int32_t id;
        int result;
        int64_t position;
    } cases[] = {{2, 0, 553}, {5, 0, 0}, {0, 0, 1106}, {3, 1, 1659}, {-1, 1, 1659}, {7, 1, 1659}};
    for (const auto& c : cases) {
        EXPECT_EQ(store->SeekTableRecord(f, c.id), c.result) << c.id;
        EXPECT_EQ(store->PositionTableFile(f, 0, SEEK_CUR), c.position) << c.id;
    }
    // Because a miss leaves the file at its end, the write right after it appends id 9 in slot 3.
    EXPECT_EQ(store->SeekTableRecord(f, 9), 1);
    EXPECT_EQ(store->WriteSystemsDbRecord(f, SystemsRecords({9})[0]), 0);
    EXPECT_EQ(store->SeekTableRecord(f, 9), 0);
    EXPECT_EQ(store->PositionTableFile(f, 0, SEEK_CUR), 1659);
    store->CloseTableFile(f);

    EXPECT_EQ(store->SeekTableRecord(TableFile{}, 1), -1);
    f = store->OpenTableFile(Path("ps.db"), 'w', kTablePourStyles);
    // SeekTableRecord refuses the pour styles table with -2, a code apart from the -1 for a
    // missing handle.
    EXPECT_EQ(store->SeekTableRecord(f, 1), -2);
    store->CloseTableFile(f);
}

TEST_F(TableFiles, WholeTableSaves)
{
    WriteFile("p.db", Encoded(Pumps(1, 5, 7)));
    // The callback gets the save's own handle: it writes two records, and closing that handle is
    // refused with 1.
    auto writeTwo = [&](TableFile f) {
        for (const PumpRecord& r : Pumps(1, 2, 9))
            EXPECT_EQ(store->WritePumpRecord(f, r), 0);
        EXPECT_EQ(store->CloseTableFile(f), 1); // the save's own
    };
    // KeepTail keeps records 3 to 5 past what the callback wrote, as an in-place 'w' opening does.
    EXPECT_EQ(store->SaveTableFile(Path("p.db"), kTablePumps, TableSave::KeepTail, writeTwo), 0);
    EXPECT_EQ(recordsWritten, 1) << "a save stamps once, after it has replaced the table";
    EXPECT_EQ(model->lastSetupChange, clockValue);
    std::vector<PumpRecord> expected = Pumps(1, 5, 7);
    expected[0].brand = expected[1].brand = 9;
    EXPECT_EQ(ReadFile("p.db"), Encoded(expected));

    // Replace leaves only what the callback wrote. A FileCount of 1 shows that no other file is
    // left in the folder, and no opening stays listed.
    EXPECT_EQ(store->SaveTableFile(Path("p.db"), kTablePumps, TableSave::Replace, writeTwo), 0);
    EXPECT_EQ(ReadFile("p.db"), Encoded(Pumps(1, 2, 9)));
    EXPECT_EQ(FileCount(), 1u);
    EXPECT_EQ(store->openTableFiles, nullptr);

    // A table another opening holds is not saved.
    TableFile reader = store->OpenTableFile(Path("p.db"), 'r', kTablePumps);
    // While a reader holds p.db, the save returns -1 and the file keeps its bytes.
    EXPECT_EQ(store->SaveTableFile(Path("p.db"), kTablePumps, TableSave::Replace, [](TableFile) {}), -1);
    store->CloseTableFile(reader);
    EXPECT_EQ(ReadFile("p.db"), Encoded(Pumps(1, 2, 9)));
}

// A disk that fills up part-way: the save reports it and the old table stays whole.
TEST_F(TableFiles, FailedSaveLeavesTheOldTable)
{
    WriteFile("p.db", Encoded(Pumps(1, 3, 7)));
    int shortWrites = 0;
    int rc = 0;
    {
        // Caps file size at 100 bytes for this block. Ten 20-byte records need 200 bytes, so some
        // writes come back -2, and the save returns that code.
        FileSizeCap full(100);
        ASSERT_TRUE(full.Capped());
        rc = store->SaveTableFile(Path("p.db"), kTablePumps, TableSave::Replace, [&](TableFile f) {
            for (const PumpRecord& r : Pumps(1, 10, 9))
                shortWrites += store->WritePumpRecord(f, r) == -2;
        });
    }
    EXPECT_EQ(rc, -2);
    EXPECT_GT(shortWrites, 0);
    // The old three records are untouched and no partial file is left beside them.
    EXPECT_EQ(ReadFile("p.db"), Encoded(Pumps(1, 3, 7)));
    EXPECT_EQ(FileCount(), 1u);
    EXPECT_EQ(recordsWritten, 0) << "the records that did reach the temporary file stamp nothing";
    EXPECT_EQ(model->lastSetupChange, 0);
}

} // namespace
