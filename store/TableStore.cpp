/*
 * Keeps a registry of table names with their type ids and a list of open table files, each reached
 * through a serial-numbered TableFile handle, and on top of these seeks records, loads files with
 * damage checks and saves files whole. A load reads a file entirely and counts it damaged when the
 * read fails, the parse fails or bytes are left over. CompleteLoad then either rebuilds it after
 * keeping a dated ".damaged-" copy, keeps the file as found, or refuses every later save of that
 * path for this run. Saves hold each path open through SaveHeldFiles and replace the files with
 * SaveFilesAtomically; setup-change stamps are put off while a table save runs and skipped inside
 * UnstampedWrites. The Take functions empty the collected reports into lines for the user.
 */
#include "store/TableStore.h"

#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"
#include "store/TableLock.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// True when the path exists, and also when the check itself failed, so an unknown state counts as
// present.
bool ExistsOrUnknown(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec;
}

TableStore::TableStore(SystemModel& model) : model_(model) {}

TableStore::~TableStore()
{
    FreeTableRegistry();
}

// The registry is rebuilt from nothing. Freeing it first also closes the open files that are not a
// save's temporaries, because each open entry points at a registry header.
void TableStore::RegisterTables()
{
    static const struct {
        const char* name;
        int32_t typeId;
    } kTables[] = {
        {kTableBrandList, 1}, {kTableRecipes, 2},      {kTableBrands, 3},      {kTablePrices, 4},
        {kTablePriceStyles, 5}, {kTablePriceLevels, 12}, {kTablePourStyles, 11}, {kTableButtons, 6},
        {kTablePumps, 7},     {kTableSystems, 8},      {kTableStatus, 9},      {kTableButtonGroups, 10},
        {kTableSizes, 13},
    };
    FreeTableRegistry();
    // `tail` is the link to fill next, so entries keep the array's order without walking the list
    // each time.
    DB_HEADER** tail = &tableRegistry;
    for (const auto& t : kTables) {
        *tail = new DB_HEADER{t.name, t.typeId, nullptr};
        tail = &(*tail)->next;
    }
}

void TableStore::FreeTableRegistry()
{
    CloseAllTableFiles();
    while (tableRegistry) {
        DB_HEADER* next = tableRegistry->next;
        delete tableRegistry;
        tableRegistry = next;
    }
}

DB_HEADER* TableStore::FindTableEntry(std::string_view name) const
{
    for (DB_HEADER* h = tableRegistry; h; h = h->next)
        if (h->name == name)
            return h;
    return nullptr;
}

const DB_HEADER* TableStore::FindTable(std::string_view name) const { return FindTableEntry(name); }

std::string TableStore::DataFilePath(std::string_view fileName) const
{
    return (std::filesystem::path(TableDataDir()) / std::string(fileName)).string();
}

// Linear search by serial. An empty handle, or one whose entry was closed, gives nullptr; serials
// come from an increasing counter, so a closed handle does not match a later entry.
DB_INFO* TableStore::Entry(TableFile file) const
{
    if (!file)
        return nullptr;
    for (DB_INFO* e = openTableFiles; e; e = e->next)
        if (e->serial == file.serial)
            return e;
    return nullptr;
}

const DB_INFO* TableStore::FindTableFile(TableFile file) const { return Entry(file); }

// The entry goes at the tail, so the list stays in opening order; the returned serial is the
// handle's only link to it.
TableFile TableStore::AddEntry(const std::string& path, char mode, int fd, DB_HEADER* table, bool saveTemporary)
{
    auto* e = new DB_INFO;
    e->fileName = path;
    e->mode = mode;
    e->handle = fd;
    e->table = table;
    e->serial = nextSerial_++;
    e->saveTemporary = saveTemporary;
    DB_INFO** tail = &openTableFiles;
    while (*tail)
        tail = &(*tail)->next;
    *tail = e;
    return TableFile{e->serial};
}

// 'r' reads, 'w' and 'a' read and write ('a' starting at the end), and 'o' replaces the file. An
// unknown table name or mode gives an empty handle, and any writable open of a path that
// SaveRefused reports is refused.
TableFile TableStore::OpenTableFile(const std::string& path, char mode, std::string_view tableName)
{
    // The name is checked before the file is touched, so that a refused 'o' truncates nothing
    // and a refused 'w' creates nothing.
    DB_HEADER* table = FindTableEntry(tableName);
    if (!table)
        return {};
    TableOpen how;
    switch (mode) {
    case 'r':
        how = TableOpen::Read;
        break;
    case 'w':
    case 'a':
        how = TableOpen::ReadWrite;
        break;
    case 'o':
        how = TableOpen::Replace;
        break;
    default:
        return {};
    }
    if (how != TableOpen::Read && SaveRefused(path))
        return {};
    int fd = OpenTableFd(path, how);
    if (fd < 0)
        return {};
    if (mode == 'a' && ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return {};
    }
    // 'o' is recorded as 'w' because the file is already replaced. The damaged flag set below is
    // announced only when the entry closes. For example, with 35-byte records a 71-byte file
    // leaves 71 % 35 = 1 and is flagged; a failed fstat (size -1) is flagged too.
    TableFile file = AddEntry(path, mode == 'o' ? 'w' : mode, fd, table, false);
    // A file read as a table that ends inside a record was cut: what its loader can hold of it
    // is less than the file.
    if (how == TableOpen::Read)
        if (const size_t size = TableRecordSizeForType(table->typeId); size != 0 && TableFileSize(file) % int64_t(size) != 0)
            Entry(file)->damaged = true;
    return file;
}

// Returns 0 once closed. Returns 1 for an empty or unknown handle, or for a save's temporary
// entry.
int TableStore::CloseTableFile(TableFile file)
{
    for (DB_INFO** link = &openTableFiles; *link; link = &(*link)->next) {
        DB_INFO* e = *link;
        if (e->serial != file.serial || !file)
            continue;
        // The temporary file of a save belongs to the save, which closes it.
        if (e->saveTemporary)
            return 1;
        CloseEntry(link);
        return 0;
    }
    return 1;
}

// Damage that reads found in this file is announced here, only once the entry is gone.
void TableStore::CloseEntry(DB_INFO** link)
{
    DB_INFO* e = *link;
    ::close(e->handle);
    *link = e->next;
    if (e->damaged)
        NoteFoundDamage(e->fileName);
    delete e;
}

// Unlinks the entry without closing its descriptor, which belongs to the atomic save that opened
// it.
void TableStore::RemoveEntry(TableFile file)
{
    for (DB_INFO** link = &openTableFiles; *link; link = &(*link)->next) {
        if ((*link)->serial == file.serial) {
            DB_INFO* e = *link;
            *link = e->next;
            delete e;
            return;
        }
    }
}

// Save temporaries are stepped over and stay listed until their writer returns.
void TableStore::CloseAllTableFiles()
{
    DB_INFO** link = &openTableFiles;
    while (*link) {
        DB_INFO* e = *link;
        if (e->saveTemporary) {
            link = &e->next;
            continue;
        }
        CloseEntry(link);
    }
}

int64_t TableStore::TableFileSize(TableFile file) const
{
    DB_INFO* e = Entry(file);
    struct stat st{};
    if (!e || ::fstat(e->handle, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool TableStore::TruncateTableFile(TableFile file, int64_t size)
{
    DB_INFO* e = Entry(file);
    return e && size >= 0 && ::ftruncate(e->handle, off_t(size)) == 0;
}

int64_t TableStore::PositionTableFile(TableFile file, int64_t offset, int whence)
{
    DB_INFO* e = Entry(file);
    if (!e)
        return -1;
    off_t at = ::lseek(e->handle, off_t(offset), whence);
    return at < 0 ? -1 : int64_t(at);
}

// Returns 0 with the position at the record whose first 4 bytes equal `id`, or 1 with the position
// at the end when none does, so a following write appends. It returns -1 for a bad handle and -2
// for a type with no seek size. The slot id × size is tried first: id 3 with 20-byte records
// probes offset 60, and a mismatch there falls back to scanning every record.
int TableStore::SeekTableRecord(TableFile file, int32_t id)
{
    DB_INFO* e = Entry(file);
    if (!e)
        return -1;
    const int64_t size = int64_t(SeekRecordSizeForType(e->table->typeId));
    if (size == 0)
        return -2;
    const int fd = e->handle;
    int64_t fileSize = TableFileSize(file);
    auto keyAt = [&](int64_t at, int32_t& key) {
        uint8_t b[4];
        ssize_t n;
        do {
            n = ::pread(fd, b, 4, off_t(at));
        } while (n < 0 && errno == EINTR);
        if (n != 4)
            return false;
        key = GetLeInt32(b);
        return true;
    };
    // A negative id has no slot of its own; it is probed at the start like a short file.
    int64_t probe = int64_t(id) * size;
    // A probe that lands exactly at the end cannot read 4 bytes, so it falls through to the scan;
    // a failed size (-1) also sends the probe to 0.
    if (id < 0 || fileSize < probe)
        probe = 0;
    int32_t key = 0;
    if (keyAt(probe, key) && key == id) {
        ::lseek(fd, off_t(probe), SEEK_SET);
        return 0;
    }
    // With `whole` false, a last record cut short still matches as long as its 4-byte key lies in
    // the file.
    if (const int64_t at = FindKeyedRecord(file, size_t(size), id, false); at >= 0) {
        ::lseek(fd, off_t(at), SEEK_SET);
        return 0;
    }
    ::lseek(fd, 0, SEEK_END);
    return 1;
}

// Reads the file from offset 0 and compares the little-endian int32 at each record start,
// returning that byte offset or -1. A short read marks the entry damaged, but the bytes that were
// got are still scanned. The file position is left wherever reading stopped.
int64_t TableStore::FindKeyedRecord(TableFile file, size_t recordSize, int32_t key, bool whole)
{
    DB_INFO* e = Entry(file);
    if (!e || recordSize < 4 || ::lseek(e->handle, 0, SEEK_SET) != 0)
        return -1;
    std::vector<uint8_t> bytes;
    size_t got = 0;
    ReadEntryBytes(*e, bytes, got, SIZE_MAX);
    const size_t needed = whole ? recordSize : 4;
    for (size_t at = 0; at + needed <= got; at += recordSize)
        if (GetLeInt32(bytes.data() + at) == key)
            return int64_t(at);
    return -1;
}

// Reads up to `limit` bytes from the current position. For a path set by FailReadsFrom, a read
// that would reach the failing offset gets only the bytes before it and then fails with EIO.
// Example: failing offset 100, position 40, no limit gives 60 bytes and false; a position at or
// past 100 gives 0 bytes.
bool TableStore::ReadBytes(const std::string& path, int fd, std::vector<uint8_t>& bytes, size_t& size, size_t limit)
{
    size = 0;
    if (const auto failing = failingReads_.find(path); failing != failingReads_.end()) {
        const int64_t from = failing->second;
        struct stat st{};
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && ::fstat(fd, &st) == 0 && int64_t(st.st_size) > from &&
            (at >= from || limit > size_t(from - at))) {
            // The bytes before the failing sector come as the disk would give them; a read that
            // failed before it keeps its own cause.
            if (ReadAll(fd, bytes, size, at >= from ? 0 : size_t(from - at)))
                errno = EIO;
            return false;
        }
    }
    return ReadAll(fd, bytes, size, limit);
}

void TableStore::ReadEntryBytes(DB_INFO& entry, std::vector<uint8_t>& bytes, size_t& size, size_t limit)
{
    if (!ReadBytes(entry.fileName, entry.handle, bytes, size, limit))
        entry.damaged = true;
}

// A negative offset clears the simulated failure for the path.
void TableStore::FailReadsFrom(const std::string& path, int64_t offset)
{
    if (offset < 0)
        failingReads_.erase(path);
    else
        failingReads_[path] = offset;
}

// writeFailed stays set, so the save writer can report a failure after writeRecords returns.
bool TableStore::WriteBytes(DB_INFO& entry, const uint8_t* bytes, size_t size)
{
    if (WriteAll(entry.handle, bytes, size))
        return true;
    entry.writeFailed = true;
    return false;
}

// A `currentTime` hook, when set, replaces the clock.
void TableStore::StampSetupChange()
{
    model_.lastSetupChange = currentTime ? currentTime() : NowDateTime();
    if (onRecordWritten)
        onRecordWritten();
}

// Writes inside an UnstampedWrites scope do not stamp. Inside a table save the stamp is only
// marked due, and the outermost save applies it if it succeeds.
void TableStore::RecordWritten()
{
    if (unstampedWrites_ > 0)
        return;
    if (savingTable_)
        stampDue_ = true;
    else
        StampSetupChange();
}

// Only the first refusal of a path counts: a path already refused, for either cause, is neither
// queued nor reported again.
void TableStore::NoteUnreadable(const std::string& path)
{
    if (!refused_.emplace(path, Refusal::unreadable).second)
        return;
    unreadable_.push_back(path);
    if (onUnreadableFile)
        onUnreadableFile(path);
}

// Swapping returns the queue and leaves it empty, so each path is reported once.
std::vector<std::string> TableStore::TakeUnreadableFiles()
{
    std::vector<std::string> taken;
    taken.swap(unreadable_);
    return taken;
}

std::vector<TableStore::RepairedFile> TableStore::TakeRepairedFiles()
{
    // Damage that no load rebuilt is kept as it was found: a reader that has no rebuild loses
    // nothing by it.
    while (!foundDamaged_.empty()) {
        // The path is copied before erase, because erasing invalidates the element. Announcing is
        // off because NoteFoundDamage has already announced it.
        const std::string path = *foundDamaged_.begin();
        foundDamaged_.erase(foundDamaged_.begin());
        LeaveDamagedFile(path, false);
    }
    std::vector<RepairedFile> taken;
    taken.swap(repaired_);
    return taken;
}

// An empty keptCopy means the file was refused with no copy. A copy with `rebuilt` false means the
// file was left untouched beside its copy. Otherwise the file was rebuilt and the copy holds the
// old bytes.
QString RepairedFileText(const TableStore::RepairedFile& file)
{
    // Wording ours: which file was rebuilt, and where what it held before is; or that it was
    // not, and why this run will not change it.
    if (file.keptCopy.empty())
        return "The file " + QFile::decodeName(file.path.c_str()) +
               " is damaged. It could not be repaired and is left as it was found; nothing will be saved over it "
               "until Corvane is started again.";
    if (!file.rebuilt)
        return "The file " + QFile::decodeName(file.path.c_str()) +
               " is damaged and could not be read whole; it is left as it was found, and a copy of it is kept as " +
               QFile::decodeName(file.keptCopy.c_str()) + ".";
    return "The file " + QFile::decodeName(file.path.c_str()) +
           " was damaged and has been repaired. The file as it was found is kept as " +
           QFile::decodeName(file.keptCopy.c_str()) + ".";
}

QString UnreadableFileText(const std::string& path)
{
    // Wording ours: the user must learn that this run works without the file's contents.
    return "The file " + QFile::decodeName(path.c_str()) +
           " could not be read. Nothing will be saved over it until Corvane is started again.";
}

// `failed` is returned unchanged for a path that is not refused; a refused path gets the refusal's
// cause instead.
QString SaveFailedText(const TableStore& store, const std::string& path, const QString& failed,
                       const QString& refusedLead)
{
    const TableStore::Refusal why = store.RefusedBecause(path);
    if (why == TableStore::Refusal::none)
        return failed;
    return refusedLead + "The file " + QFile::decodeName(path.c_str()) +
           (why == TableStore::Refusal::damaged ? " was found damaged and no copy of it could be kept"
                                                : " could not be read when it was loaded") +
           ", so nothing is saved over it until Corvane is started again.";
}

// Both queues are drained, with errors for unreadable files listed before warnings about damaged
// ones.
QStringList TakeLoadedFileLines(TableStore& store)
{
    QStringList lines;
    for (const std::string& path : store.TakeUnreadableFiles())
        lines << "ERROR: " + UnreadableFileText(path);
    for (const TableStore::RepairedFile& file : store.TakeRepairedFiles())
        lines << "WARNING: " + RepairedFileText(file);
    return lines;
}

namespace {

// A "<path>.damaged-..." file beside `path` that holds exactly `bytes`; "" when there is none.
std::string CopyHolding(const std::string& path, const std::vector<uint8_t>& bytes, size_t size)
{
    namespace fs = std::filesystem;
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = file.filename().string() + ".damaged-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sizeError;
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(sizeError) || it->file_size(sizeError) != size)
            continue;
        const int fd = OpenTableFd(it->path().string(), TableOpen::Read);
        if (fd < 0)
            continue;
        std::vector<uint8_t> held;
        size_t got = 0;
        const bool read = ReadAll(fd, held, got);
        ::close(fd);
        // An empty file skips memcmp, since its buffer may have no data.
        if (read && got == size && (size == 0 || std::memcmp(held.data(), bytes.data(), size) == 0))
            return it->path().string();
    }
    return {};
}

} // namespace

// Returns the copy's path, or "" on failure. With `earlier` set, an existing copy with identical
// contents is returned instead of a new one. Names are the stem with the minute, then "-2" to
// "-99"; O_EXCL makes a taken name move on to the next. The copy takes the source's permission
// bits, and a copy that fails to write or sync is removed.
std::string TableStore::KeepDamagedCopy(const std::string& path, bool earlier)
{
    // Read past the store's own reads: the copy is of the file as it lies on the disk.
    const int source = OpenTableFd(path, TableOpen::Read);
    if (source < 0)
        return {};
    std::vector<uint8_t> bytes;
    size_t size = 0;
    struct stat st{};
    const bool read = ReadAll(source, bytes, size) && ::fstat(source, &st) == 0;
    ::close(source);
    if (!read)
        return {};
    if (earlier)
        if (std::string kept = CopyHolding(path, bytes, size); !kept.empty())
            return kept;
    const std::string stem =
        path + ".damaged-" + FormatDateTime("yyyy-mm-dd_hhnn", currentTime ? currentTime() : NowDateTime()).toStdString();
    // A copy made earlier in the same minute is never written over.
    for (int n = 1; n <= 99; ++n) {
        const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const std::filesystem::path folder = std::filesystem::path(copy).parent_path();
        const bool kept = WriteAll(fd, bytes.data(), size) && SyncToDisk(fd, folder.empty() ? "." : folder);
        if (::close(fd) == 0 && kept)
            return copy;
        ::unlink(copy.c_str());
        return {};
    }
    return {};
}

void TableStore::NoteFoundDamage(const std::string& path)
{
    // A file refused already has been told.
    if (foundDamaged_.insert(path).second && refused_.count(path) == 0 && onFileRepaired)
        onFileRepaired();
}

// Returns 0 when the load stands (clean, rebuilt, or kept with a copy) and -2 when the path ends
// refused. A clean load clears keptAsFound_, so damage found later gets a fresh copy. Damage with
// no rebuild goes to KeepAsFound. A rewrite that is due on a clean file is best effort only. A
// damaged file is copied first and then rebuilt; if the rebuild fails the copy is deleted and the
// path refused.
int TableStore::CompleteLoad(const std::string& path, bool rewriteDue, bool damaged, const std::function<int()>& rewrite)
{
    if (refused_.count(path) != 0)
        return foundDamaged_.erase(path) != 0 || damaged ? -2 : 0;
    // Damage the read found has been announced already.
    const bool announced = foundDamaged_.erase(path) != 0;
    damaged = announced || damaged;
    if (!damaged)
        keptAsFound_.erase(path);
    if (!rewriteDue && !damaged)
        return 0;
    if (!rewrite)
        return damaged ? KeepAsFound(path, announced) : 0;
    // Writes done by the rewrite or rebuild do not stamp a setup change.
    UnstampedWrites completing(*this);
    if (!damaged) {
        if (rewrite() != 0)
            std::fprintf(stderr, "corvane: %s could not be rewritten as loaded; it is left as it was\n",
                         path.c_str());
        return 0;
    }
    const std::string copy = KeepDamagedCopy(path);
    if (!copy.empty()) {
        if (rewrite() == 0) {
            repaired_.push_back({path, copy});
            if (!announced && onFileRepaired)
                onFileRepaired();
            return 0;
        }
        // The file is as it was found, so the copy holds nothing it does not.
        ::unlink(copy.c_str());
    }
    LeaveDamagedFile(path, !announced);
    return -2;
}

// Returns 1 for a missing file, -1 when it cannot be opened (the path is then refused as
// unreadable), and otherwise CompleteLoad's result. Example: a parse that takes 30 bytes of a
// 32-byte file leaves Remaining() == 2, so the file counts as damaged.
int TableStore::LoadStoredFile(const std::string& path, size_t limit, const std::function<bool(ByteReader&)>& parse,
                               const std::function<int()>& rebuild)
{
    const int fd = OpenTableFd(path, TableOpen::Read);
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;
        NoteUnreadable(path);
        return -1;
    }
    std::vector<uint8_t> bytes;
    size_t size = 0;
    const bool read = ReadBytes(path, fd, bytes, size, limit);
    ::close(fd);
    ByteReader in(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
    const bool whole = parse(in);
    // An empty file holds nothing that a rebuild could lose.
    const bool damaged = size > 0 && (!read || !whole || in.Remaining() != 0);
    return CompleteLoad(path, false, damaged, rebuild);
}

// keptAsFound_ limits each path to one copy per run. If no copy can be made, the path is refused
// and -2 is returned.
int TableStore::KeepAsFound(const std::string& path, bool announced)
{
    if (keptAsFound_.count(path) != 0)
        return 0;
    // Left as it is, such a file is met again at every start: one copy of it is enough.
    const std::string copy = KeepDamagedCopy(path, true);
    if (copy.empty()) {
        LeaveDamagedFile(path, !announced);
        return -2;
    }
    keptAsFound_.insert(path);
    repaired_.push_back({path, copy, false});
    if (!announced && onFileRepaired)
        onFileRepaired();
    return 0;
}

// A refused path's report carries an empty keptCopy, which RepairedFileText words as "not
// repaired".
void TableStore::LeaveDamagedFile(const std::string& path, bool announce)
{
    if (!refused_.emplace(path, Refusal::damaged).second)
        return;
    repaired_.push_back({path, {}});
    if (announce && onFileRepaired)
        onFileRepaired();
}

namespace {

// Copies what lies beyond `from` in the old file to the end of the new one.
bool CopyTail(int oldFd, int newFd, int64_t from)
{
    if (::lseek(newFd, 0, SEEK_END) < 0)
        return false;
    uint8_t block[8192];
    // pread at explicit offsets leaves the old descriptor's position alone. EINTR is retried, and
    // a read of 0 bytes ends the copy.
    for (int64_t at = from;;) {
        ssize_t n = ::pread(oldFd, block, sizeof block, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(newFd, block, size_t(n)))
            return false;
        at += n;
    }
}

} // namespace

// Runs in two phases. First every path is checked and held open, stopping at the first refusal or
// open failure with -1. Then SaveFilesAtomically writes the replacements and returns 0 or -2. On
// any failure, paths that only the hold created are unlinked, and every hold is closed at the end.
int TableStore::SaveHeldFiles(const std::vector<HeldFileSave>& saves, const BeforeRenames& beforeRenames)
{
    std::vector<int> locks;
    std::vector<std::string> createdHere;
    auto release = [&](bool saved) {
        // A file that only this save created holds nothing worth keeping.
        if (!saved)
            for (const std::string& path : createdHere)
                ::unlink(path.c_str());
        for (int fd : locks)
            ::close(fd);
    };
    for (const HeldFileSave& save : saves) {
        if (SaveRefused(save.path)) {
            release(false);
            return -1;
        }
        bool created = false;
        int lockFd = OpenTableFd(save.path, TableOpen::Hold, &created);
        if (lockFd < 0) {
            release(false);
            return -1;
        }
        locks.push_back(lockFd);
        if (created)
            createdHere.push_back(save.path);
    }
    std::vector<AtomicFileSave> files;
    for (size_t i = 0; i < saves.size(); ++i) {
        const int lockFd = locks[i];
        const HeldFileSave& save = saves[i];
        // Per file, the optional read runs on the held descriptor, then the write runs. With
        // keepTail, the old bytes past the new length are appended: writing 100 bytes over a
        // 150-byte file appends old bytes 100..149.
        files.push_back({save.path, [lockFd, &save](int fd) {
                             if (save.read && !save.read(lockFd))
                                 return false;
                             if (!save.write(fd))
                                 return false;
                             struct stat st{};
                             return !save.keepTail ||
                                    (::fstat(fd, &st) == 0 && CopyTail(lockFd, fd, int64_t(st.st_size)));
                         }});
    }
    const bool saved = SaveFilesAtomically(files, beforeRenames);
    release(saved);
    return saved ? 0 : -2;
}

int TableStore::SaveTableFile(const std::string& path, std::string_view tableName, TableSave how,
                              const std::function<void(TableFile)>& writeRecords)
{
    return SaveTableFiles({{path, tableName, how, writeRecords}});
}

int TableStore::SaveTableFiles(const std::vector<TableFileSave>& saves)
{
    std::vector<HeldFileSave> held;
    for (const TableFileSave& save : saves) {
        DB_HEADER* table = FindTableEntry(save.tableName);
        if (!table)
            return -1;
        // The temporary entry lets writeRecords use the TableFile calls on the new file; the
        // writer's result comes only from writeFailed.
        held.push_back({save.path, save.how == TableSave::KeepTail, [this, table, &save](int fd) {
                            TableFile tmp = AddEntry(save.path, 'w', fd, table, true);
                            // The entry leaves the list however the writer returns.
                            struct Unlink {
                                TableStore* store;
                                TableFile file;
                                ~Unlink() { store->RemoveEntry(file); }
                            } unlinkAtEnd{this, tmp};
                            save.writeRecords(tmp);
                            return !Entry(tmp)->writeFailed;
                        },
                        {}});
    }
    // Only the outermost call resets savingTable_ and applies a stamp that came due; nested calls
    // leave both to it.
    const bool outer = !savingTable_;
    savingTable_ = true;
    const int rc = SaveHeldFiles(held);
    if (outer) {
        savingTable_ = false;
        const bool due = stampDue_;
        stampDue_ = false;
        if (rc == 0 && due)
            StampSetupChange();
    }
    return rc;
}

int TableStore::RewriteTableFile(const std::string& path, std::string_view tableName,
                                 const std::function<bool(std::vector<uint8_t>& bytes)>& change)
{
    return RewriteTableFiles({{path, tableName, change}});
}

// Every table name is checked before any file is held. Each read callback loads its held file
// whole and hands it to `change`, which edits the bytes in place and returns true if it changed
// them; the write callback then writes that buffer. A stamp follows only when the save succeeds
// and some change was made.
int TableStore::RewriteTableFiles(const std::vector<TableFileRewrite>& rewrites, const BeforeRenames& beforeRenames)
{
    for (const TableFileRewrite& rewrite : rewrites)
        if (!FindTableEntry(rewrite.tableName))
            return -1;
    std::vector<std::vector<uint8_t>> bytes(rewrites.size());
    bool changed = false;
    std::vector<HeldFileSave> saves;
    for (size_t i = 0; i < rewrites.size(); ++i)
        saves.push_back({rewrites[i].path, false,
                         [&bytes, i](int fd) { return WriteAll(fd, bytes[i].data(), bytes[i].size()); },
                         [&, i](int heldFd) {
                             size_t size = 0;
                             if (!ReadBytes(rewrites[i].path, heldFd, bytes[i], size, SIZE_MAX))
                                 return false;
                             bytes[i].resize(size);
                             if (rewrites[i].change(bytes[i]))
                                 changed = true;
                             return true;
                         }});
    const int rc = SaveHeldFiles(saves, beforeRenames);
    if (rc == 0 && changed)
        RecordWritten();
    return rc;
}
