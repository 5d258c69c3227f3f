#pragma once
// The table store: the registry of table names, the list of open table files, one reader and
// one writer per record type, positioning by key, whole-table saves that cannot lose a table,
// and the systems file, node status files and calibration base of the model.
//
// The store never reaches a window: a successful record write, or a whole-table save once it
// has replaced the table, sets the model's lastSetupChange from `currentTime` and then calls
// `onRecordWritten`. A file that is there but cannot be read is passed to `onUnreadableFile`.
#include "platform/DateTime.h"
#include "platform/SafeSave.h"
#include "store/SystemModel.h"
#include "store/TableRecords.h"

#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ByteReader;

// One allowed table name of the registry.
struct DB_HEADER {
    std::string name;
    int32_t typeId = 0;
    DB_HEADER* next = nullptr;
};

// What callers hold for an open table file: a number that no later opening reuses, so a handle
// that was closed can never reach another file. A default TableFile is null.
struct TableFile {
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    friend bool operator==(TableFile, TableFile) = default;
};

// One open table file of the open-file list.
struct DB_INFO {
    std::string fileName;
    char mode = 'r';   // 'r', 'w' or 'a'; an 'o' opening is recorded as 'w'
    int32_t handle = -1; // file descriptor
    DB_HEADER* table = nullptr;
    DB_INFO* next = nullptr;
    uint64_t serial = 0;
    bool saveTemporary = false; // the temporary file of a whole-table save
    bool writeFailed = false;
    // Found by the read path: a file opened for reading that is not a whole number of records,
    // or a read that failed. Handed to the damage rule when the file is closed.
    bool damaged = false;
};

// How a whole-table save treats the old file.
enum class TableSave {
    KeepTail, // as a 'w' rewrite: what lay beyond the records written stays behind them
    Replace,  // as an 'o' rewrite: the file holds the records written and nothing else
};

class TableStore {
public:
    explicit TableStore(SystemModel& model);
    virtual ~TableStore();
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    // ---- Registry and data directory ------------------------------------------------------
    void RegisterTables(); // the 13 table names, in their fixed order
    void FreeTableRegistry(); // closes every open table file first
    const DB_HEADER* FindTable(std::string_view name) const;
    DB_HEADER* tableRegistry = nullptr;

    void SetDataDir(const std::string& dir) { dataDirectory_ = dir; }
    virtual std::string TableDataDir() const { return dataDirectory_; }
    std::string DataFilePath(std::string_view fileName) const;

    std::function<void()> onRecordWritten;
    std::function<TDateTime()> currentTime = NowDateTime;
    // Called once per path, the first time a stored file that is there (systems.db,
    // pour_times.db, a customer table) is found unreadable; nothing is saved over that file for
    // the rest of the run. Like the damaged files, such files are listed, so that a window can
    // come back for them once the load has finished and tell them in one box.
    std::function<void(const std::string& path)> onUnreadableFile;
    // The files found unreadable since the last call, in the order met, each once in a run. The
    // store has no window: its caller tells the user, in a box or in a reading's log.
    std::vector<std::string> TakeUnreadableFiles();
    // True for a file that this run could not read, or found damaged and could not repair (or
    // has not repaired yet): what the run holds of it is less than the file, so nothing is
    // written over it (no table writer, whole-table save or copy) until the program is started
    // again.
    bool SaveRefused(const std::string& path) const { return RefusedBecause(path) != Refusal::none; }
    // Why: it could not be read, or it was found damaged and could not be repaired (or has not been).
    enum class Refusal { none, unreadable, damaged };
    Refusal RefusedBecause(const std::string& path) const
    {
        if (const auto it = refused_.find(path); it != refused_.end())
            return it->second;
        return foundDamaged_.count(path) != 0 ? Refusal::damaged : Refusal::none;
    }

    // One damage rule for every stored file, in the read path that every load passes: a file
    // that is cut (a table not a whole number of records, a file of its own layout that ends
    // inside it or runs on past it), whose read fails part-way, or that its loader finds damaged
    // (records the table cannot hold, a record out of its place) is rebuilt as loaded once the
    // file as it was found is kept beside it, so that whatever it still held can be saved by
    // hand. When no copy can be made or the rebuild cannot be written, or its loader has no
    // rebuild, it is left as it was found and its saves are refused.
    struct RepairedFile {
        std::string path;     // the file found damaged
        std::string keptCopy; // "<path>.damaged-<yyyy-mm-dd_hhnn>"; empty when no copy could be made
        bool rebuilt = true;  // false: left as it was found, beside its copy
        bool Repaired() const { return !keptCopy.empty() && rebuilt; }
    };
    // The damaged files met since the last call, in the order met; a file found damaged that
    // no load has rebuilt is listed as left as it was found. The store has no window: its caller
    // tells the user, in a box or in a reading's log.
    std::vector<RepairedFile> TakeRepairedFiles();
    // Called once for each damaged file, when it is found or listed, so that a window can come
    // back for the list once the load has finished (not from within the call: the load may
    // still rebuild the file).
    std::function<void()> onFileRepaired;

    // Test seam: reads of the file at `path` fail once they reach byte `offset` of it, as on a
    // disk that cannot read a sector; the bytes before it are read. A negative offset ends it.
    // Never set in the program.
    void FailReadsFrom(const std::string& path, int64_t offset);

    // While one of these lives, successful writes stamp nothing: a load that creates or resizes
    // a table has changed no setup.
    class UnstampedWrites {
    public:
        explicit UnstampedWrites(TableStore& store) : store_(store) { ++store_.unstampedWrites_; }
        ~UnstampedWrites() { --store_.unstampedWrites_; }
        UnstampedWrites(const UnstampedWrites&) = delete;
        UnstampedWrites& operator=(const UnstampedWrites&) = delete;

    private:
        TableStore& store_;
    };

    // ---- Open table files -----------------------------------------------------------------
    // mode 'r', 'w', 'a' or 'o'; null when the mode or table name is unknown, the file cannot
    // be opened, or another opening forbids it.
    TableFile OpenTableFile(const std::string& path, char mode, std::string_view tableName);
    // 0 when the file was open (it is closed now), 1 when it was not.
    int CloseTableFile(TableFile file);
    void CloseAllTableFiles();
    const DB_INFO* FindTableFile(TableFile file) const;
    DB_INFO* openTableFiles = nullptr; // in order of opening

    // Size in bytes, or -1 for a null or closed file.
    int64_t TableFileSize(TableFile file) const;
    // Cuts or extends the file to `size` bytes; false for a null file or a failure.
    bool TruncateTableFile(TableFile file, int64_t size);
    // lseek on the file (SEEK_SET, SEEK_CUR, SEEK_END): the new position, or -1.
    int64_t PositionTableFile(TableFile file, int64_t offset, int whence);
    // 0 found (positioned at its start), 1 not found (positioned at the end), -1 null file,
    // -2 a table without a record size.
    int SeekTableRecord(TableFile file, int32_t id);

    // ---- Record readers and writers -------------------------------------------------------
    // Readers: 0 whole record, 1 fewer bytes (the record then holds what was read over what it
    // held), -1 null or closed file. Writers: 0, -1 null or closed file, 10 not opened for
    // writing, -2 short write; only 0 stamps the setup change.
    template <class R>
    [[nodiscard]] int ReadTableRecord(TableFile file, R& record);
    template <class R>
    [[nodiscard]] int WriteTableRecord(TableFile file, const R& record);
    // Up to `count` records read from the current position in one pass, as `count` calls of the
    // reader would read them: the number read whole, or -1 for a null or closed file. A record
    // cut short holds the bytes that were there over what it held, and the file stands after
    // them.
    template <class R>
    [[nodiscard]] int64_t ReadTableRecords(TableFile file, R* records, int64_t count);
    // The offset of the first record, from the file's start, whose leading int32 is `key`, found
    // in one read of the file; -1 when none is (or the file is null). With `whole` only whole
    // records count, as the readers see them; without, a record whose key is there.
    int64_t FindKeyedRecord(TableFile file, size_t recordSize, int32_t key, bool whole);

    [[nodiscard]] int ReadBrandRecord(TableFile f, BrandRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadPriceRecord(TableFile f, PriceRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadPriceLevelRecord(TableFile f, PriceLevelRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadSizeRecord(TableFile f, SizeRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadRecipeRecord(TableFile f, RecipeRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadPriceStyleRecord(TableFile f, PriceStyleRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadButtonRecord(TableFile f, ButtonRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadButtonGroupRecord(TableFile f, ButtonGroupRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadPumpRecord(TableFile f, PumpRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadNodeStatusRecord(TableFile f, NodeStatusRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadPourStyleRecord(TableFile f, PourStyleRecord& r) { return ReadTableRecord(f, r); }
    [[nodiscard]] int ReadSystemsDbRecord(TableFile f, SystemsDbRecord& r) { return ReadTableRecord(f, r); }

    [[nodiscard]] int WriteBrandRecord(TableFile f, const BrandRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteSystemsDbRecord(TableFile f, const SystemsDbRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteNodeStatusRecord(TableFile f, const NodeStatusRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WritePriceRecord(TableFile f, const PriceRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WritePriceLevelRecord(TableFile f, const PriceLevelRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteSizeRecord(TableFile f, const SizeRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WritePourStyleRecord(TableFile f, const PourStyleRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WritePriceStyleRecord(TableFile f, const PriceStyleRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WritePumpRecord(TableFile f, const PumpRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteButtonRecord(TableFile f, const ButtonRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteButtonGroupRecord(TableFile f, const ButtonGroupRecord& r) { return WriteTableRecord(f, r); }
    [[nodiscard]] int WriteRecipeRecord(TableFile f, const RecipeRecord& r) { return WriteTableRecord(f, r); }

    // ---- Whole-table saves ----------------------------------------------------------------
    // Holds the table exclusively, lets `writeRecords` write through the record writers into a
    // temporary file beside it (positioned at its start, recorded mode 'w'; do not close it), and
    // renames that over the table only when every write succeeded. 0 saved; -1 the table cannot
    // be opened or is in use (nothing changed); -2 a write failed (the old file is whole). The
    // setup change is stamped once, and only for a save that replaced the table.
    [[nodiscard]] int SaveTableFile(const std::string& path, std::string_view tableName, TableSave how,
                                    const std::function<void(TableFile)>& writeRecords);
    // Tables that change together, saved as one: all are held, every temporary file is written
    // before any is renamed, and none replaces its table unless all were written. Results as
    // SaveTableFile.
    struct TableFileSave {
        std::string path;
        std::string_view tableName;
        TableSave how = TableSave::Replace;
        std::function<void(TableFile)> writeRecords;
    };
    [[nodiscard]] int SaveTableFiles(const std::vector<TableFileSave>& saves);
    // The table held as a whole-table save holds it and read whole in one pass; `change` edits
    // its bytes and says whether a record changed (only then is the setup change stamped), and
    // the bytes then replace the table. 0; -1 the table cannot be opened or is in use; -2 it
    // could not be read or written (the old file is whole).
    [[nodiscard]] int RewriteTableFile(const std::string& path, std::string_view tableName,
                                       const std::function<bool(std::vector<uint8_t>& bytes)>& change);
    // Tables rewritten as one edit: each is held and read whole as above, the changes are made
    // in the order given, and no table is replaced unless every one was written. Results as
    // RewriteTableFile.
    struct TableFileRewrite {
        std::string path;
        std::string_view tableName;
        std::function<bool(std::vector<uint8_t>& bytes)> change;
    };
    // `beforeRenames` is the safe save's, for a step that notes its renames.
    [[nodiscard]] int RewriteTableFiles(const std::vector<TableFileRewrite>& rewrites,
                                        const BeforeRenames& beforeRenames = {});

    // ---- Stored files of their own layout ---------------------------------------------------
    // Loads a stored file that is not a table: at most `limit` bytes of it are read through the
    // store's read path and handed to `parse`, which says whether its layout found them whole.
    // A file that is not empty is damaged when its read failed part-way, when `parse` found it
    // cut, or when bytes are left after it; it is then rebuilt by `rebuild` (0 when written)
    // under the damage rule. 0 read, or repaired; 1 missing (`parse` is not called); -1 there but
    // cannot be opened (told as an unreadable file, and refused its saves); -2 damaged and left
    // as found (refused its saves).
    // A file the user writes and its loader cannot write back whole (a reading setup, a report
    // configuration) has no `rebuild`: once the file as it was found is kept beside it, it is
    // left as it is, told as such, and saves over it are allowed, for its copy holds what they
    // lose. Met again in the run it is neither copied nor told again; a copy of the same bytes
    // that an earlier run kept serves as its copy. It gives 0 then, and -2 when no copy can be
    // made.
    [[nodiscard]] int LoadStoredFile(const std::string& path, size_t limit,
                                     const std::function<bool(ByteReader& bytes)>& parse,
                                     const std::function<int()>& rebuild);

    // ---- Systems file, node status files, calibration base ----------------------------------
    // 0; -1 when systems.db exists but cannot be opened (the model is then not changed, and the
    // file is not rewritten in this run); -2 when it was found damaged and is left as it was
    // found (the model holds what was read).
    [[nodiscard]] int LoadSystems();
    // Clears the model's blackBox setting. 0; -1 systems.db cannot be opened or could not be
    // read in this run; -2 a write failed.
    [[nodiscard]] int SaveSystems();
    // Writes one system's record in place (the node editor and the copies): 0 written; -1 not
    // written (systems.db cannot be opened or written, or could not be read in this run). When
    // the file does not hold that system's record, the record's node types and names go into
    // the model and the whole file is saved instead, so that the next load does not take the
    // systems the file lacks for new ones; when that save fails, the model is as it was.
    [[nodiscard]] int WriteSystemsRecordInPlace(const SystemsDbRecord& record);
    // 0 read (or repaired); 1 missing (the model is not changed); -2 a system index out of
    // range, or a file that cannot be opened (the model is not changed; the file is told as an
    // unreadable one, and SaveNodeStatus refuses); -3 found damaged and
    // left as it was found (the model holds what was read, and SaveNodeStatus refuses).
    [[nodiscard]] int LoadNodeStatus(int system);
    // 0; -2 when the file cannot be opened or a write failed (the old file is then whole).
    [[nodiscard]] int SaveNodeStatus(int system);
    // 0 read (or repaired: a cut file, or one whose read failed part-way, gives the blocks read
    // whole and leaves the rest not calibrated); 1 missing (nothing calibrated); -1 present but
    // unreadable (nothing calibrated in memory, and SavePourTimes refuses for the rest of the
    // run, so the file is not overwritten); -2 damaged and left as it was found (SavePourTimes
    // refuses as for an unreadable one).
    [[nodiscard]] int LoadPourTimes();
    // 0; -1 cannot be opened (or could not be read in this run); -2 a write failed.
    [[nodiscard]] int SavePourTimes();

    // ---- Node file copies ---------------------------------------------------------------
    // Carry chosen field groups of a node's table files into another node's files, record by
    // record; the target keeps everything else, never shrinks, and is replaced through the
    // safe save, so a failed copy leaves it as it was. Node indexes are 0-based. The in-memory
    // tables are not touched: the caller reloads them.
    // 0; -1 the source cannot be opened; -2 the target exists and cannot be opened or written;
    // -3 the target does not exist and cannot be created.
    [[nodiscard]] int CopyNodeButtonsFile(int sourceSystem, int sourceNode, int targetSystem, int targetNode, bool copyButtonGroups,
                            bool copyPlus, bool copyPourStyles, bool copyPumps, bool copySolenoids,
                            bool copyPriceStyles, bool copyCocktails);
    // The pumps file as above, then the NULL-pumps file with -4, -5, -6 for the same failures.
    [[nodiscard]] int CopyNodePumpsFiles(int sourceSystem, int sourceNode, int targetSystem, int targetNode, bool copyPumpBrands,
                           bool copyCosts, bool copySizes);
    // A whole file copied over another (created or replaced through the safe save). 0; -1 when
    // the source cannot be opened or the destination cannot be written (it is then unchanged).
    [[nodiscard]] int CopyDataFile(const std::string& source, const std::string& destination);

    // ---- Steps over several files that are whole or change nothing ------------------------
    // A data file as it stood before a step wrote it: its bytes, or none when it was not there.
    struct KeptDataFile {
        std::string path;
        std::optional<std::string> bytes;
    };
    // Adds the file at `path` as it stands now to `kept`; false when it is there and cannot be
    // read, so that it could not be put back.
    [[nodiscard]] bool KeepDataFile(const std::string& path, std::vector<KeptDataFile>& kept) const;
    // Puts every kept file back as it was, byte for byte, in one safe save; one that was not there
    // is removed. False when any could not be put back.
    [[nodiscard]] bool PutBackDataFiles(const std::vector<KeptDataFile>& kept);

protected:
    SystemModel& model_;

    // The end of every load: the file is rewritten as its loader made it, stamping no setup
    // change, when `rewriteDue` (its size follows the model) or when it is damaged, as its read
    // found it or its loader (`damaged`) did; `rewrite` gives 0 when the file was replaced. A
    // damaged file is first copied beside it and listed as repaired; when no copy can be made,
    // or the rewrite fails (its copy is then taken away again), the file stays as it was found,
    // is listed as not repaired and is refused later saves. A file that is not damaged and
    // cannot be rewritten loses nothing: it is said on stderr and left as it was. Nothing is
    // done for a file already refused. Without `rewrite`, a damaged file is left as it was
    // found beside its copy and its saves are allowed (see LoadStoredFile). 0, or -2 for a
    // damaged file left as it was found and refused.
    [[nodiscard]] int CompleteLoad(const std::string& path, bool rewriteDue, bool damaged,
                                   const std::function<int()>& rewrite);
    // A file that is there but cannot be read: told once, and refused its saves.
    void NoteUnreadable(const std::string& path);

private:
    DB_INFO* Entry(TableFile file) const;
    // Closes an entry's descriptor, unlinks and frees it; damage its reads found is noted.
    void CloseEntry(DB_INFO** link);
    // A file found damaged: refused until a load rebuilds it, and listed as left as found if
    // none does.
    void NoteFoundDamage(const std::string& path);
    // A damaged file that is left as it was found: listed as not repaired, and refused;
    // `onFileRepaired` is called unless its damage was announced when it was found.
    void LeaveDamagedFile(const std::string& path, bool announce);
    DB_HEADER* FindTableEntry(std::string_view name) const;
    TableFile AddEntry(const std::string& path, char mode, int fd, DB_HEADER* table, bool saveTemporary);
    void RemoveEntry(TableFile file); // unlinks and frees, leaves the descriptor open
    void StampSetupChange();
    void RecordWritten();
    // Holds each path exclusively while the safe-save routine lets its `write` fill the
    // temporary file; with `keepTail` the old file's bytes beyond what was written follow.
    // `read`, when set, first gets the held file's descriptor at its start. 0, -1 or -2.
    struct HeldFileSave {
        std::string path;
        bool keepTail = false;
        std::function<bool(int fd)> write;
        std::function<bool(int heldFd)> read;
    };
    [[nodiscard]] int SaveHeldFiles(const std::vector<HeldFileSave>& saves, const BeforeRenames& beforeRenames = {});
    [[nodiscard]] int SaveHeldFile(const std::string& path, bool keepTail, const std::function<bool(int fd)>& write)
    {
        return SaveHeldFiles({{path, keepTail, write, {}}});
    }
    // The one place table files are read: at most `limit` bytes of the file at `path`, open as
    // `fd`, from where it stands, in one pass; `size` gets what was read, also before a failed
    // read.
    [[nodiscard]] bool ReadBytes(const std::string& path, int fd, std::vector<uint8_t>& bytes, size_t& size, size_t limit);
    // The same for an open table file, whose entry notes a failed read as damage.
    void ReadEntryBytes(DB_INFO& entry, std::vector<uint8_t>& bytes, size_t& size, size_t limit);
    // "" when no copy could be made. With `earlier`, a copy of the same bytes that is there
    // already is taken for it.
    std::string KeepDamagedCopy(const std::string& path, bool earlier = false);
    // A damaged file without a rebuild, left as found once it has a copy: 0, or -2 when it has none.
    [[nodiscard]] int KeepAsFound(const std::string& path, bool announced);
    [[nodiscard]] bool WriteBytes(DB_INFO& entry, const uint8_t* bytes, size_t size);

    std::string dataDirectory_;
    uint64_t nextSerial_ = 1;
    int unstampedWrites_ = 0;
    bool savingTable_ = false; // a whole-table save stamps once, when it has replaced the table
    bool stampDue_ = false;
    std::map<std::string, Refusal> refused_;
    std::set<std::string> foundDamaged_; // found by the read path, not yet rebuilt
    std::set<std::string> keptAsFound_;  // damaged, left as found beside their copies, and told
    std::vector<RepairedFile> repaired_;
    std::vector<std::string> unreadable_; // met since the last TakeUnreadableFiles
    std::map<std::string, int64_t> failingReads_;
};

// The systems record of system `index` as SaveSystems writes it, built from the model. A node
// type byte of 0 is set to '0' in the model first. The node editor and the copies write single
// records built here.
SystemsDbRecord BuildSystemsDbRecord(SystemRecord& system, int index);

// What the user is told of a repaired file, in a box or in a reading's log.
QString RepairedFileText(const TableStore::RepairedFile& file);
// The same of a file that is there and could not be read.
QString UnreadableFileText(const std::string& path);
// What a save over the file at `path` that wrote nothing tells: `failed`, or, when the store
// refused it, `refusedLead` followed by why.
QString SaveFailedText(const TableStore& store, const std::string& path, const QString& failed,
                       const QString& refusedLead);
// What the loaders could not read, or found damaged, since the last call: one line each, for a
// reading's log or stderr.
QStringList TakeLoadedFileLines(TableStore& store);

// The node status record of node index `node` (0..15), built in a zeroed record.
NodeStatusRecord BuildNodeStatusRecord(const NodeRecord& node, int nodeIndex);

// A file whose presence cannot be told is taken as there, so that it is neither replaced as a
// missing one nor passed over.
bool ExistsOrUnknown(const std::string& path);

template <class R>
int TableStore::ReadTableRecord(TableFile file, R& record)
{
    DB_INFO* e = Entry(file);
    if (!e)
        return -1;
    uint8_t buffer[R::kSize];
    EncodeRecord(record, buffer);
    std::vector<uint8_t> bytes;
    size_t got = 0;
    ReadEntryBytes(*e, bytes, got, R::kSize);
    if (got > 0)
        std::memcpy(buffer, bytes.data(), got);
    DecodeRecord(buffer, record);
    return got == R::kSize ? 0 : 1;
}

template <class R>
int64_t TableStore::ReadTableRecords(TableFile file, R* records, int64_t count)
{
    DB_INFO* e = Entry(file);
    if (!e)
        return -1;
    if (count <= 0)
        return 0;
    std::vector<uint8_t> bytes;
    size_t got = 0;
    ReadEntryBytes(*e, bytes, got, size_t(count) * R::kSize);
    const size_t whole = got / R::kSize;
    for (size_t i = 0; i < whole; ++i)
        DecodeRecord(bytes.data() + i * R::kSize, records[i]);
    if (const size_t rest = got % R::kSize) {
        uint8_t buffer[R::kSize];
        EncodeRecord(records[whole], buffer);
        std::memcpy(buffer, bytes.data() + whole * R::kSize, rest);
        DecodeRecord(buffer, records[whole]);
    }
    return int64_t(whole);
}

template <class R>
int TableStore::WriteTableRecord(TableFile file, const R& record)
{
    DB_INFO* e = Entry(file);
    if (!e)
        return -1;
    if (e->mode != 'w' && e->mode != 'a')
        return 10;
    uint8_t buffer[R::kSize];
    EncodeRecord(record, buffer);
    if (!WriteBytes(*e, buffer, R::kSize))
        return -2;
    RecordWritten();
    return 0;
}
