/*
 * Imports a folder of the older program's files into a customer's tables in two stages. First,
 * LegacyImport builds every table in a scratch table set whose data folder is a staging folder
 * beside the customer's. It reads the universal, price style, communication, POP and POD files in
 * that order and saves each table as it is made. Only if all of that succeeds are the staged
 * tables moved over the customer's through RewriteTableFiles. A journal is written before the
 * first rename, so that FinishStoppedImport can finish the renames, removals and settings after a
 * stop. LegacyFolder finds files by name regardless of case, and ImportLegacyBrandsFile adds
 * library names to a brand list directly.
 */
#include "app/LegacyImport.h"

#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/Names.h"
#include "platform/SafeSave.h"
#include "store/TableLock.h"
#include "store/VolumeConversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// 64 MiB: no legacy file or brand library is read past this many bytes.
constexpr qint64 kMaxLegacyFileSize = qint64(64) << 20;

// Beside the customer's tables while an import puts its own in place. A line per step:
// "rename <temporary> <table>", "remove <table>", "setting <key of [System]> <integer>".
const char* const kImportJournal = ".import.journal";
// ParseImportJournal refuses any journal whose first line is not exactly this one.
const char* const kJournalFirstLine = "Corvane import journal";
// The settings an import reads, which go with its tables.
const char* const kImportedSettings[] = {"NumberOfCCPs", "ComPort", "BaudRate", "BlackBox", "CurrentSystem"};
// Matches the template Run gives QTemporaryDir, so FinishStoppedImport can find a staging folder
// that a stopped import left.
const QString kStagingPrefix = QStringLiteral(".import-");
// A journal larger than 1 MiB is not read, and is treated as one that does not parse.
constexpr qint64 kMaxJournalSize = qint64(1) << 20;

// Holds the steps in the order FinishStoppedImport does them: renames, then removals, then
// settings.
struct ImportJournal {
    std::vector<std::pair<std::string, std::string>> renames; // temporary, table
    std::vector<std::string> removals;
    std::vector<std::pair<std::string, int>> settings;
};

// Fields are separated by single spaces and every line, the last included, ends in LF.
// ParseImportJournal needs both of these to split the text back into the same steps.
std::string FormatImportJournal(const ImportJournal& journal)
{
    std::string text = std::string(kJournalFirstLine) + "\n";
    for (const auto& [temporary, table] : journal.renames)
        text += "rename " + temporary + " " + table + "\n";
    for (const std::string& table : journal.removals)
        text += "remove " + table + "\n";
    for (const auto& [key, value] : journal.settings)
        text += "setting " + key + " " + std::to_string(value) + "\n";
    return text;
}

// A table of the data folder, as a journal may name it: nothing else is ever touched for it.
bool IsTableFileName(const std::string& name)
{
    // With more than 3 characters there is at least one before ".db", so "x.db" passes and ".db"
    // alone does not.
    return IsSafeFileName(name) && name.find(' ') == std::string::npos && name.size() > 3 &&
           name.compare(name.size() - 3, 3, ".db") == 0;
}

// The journal as written, or nothing for one that is not: a line of another form, a name that is
// not a table's or a temporary file that is not one of its table.
std::optional<ImportJournal> ParseImportJournal(const QByteArray& bytes)
{
    // A journal cut short by a stop lacks its final LF, so its last piece is not empty. The whole
    // journal is then refused rather than done in part.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2 || lines.front() != kJournalFirstLine || !lines.back().isEmpty())
        return std::nullopt;
    ImportJournal journal;
    // Only the lines between the first line and the empty last piece are read. A blank line in
    // between splits into one field, matches no form and refuses the journal.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        const std::string a = f.value(1).toStdString(), b = f.value(2).toStdString();
        // A rename is accepted only when TargetOfTemporary of the temporary name gives back the
        // table, so the journal can rename only a temporary file of that very table.
        if (f.size() == 3 && f[0] == "rename" && IsTableFileName(b) && TargetOfTemporary(a) == b) {
            journal.renames.push_back({a, b});
        } else if (f.size() == 2 && f[0] == "remove" && IsTableFileName(a)) {
            journal.removals.push_back(a);
        } else if (f.size() == 3 && f[0] == "setting" &&
                   std::find(std::begin(kImportedSettings), std::end(kImportedSettings), a) != std::end(kImportedSettings)) {
            // A setting value that is not an integer refuses the whole journal, not just its line.
            bool number = false;
            const int value = f[2].toInt(&number);
            if (!number)
                return std::nullopt;
            journal.settings.push_back({a, value});
        } else {
            return std::nullopt;
        }
    }
    return journal;
}

// Waits until the file just saved at `path`, and its name in `folder`, are on the disk.
bool OnDisk(const std::string& path, const std::string& folder)
{
    // The file is opened read-only only to get a descriptor for SyncToDisk. A failed open counts
    // as not on disk.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncToDisk(fd, folder);
    ::close(fd);
    return synced;
}

// The registered table of a file the import writes.
std::string_view TableNameOfFile(const std::string& name)
{
    // Files shared by all systems are matched by exact name, and per-node files by a part of their
    // name, the first part found deciding. An unknown name gives an empty view.
    static const std::pair<const char*, const char*> wide[] = {
        {kBrandsFile, kTableBrandList},   {kButtonGroupsFile, kTableButtonGroups},
        {kPriceStylesFile, kTablePriceStyles}, {kPriceLevelsFile, kTablePriceLevels},
        {kPricesFile, kTablePrices},      {kPourStylesFile, kTablePourStyles},
        {kSizesFile, kTableSizes},        {kSystemsFile, kTableSystems}};
    for (const auto& [file, table] : wide)
        if (name == file)
            return table;
    static const std::pair<const char*, const char*> perNode[] = {
        {"pumps_node", kTablePumps}, {"buttons_node", kTableButtons}, {"recipes_node", kTableRecipes}, {"status.db", kTableStatus}};
    for (const auto& [part, table] : perNode)
        if (name.find(part) != std::string::npos)
            return table;
    return {};
}

QString NodeFileName(const char* kind, int nodeNumber)
{
    // The node number is padded to three digits: node 3 of "POPDATA" gives "POPDATA.003".
    return QString::asprintf("%s.%03d", kind, nodeNumber);
}

template <size_t N>
void SetModelName(char (&member)[N], std::string_view text)
{
    // Copies at most N - 1 bytes and zero-fills the rest, so the field always ends in a NUL. For
    // example, with N = 8, "PUMP ROOM" is stored as "PUMP RO".
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(member, text.data(), n);
    std::memset(member + n, 0, N - n);
}

float Millilitres(double ounces, uint8_t measurementSystem)
{
    return float(OuncesToMillilitres(ounces, measurementSystem));
}

template <class R>
const R* FindByName(const std::vector<R>& table, int32_t count, std::string_view name)
{
    // Only the first count records are searched, with count bounded to 0..table.size(). Names are
    // compared exactly, case included.
    const size_t n = std::min(size_t(std::max(count, 0)), table.size());
    for (size_t i = 0; i < n; ++i)
        if (RecordText(table[i].name) == name)
            return &table[i];
    return nullptr;
}
// The id of the record of `table` (its first `count`) with this name, else of a new record
// appended to `grown` with the id after `nextId`; `added` tells which.
template <class R>
int32_t IdOfName(const std::vector<R>& table, int32_t count, std::vector<R>& grown, int32_t& nextId,
                 std::string_view name, bool* added = nullptr, size_t width = R::kNameField)
{
    if (added)
        *added = false;
    // When table and grown are the same vector, as ReadPop passes them, a name added earlier in
    // the same pass is found again; otherwise every new name gets a new record.
    if (const R* known = FindByName(table, count, name))
        return known->id;
    R r;
    // nextId is raised before use, so when it starts at 12 the first new record gets id 13.
    r.id = ++nextId;
    // The stored name is cut to width bytes; ReadButtonGroups passes 20.
    SetRecordText(r.name, name.substr(0, width));
    grown.push_back(r);
    if (added)
        *added = true;
    return r.id;
}

// Records numbered 1, 2, ... in slot order for the names that are not empty; ids[slot] gets the
// id of the slot's record, 0 for an empty slot.
template <class R, size_t N>
std::vector<R> RecordsOfNames(const std::array<std::string, N>& names, int32_t* ids)
{
    std::vector<R> records;
    for (size_t slot = 0; slot < N; ++slot) {
        // Ids follow the records, not the slots: names in slots 0 and 2 get ids 1 and 2, and the
        // empty slot 1 gets 0.
        ids[slot] = 0;
        if (names[slot].empty())
            continue;
        R r;
        r.id = int32_t(records.size()) + 1;
        SetRecordText(r.name, names[slot]);
        records.push_back(r);
        ids[slot] = r.id;
    }
    return records;
}
} // namespace

// ---- The folder -----------------------------------------------------------------------------

LegacyFolder::LegacyFolder(const QString& path) : path_(path)
{
    // The listing is taken once, hidden and system entries included, so later lookups see the
    // folder as it was when the object was made.
    entries_ = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString LegacyFolder::Find(const QString& name) const
{
    if (path_.isEmpty())
        return QString();
    // An exact match wins over a case-insensitive one; otherwise the first entry that matches
    // regardless of case is used.
    if (entries_.contains(name))
        return path_ + "/" + name;
    for (const QString& entry : entries_)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return path_ + "/" + entry;
    return QString();
}

std::optional<QByteArray> LegacyFolder::Read(const QString& name) const
{
    const QString path = Find(name);
    // Only a plain file: a pipe or a device could keep the read from ever ending.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "corvane: cannot read %s; it is passed over\n", qPrintable(path));
        return std::nullopt;
    }
    // Asked for the most it may hold, the read would first reserve all of it for every file.
    return file.read(std::min<qint64>(file.size(), kMaxLegacyFileSize));
}

LegacyFolder LegacyFolder::Sub(const QString& name) const
{
    const QString path = Find(name);
    // The isDir check keeps a plain file with the folder's name from being used as a folder.
    return path.isEmpty() || !QFileInfo(path).isDir() ? LegacyFolder() : LegacyFolder(path);
}

std::string ReadLegacyCustomerNameIn(const QString& folder)
{
    std::optional<QByteArray> bytes = LegacyFolder(folder).Read("CUSTOMER.QV");
    return bytes ? ReadLegacyCustomerName(*bytes) : std::string();
}

// ---- The import -------------------------------------------------------------------------------

LegacyImport::LegacyImport(CustomerTables& tables, SystemModel& model)
    : target_(tables), m_(model), scratch_(model)
{
    // Registered once here, while each Run points the scratch set at a new staging folder.
    scratch_.RegisterTables();
}

LegacyImportResult LegacyImport::Run(const QString& folderPath)
{
    // Cleared so that Stored keeps the first failure of this run only.
    failedFile_.clear();
    const QString dataDir = QFile::decodeName(QByteArray::fromStdString(target_.TableDataDir()));
    // The folder the new tables are built in lies beside the customer's tables, so that putting
    // them in place moves nothing across file systems; it goes with everything in it.
    QTemporaryDir staging(dataDir + "/.import-XXXXXX");
    // An empty failed file here leads LegacyImportFailureText to report the customer's folder as
    // not writable, not a table.
    if (!staging.isValid())
        return {false, std::string(), std::string()};
    scratch_.SetDataDir(QFile::encodeName(staging.path()).toStdString());
    scratch_.currentTime = target_.currentTime;
    const bool built = Import(LegacyFolder(folderPath));
    // The scratch tables are unloaded before the staged files are read back, whether or not the
    // build succeeded.
    scratch_.UnloadTables();
    if (!built)
        return {false, failedFile_, std::string()};
    std::string notRemoved;
    TableStore::Refusal refusal = TableStore::Refusal::none;
    const std::string notPut = PutTablesInPlace(staging.path(), notRemoved, refusal);
    if (!notPut.empty())
        return {false, notPut, std::string(), refusal};
    // Only the systems table is read back. The current system is set to 0, which matches the
    // CurrentSystem value of 0 written into the journal.
    target_.UnloadTables();
    if (target_.LoadSystems() != 0)
        std::fprintf(stderr, "corvane: the imported systems.db could not be read back\n");
    m_.currentSystem = 0;
    return {true, std::string(), notRemoved};
}

// Returns whether result is 0, and keeps only the first failing file name so that later failures
// in the same run do not hide it.
bool LegacyImport::Stored(int result, const std::string& file)
{
    if (result != 0 && failedFile_.empty())
        failedFile_ = file;
    return result == 0;
}

bool LegacyImport::Import(const LegacyFolder& folder)
{
    t_.UnloadTables();
    if (!Stored(t_.LoadSystems(), kSystemsFile))
        return false;

    // Read first, because numberOfCCPs bounds every later loop over systems. Without UNIVERSL.QV
    // the model's count is kept.
    ReadUniversal(folder);
    // This fills legacyPriceStyleMap, which ReadButtonPrices uses for every POD, so it must come
    // before the PODs.
    if (!ReadPriceStyles(folder))
        return false;

    const int systems = m_.numberOfCCPs;
    std::vector<LegacyFolder> systemFolders;
    for (int s = 0; s < systems; ++s)
        systemFolders.push_back(s == 0 ? folder : folder.Sub(QStringLiteral("Sys") + QChar('A' + s)));

    for (int s = 0; s < systems; ++s)
        ReadComm(s, systemFolders[size_t(s)]);
    for (int s = 0; s < systems; ++s) {
        SystemRecord& system = m_.systems[s];
        // Every working node slot is emptied before any POP or POD file is read, so only nodes
        // that have a file become POPs or PODs. The controller slot is named "System A", "System
        // B" and so on.
        for (int j = 0; j < kWorkingNodes; ++j)
            system.nodeSlots[j].type = kNodeEmpty;
        system.nodeSlots[kControllerIndex].type = kNodeController;
        SetModelName(system.nodes[kControllerIndex].name, std::string("System ") + char('A' + s));
    }
    // Every POP comes first: a POD's NULL pumps are counted on from its POP's pumps.
    for (int s = 0; s < systems; ++s)
        for (int n = 1; n <= kWorkingNodes; ++n)
            if (!ReadPop(s, n, systemFolders[size_t(s)]))
                return false;
    for (int s = 0; s < systems; ++s) {
        for (int n = 1; n <= kWorkingNodes; ++n)
            if (!ReadPod(s, n, systemFolders[size_t(s)]))
                return false;
        // Each system's node status is saved after all of its PODs.
        if (!Stored(t_.SaveNodeStatus(s), NodeStatusFileName(s)))
            return false;
    }

    // Saving the systems clears the Black Box setting, so the shared line lives on in the
    // systems' addresses.
    if (m_.blackBox)
        for (int s = 0; s < std::min(systems, 8); ++s)
            m_.systems[s].blackBoxAddress = uint8_t(s + 1);
    return Stored(t_.SaveSystems(), kSystemsFile);
}

std::string LegacyImport::PutTablesInPlace(const QString& stagingDir, std::string& notRemoved,
                                           TableStore::Refusal& refusal)
{
    const QString dataDir = QFile::decodeName(QByteArray::fromStdString(target_.TableDataDir()));
    auto inDataDir = [&](const QString& name) { return QFile::encodeName(dataDir + "/" + name).toStdString(); };
    // Sorted by name, so the rewrites and the journal's renames pair up at the same index.
    const QStringList staged = QDir(stagingDir).entryList({"*.db"}, QDir::Files | QDir::Hidden, QDir::Name);
    // An empty staging folder means no table was saved, and this is reported under the systems
    // table.
    if (staged.isEmpty())
        return kSystemsFile;

    std::vector<std::vector<uint8_t>> bytes(size_t(staged.size()));
    std::vector<TableStore::TableFileRewrite> rewrites;
    size_t reached = 0;
    for (qsizetype i = 0; i < staged.size(); ++i) {
        QFile file(stagingDir + "/" + staged[i]);
        if (!file.open(QIODevice::ReadOnly))
            return staged[i].toStdString();
        const QByteArray content = file.readAll();
        // A short read stops the import and names the table.
        if (content.size() != file.size())
            return staged[i].toStdString();
        bytes[size_t(i)].assign(content.begin(), content.end());
        // Each rewrite's producer copies the staged bytes and sets reached to its index + 1, so a
        // failure can name the last table reached.
        rewrites.push_back({inDataDir(staged[i]), TableNameOfFile(staged[i].toStdString()),
                            [&bytes, &reached, i](std::vector<uint8_t>& b) {
                                reached = size_t(i) + 1;
                                b = bytes[size_t(i)];
                                return true;
                            }});
    }

    // The customer's tables that the import made no new one of go once the new ones are in place;
    // until then they are held, so that none is in use elsewhere when it goes.
    std::vector<std::pair<std::string, int>> dropped;
    auto release = [&dropped] {
        for (const auto& [path, fd] : dropped)
            ::close(fd);
    };
    const QStringList old = QDir(dataDir).entryList({"*.db"}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : old) {
        if (staged.contains(name))
            continue;
        // A table with no new counterpart that cannot be held stops the import under its own name.
        // Every table held so far is released first.
        const int fd = OpenTableFd(inDataDir(name), TableOpen::Hold);
        if (fd < 0) {
            release();
            return name.toStdString();
        }
        dropped.push_back({inDataDir(name), fd});
    }

    // Once every new table is on the disk beside the one it replaces, and before the first rename,
    // the journal says what is left to do: a stop between the renames is finished from it at the
    // next load of the folder.
    const std::string journal = inDataDir(kImportJournal);
    // Pairs each temporary name, in the order given, with the staged table at the same index, and
    // lists every held table as a removal and each imported setting. It then saves the journal and
    // syncs it and its folder.
    auto noteRenames = [&](const std::vector<std::string>& temporaries) {
        ImportJournal note;
        for (size_t i = 0; i < temporaries.size() && i < size_t(staged.size()); ++i)
            note.renames.push_back({std::filesystem::path(temporaries[i]).filename().string(),
                                    staged[qsizetype(i)].toStdString()});
        for (const auto& [path, fd] : dropped)
            note.removals.push_back(std::filesystem::path(path).filename().string());
        // As the caller saves them after the import, with system A current.
        const int values[std::size(kImportedSettings)] = {m_.numberOfCCPs, m_.comPort, m_.baudRate, m_.blackBox ? 1 : 0, 0};
        for (size_t i = 0; i < std::size(kImportedSettings); ++i)
            note.settings.push_back({kImportedSettings[i], values[i]});
        return SaveFileAtomically(journal, FormatImportJournal(note)) && OnDisk(journal, target_.TableDataDir());
    };
    // A result of -1 is narrowed below to a single table. Any other failure is reported through
    // reached.
    const int rc = target_.RewriteTableFiles(rewrites, noteRenames);
    if (rc != 0) {
        release();
        // The failure is told now; a later load must not take the tables the import left for a
        // stop to finish.
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "corvane: cannot remove %s\n", journal.c_str());
        // Not held: a table in use elsewhere, not writable, or something other than a file in its
        // place; else a new one that could not be made. Otherwise the table being written.
        if (rc == -1) {
            // The table reported is one the store refused at load, which also sets refusal;
            // otherwise the first existing table that cannot be held; otherwise the first missing
            // one. If none of these applies, the fallback below uses reached.
            for (const QString& name : staged)
                if (target_.SaveRefused(inDataDir(name))) {
                    refusal = target_.RefusedBecause(inDataDir(name));
                    return name.toStdString();
                }
            QString missing;
            for (const QString& name : staged) {
                if (!QFileInfo::exists(dataDir + "/" + name)) {
                    missing = missing.isEmpty() ? name : missing;
                    continue;
                }
                const int fd = OpenTableFd(inDataDir(name), TableOpen::Hold);
                if (fd < 0)
                    return name.toStdString();
                ::close(fd);
            }
            if (!missing.isEmpty())
                return missing.toStdString();
        }
        // reached is 0 when no producer ran, and the first staged table is named then. A reached
        // of 3 names staged[2].
        return staged[qsizetype(reached ? reached - 1 : 0)].toStdString();
    }
    // The new tables are in place: a table that cannot go now is told, never put back.
    for (const auto& [path, fd] : dropped)
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && notRemoved.empty())
            notRemoved = std::filesystem::path(path).filename().string();
    release();
    // A journal left behind is reported only when no table was.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT && notRemoved.empty())
        notRemoved = kImportJournal;
    return std::string();
}

namespace {
QString ShownTable(const QString& dataDir, const std::string& file)
{
    // The path is shown with native separators, with the file name decoded from its on-disk
    // encoding.
    return QDir::toNativeSeparators(dataDir + "/" + QFile::decodeName(QByteArray::fromStdString(file)));
}
} // namespace

QString LegacyImportFailureText(const LegacyImportResult& result, const QString& dataDir)
{
    // A refusal from the store decides the text first. An empty failed file means the staging
    // folder failed, not a table.
    if (result.refusal != TableStore::Refusal::none)
        return "The Dravik data was not imported: the table " + ShownTable(dataDir, result.failedFile) +
               (result.refusal == TableStore::Refusal::damaged
                    ? " was found damaged when the customer was loaded and could not be repaired"
                    : " could not be read when the customer was loaded") +
               ", so nothing is written over it until Corvane is started again.\r\n\r\nThe customer's files "
               "were left as they were.";
    if (result.failedFile.empty())
        return "The Dravik data was not imported: the customer's folder " + QDir::toNativeSeparators(dataDir) +
               " could not be written.\r\n\r\nThe customer's files were left as they were. Your computer is either "
               "out of disk space or you do not have proper permissions.";
    return "The Dravik data was not imported: the table " + ShownTable(dataDir, result.failedFile) +
           " could not be written.\r\n\r\nThe customer's files were left as they were. Your computer is either out "
           "of disk space, or the file is in use, or you do not have proper permissions.";
}

QString LegacyImportLeftoverText(const LegacyImportResult& result, const QString& dataDir)
{
    if (result.notRemoved.empty())
        return QString();
    // This journal must go before the next start, because FinishStoppedImport acts on any journal
    // it finds.
    if (result.notRemoved == kImportJournal)
        return "The file " + ShownTable(dataDir, result.notRemoved) +
               " could not be removed; it should be deleted by hand before Corvane is started again.";
    return "The earlier table " + ShownTable(dataDir, result.notRemoved) +
           " could not be removed; it belongs to the earlier data and should be deleted by hand.";
}

void LegacyImport::ReadUniversal(const LegacyFolder& folder)
{
    // Without the file, the model's count and baud rate stay as they are.
    std::optional<QByteArray> bytes = folder.Read("UNIVERSL.QV");
    if (!bytes)
        return;
    const LegacyUniversal u = ReadLegacyUniversalFile(*bytes);
    // The number of systems indexes the 26-entry systems arrays.
    m_.numberOfCCPs = std::clamp(u.numberOfCCPs, 1, kMaxSystems);
    // The baud rate is kept as read. ReadComm copies it to each system that has a COMMNUM file.
    m_.baudRate = u.baudRate;
}

bool LegacyImport::ReadPriceStyles(const LegacyFolder& folder)
{
    // Cleared first so that, without PRCSTYLE.QV, every slot maps to price style 0.
    std::fill(std::begin(legacyPriceStyleMap), std::end(legacyPriceStyleMap), 0);
    std::optional<QByteArray> bytes = folder.Read("PRCSTYLE.QV");
    if (!bytes)
        return true;
    const LegacyPriceStyles file = ReadLegacyPriceStylesFile(*bytes);

    const std::vector<PriceStyleRecord> styles = RecordsOfNames<PriceStyleRecord>(file.styles, legacyPriceStyleMap);
    int32_t levelIds[kLegacyPriceLevels] = {};
    const std::vector<PriceLevelRecord> levels = RecordsOfNames<PriceLevelRecord>(file.levels, levelIds);
    if (styles.empty() || levels.empty()) {
        // Nothing is stored, so no button may name a price style of this file.
        std::fill(std::begin(legacyPriceStyleMap), std::end(legacyPriceStyleMap), 0);
        return true;
    }
    // Prices are laid out style-major. With 2 levels, index i is style i / 2 + 1 and level i % 2 +
    // 1, so i = 3 is style 2, level 2.
    const int32_t levelCount = int32_t(levels.size());
    std::vector<PriceRecord> prices(styles.size() * levels.size());
    for (size_t i = 0; i < prices.size(); ++i) {
        prices[i].id = int32_t(i) + 1;
        prices[i].priceStyle = int32_t(i) / levelCount + 1;
        prices[i].priceLevel = int32_t(i) % levelCount + 1;
    }
    // Only slots whose style and level both have a name get a price. With 3 levels, style id 2 and
    // level id 1 give index (2 - 1) * 3 + 1 - 1 = 3.
    for (int s = 0; s < kLegacyPriceStyles; ++s)
        for (int size = 0; size < 3; ++size)
            for (int l = 0; l < kLegacyPriceLevels; ++l)
                if (legacyPriceStyleMap[s] && levelIds[l])
                    prices[size_t((legacyPriceStyleMap[s] - 1) * levelCount + levelIds[l] - 1)].prices[size] =
                        float(file.prices[s][size][l]);
    // The three tables are saved in order, and the first failure stops the rest.
    return Stored(t_.SavePriceStyles(styles.data(), int(styles.size())), kPriceStylesFile) &&
           Stored(t_.SavePriceLevels(levels.data(), int(levels.size())), kPriceLevelsFile) &&
           Stored(t_.SavePrices(prices.data(), int(prices.size())), kPricesFile);
}

void LegacyImport::ReadComm(int s, const LegacyFolder& folder)
{
    std::optional<QByteArray> bytes = folder.Read("COMMNUM.QV");
    if (!bytes)
        return;
    // Each system with a file takes its own port and the common baud rate. Only system A's file
    // sets the common port and the shared line.
    const LegacyComm comm = ReadLegacyCommFile(*bytes);
    // System A's port is the common one, and also its own: without the shared line the link
    // to system A is opened on the port of its own record.
    m_.systems[s].comPort = comm.comPort;
    m_.systems[s].baudRate = m_.baudRate;
    if (s != 0)
        return;
    m_.comPort = comm.comPort;
    m_.blackBox = comm.sharedLine;
    // Systems are read in order from A, so a later system's own COMMNUM.QV still sets its port
    // after this.
    if (comm.sharedLine)
        for (int i = 0; i < m_.numberOfCCPs; ++i) {
            m_.systems[i].comPort = comm.comPort;
            m_.systems[i].baudRate = m_.baudRate;
        }
}

bool LegacyImport::ReadPop(int s, int nodeNumber, const LegacyFolder& folder)
{
    // Without a POPDATA file for this node, the slot stays empty and the call succeeds.
    std::optional<QByteArray> bytes = folder.Read(NodeFileName("POPDATA", nodeNumber));
    if (!bytes)
        return true;
    const int node = nodeNumber - 1;
    SystemRecord& system = m_.systems[s];
    system.nodeSlots[node].type = kNodePop;
    SetModelName(system.nodes[node].name, "PUMP ROOM");
    const LegacyPop pop = ReadLegacyPopFile(*bytes);

    // A brand is found in the table, or among the names new in this file.
    std::vector<BrandRecord> brands(t_.brands.begin(), t_.brands.end());
    int32_t nextId = t_.brandCount;
    int32_t slotBrand[kLegacyPopNames] = {};
    for (int k = 0; k < kLegacyPopNames; ++k) {
        const std::string& name = pop.names[size_t(k)];
        if (!name.empty())
            slotBrand[k] = IdOfName(brands, int32_t(brands.size()), brands, nextId, name);
    }

    // pumpCount is already bounded to 0..160 and becomes the node's output count.
    const int pumps = pop.pumpCount;
    system.nodes[node].outputCount = pumps;
    if (!Stored(t_.LoadPumps(s, node, pumps), PumpsFileName(s, nodeNumber)) ||
        !Stored(t_.LoadNullPumps(s, node), NullPumpsFileName(s, nodeNumber)))
        return false;
    std::vector<PumpRecord>& pumpTable = t_.pumps[node];
    std::vector<PumpRecord>& nullTable = t_.nullPumps[node];
    // The loaded tables may hold fewer records than the file counts, so only as many as both have
    // are set.
    const size_t pumpsKept = std::min(size_t(pumps), pumpTable.size());
    const size_t nullsKept = std::min(size_t(pop.nullPumpCount), nullTable.size());
    for (size_t k = 0; k < pumpsKept; ++k) {
        pumpTable[k].brand = slotBrand[k];
        // Bottle size and cost are zeroed so that, without a POPREP file, no earlier values
        // remain.
        pumpTable[k].bottleSize = 0;
        pumpTable[k].bottleCost = 0;
    }
    for (size_t k = 0; k < nullsKept; ++k) {
        // The NULL pumps' brands are the names after the pumps': with 40 pumps, NULL pump 0 takes
        // name slot 40.
        nullTable[k].brand = slotBrand[size_t(pumps) + k];
        nullTable[k].bottleSize = 0;
        nullTable[k].bottleCost = 0;
    }
    if (std::optional<QByteArray> report = folder.Read(NodeFileName("POPREP", nodeNumber))) {
        const std::vector<LegacyBottle> bottles =
            ReadLegacyPopReportFile(*report, pumps + pop.nullPumpCount);
        for (size_t k = 0; k < pumpsKept; ++k) {
            pumpTable[k].bottleSize = float(bottles[k].size);
            pumpTable[k].bottleCost = float(bottles[k].cost);
        }
        // The NULL pumps' bottles follow the pumps'.
        for (size_t k = 0; k < nullsKept; ++k) {
            nullTable[k].bottleSize = float(bottles[size_t(pumps) + k].size);
            nullTable[k].bottleCost = float(bottles[size_t(pumps) + k].cost);
        }
    }
    // All four steps must succeed, and the first failing file is the one Stored keeps.
    return Stored(t_.SavePumps(s, node, pumpTable.data(), t_.pumpCount[node]), PumpsFileName(s, nodeNumber)) &&
           Stored(t_.SaveNullPumps(s, node, nullTable.data(), t_.nullPumpCount[node]), NullPumpsFileName(s, nodeNumber)) &&
           Stored(t_.SaveBrandList(brands.data(), int(brands.size())), kBrandsFile) &&
           Stored(t_.LoadBrandList(), kBrandsFile);
}

bool LegacyImport::ReadPod(int s, int nodeNumber, const LegacyFolder& folder)
{
    std::optional<QByteArray> bytes = folder.Read(NodeFileName("PODDATA", nodeNumber));
    if (!bytes)
        return true;
    const int node = nodeNumber - 1;
    SystemRecord& system = m_.systems[s];
    system.nodeSlots[node].type = kNodePod;
    const LegacyPod pod = ReadLegacyPodFile(*bytes);
    // At most 256. It becomes the node's output count and the number of button records loaded.
    const int count = pod.buttonCount;
    system.nodes[node].outputCount = count;
    if (!Stored(t_.LoadButtons(s, node, count), ButtonsFileName(s, nodeNumber)))
        return false;
    std::vector<ButtonRecord>& buttons = t_.buttons[node];
    const size_t kept = std::min(size_t(count), buttons.size());

    // Pour styles are matched against the table only: a name new twice in one file is new twice.
    std::vector<PourStyleRecord> styles(t_.pourStyles.begin(), t_.pourStyles.end());
    int32_t styleIds[kLegacyPourStyles] = {};
    int32_t nextStyle = t_.pourStyleCount;
    for (int slot = 0; slot < kLegacyPourStyles; ++slot) {
        const std::string& name = pod.pourStyleNames[size_t(slot)];
        if (!name.empty())
            styleIds[slot] = IdOfName(t_.pourStyles, t_.pourStyleCount, styles, nextStyle, name);
    }

    int32_t recipeIds[kLegacyCocktails] = {};
    // Recipes are made fresh from this file's names and numbered from 1 in slot order.
    std::vector<RecipeRecord> recipes = RecordsOfNames<RecipeRecord>(pod.cocktailNames, recipeIds);
    for (int slot = 0; slot < kLegacyCocktails; ++slot) {
        if (!recipeIds[slot])
            continue;
        for (int i = 0; i < kLegacyIngredients; ++i) {
            const int32_t button = pod.ingredientButtons[slot][i];
            // An ingredient names a button by its number 1..count; anything else, such as 0 or
            // 300, gives 0.
            recipes[size_t(recipeIds[slot]) - 1].ingredientButtons[i] = button >= 1 && button <= count ? button : 0;
        }
    }

    for (size_t b = 0; b < kept; ++b) {
        const LegacyButton& from = pod.buttons[b];
        ButtonRecord& r = buttons[b];
        // A NULL pump button keeps its legacy number in pump for now. Below, that number is turned
        // into an index of the connected POP's NULL pumps.
        r.nullPump = from.nullPump != 0 ? 1 : 0;
        if (from.nullPump != 0)
            r.pump = from.nullPump;
        // Slot 6 marks a cocktail button and gives pour style -1. A slot outside 0..5 gives pour
        // style 0, and so does a slot whose name was empty.
        if (from.pourStyleSlot == kLegacyCocktailButton)
            r.pourStyle = -1;
        else if (from.pourStyleSlot >= 0 && from.pourStyleSlot < kLegacyPourStyles)
            r.pourStyle = styleIds[from.pourStyleSlot];
        else
            r.pourStyle = 0;
        // A cocktail button pours from no pump or solenoid. One whose cocktail slot lies outside
        // 0..49, such as 76, becomes a plain button with no pour style or recipe.
        if (r.pourStyle == -1) {
            r.pump = 0;
            r.solenoid = 0;
            if (from.cocktailSlot >= 0 && from.cocktailSlot < kLegacyCocktails) {
                // A slot with an empty cocktail name gives recipe 0.
                r.recipe = recipeIds[from.cocktailSlot];
            } else {
                r.pourStyle = 0;
                r.recipe = 0;
            }
        } else {
            r.recipe = 0;
            r.solenoid = from.solenoid;
            if (from.nullPump == 0)
                r.pump = from.pump;
        }
    }

    const int32_t connected = pod.connectedPop;
    // Only POP numbers 1..kWorkingNodes are kept; any other value gives 0.
    system.nodes[node].connectedPop = connected >= 1 && connected <= kWorkingNodes ? connected : 0;

    // The amounts go to the style whose id the slot got, searched in the grown copy because the id
    // may be new. Ounces are converted by the model's measurement system.
    for (int slot = 0; slot < kLegacyPourStyles; ++slot) {
        if (!styleIds[slot])
            continue;
        for (PourStyleRecord& style : styles)
            if (style.id == styleIds[slot])
                for (int size = 0; size < kPourSizes; ++size)
                    style.amounts[size] = Millilitres(pod.pourStyleAmounts[slot][size], m_.measurementSystem);
    }
    for (int slot = 0; slot < kLegacyCocktails; ++slot) {
        if (!recipeIds[slot])
            continue;
        RecipeRecord& recipe = recipes[size_t(recipeIds[slot]) - 1];
        for (int size = 0; size < kPourSizes; ++size)
            for (int i = 0; i < kLegacyIngredients; ++i)
                recipe.amounts[i][size] = Millilitres(pod.cocktailAmounts[slot][size][i], m_.measurementSystem);
    }

    // The older program numbers a NULL pump on from its POP's pumps. Without a POP on the
    // line, or with a number that is not one of the POP's NULL pumps, the button gets none.
    const int pop = system.nodes[node].connectedPop - 1;
    // connectedPop 0 gives pop -1 and fails here. A slot that is not a POP gives no pumps.
    const bool popValid = pop >= 0 && system.nodeSlots[pop].type == kNodePop;
    const int32_t popPumps = popValid ? system.nodes[pop].outputCount : 0;
    for (size_t b = 0; b < kept; ++b) {
        ButtonRecord& r = buttons[b];
        if (r.nullPump != 1)
            continue;
        // With 40 pumps on the POP, legacy number 43 gives NULL pump 3. A number of 40 or less, or
        // above kMaxOutputs, clears the button's NULL pump and pump.
        if (popValid && r.pump > popPumps && r.pump <= kMaxOutputs) {
            r.pump -= popPumps;
        } else {
            r.nullPump = 0;
            r.pump = 0;
        }
    }

    if (!Stored(t_.SavePourStyles(styles.data(), int(styles.size())), kPourStylesFile) ||
        !Stored(t_.LoadPourStyles(), kPourStylesFile))
        return false;
    // A failure in REPGROUP stops the import; BUTNPRC cannot fail.
    if (std::optional<QByteArray> groups = folder.Read(NodeFileName("REPGROUP", nodeNumber)))
        if (!ReadButtonGroups(s, node, *groups))
            return false;
    if (std::optional<QByteArray> prices = folder.Read(NodeFileName("BUTNPRC", nodeNumber)))
        ReadButtonPrices(node, *prices);
    // Only the kept buttons are saved, not the count the file gave.
    if (!Stored(t_.SaveButtons(s, node, buttons.data(), int(kept)), ButtonsFileName(s, nodeNumber)) ||
        !Stored(t_.SaveRecipes(s, node, recipes.data(), int(recipes.size())), RecipesFileName(s, nodeNumber)))
        return false;
    // The node's buttons are freed after saving, and the solenoid index is emptied with them, so
    // it holds no pointers into the freed vector.
    t_.buttonCount[node] = 0;
    std::vector<ButtonRecord>().swap(buttons);
    std::vector<ButtonRecord*>().swap(t_.buttonBySolenoid[node]);
    return true;
}

bool LegacyImport::ReadButtonGroups(int s, int node, const QByteArray& bytes)
{
    std::vector<ButtonRecord>& buttons = t_.buttons[node];
    // A slot is read for every loaded button of the node.
    const LegacyButtonGroups file = ReadLegacyButtonGroupsFile(bytes, int(buttons.size()));
    std::vector<ButtonGroupRecord> groups(t_.buttonGroups.begin(), t_.buttonGroups.end());
    int32_t ids[kLegacyButtonGroups] = {};
    int32_t nextId = t_.buttonGroupCount;
    int added = 0;
    for (int slot = 0; slot < kLegacyButtonGroups; ++slot) {
        const std::string& name = file.names[size_t(slot)];
        if (name.empty())
            continue;
        bool isNew = false;
        // Names are matched against the loaded groups and cut to 20 bytes when new, and each new
        // one is counted.
        ids[slot] = IdOfName(t_.buttonGroups, t_.buttonGroupCount, groups, nextId, name, &isNew, 20);
        added += isNew ? 1 : 0;
    }
    // When exactly one group is new, the node is named after the last named slot, cut to 30 bytes,
    // whichever slot was the new one.
    if (added == 1) {
        for (int slot = kLegacyButtonGroups - 1; slot >= 0; --slot)
            if (!file.names[size_t(slot)].empty()) {
                SetModelName(m_.systems[s].nodes[node].name, std::string_view(file.names[size_t(slot)]).substr(0, 30));
                break;
            }
    }
    // The groups are saved and loaded again only when something was added.
    if (added > 0 && (!Stored(t_.SaveButtonGroups(groups.data(), int(groups.size())), kButtonGroupsFile) ||
                      !Stored(t_.LoadButtonGroups(), kButtonGroupsFile)))
        return false;
    // A button with no slot keeps its group. A slot whose name was empty gives group 0.
    for (size_t b = 0; b < buttons.size(); ++b)
        if (file.groupSlots[b])
            buttons[b].buttonGroup = ids[*file.groupSlots[b]];
    return true;
}

void LegacyImport::ReadButtonPrices(int node, const QByteArray& bytes)
{
    std::vector<ButtonRecord>& buttons = t_.buttons[node];
    const std::vector<std::optional<int>> priceSlots = ReadLegacyButtonPricesFile(bytes, int(buttons.size()));
    for (size_t b = 0; b < buttons.size(); ++b)
        buttons[b].priceStyle = priceSlots[b] ? legacyPriceStyleMap[*priceSlots[b]] : 0;
}

// ---- An import stopped part-way -------------------------------------------------------------

StoppedImport FinishStoppedImport(const QString& dataDir)
{
    // First completes the steps of any journal found, then removes what stopped imports left in
    // the folder. The result tells whether a journal was finished, what could not be finished, and
    // the first leftover that stayed.
    StoppedImport stopped;
    const std::string folder = QFile::encodeName(dataDir).toStdString();
    auto inFolder = [&](const std::string& name) { return folder + "/" + name; };
    const std::string journalPath = inFolder(kImportJournal);
    QFile journalFile(QFile::decodeName(journalPath.c_str()));
    if (journalFile.exists()) {
        // Every new table was on the disk before the journal was: the import is finished forward.
        std::optional<ImportJournal> journal;
        // A journal that cannot be opened, is over 1 MiB or does not parse is left as found,
        // together with everything it names, and reported.
        if (journalFile.open(QIODevice::ReadOnly) && journalFile.size() <= kMaxJournalSize)
            journal = ParseImportJournal(journalFile.readAll());
        journalFile.close();
        if (!journal) {
            stopped.notFinished = kImportJournal;
            return stopped; // what the journal names stays for it, as it was found
        }
        struct stat st{};
        // A temporary that no longer exists was already renamed and is passed over. Removals take
        // ENOENT as done, so the steps can run again after a second stop.
        for (const auto& [temporary, table] : journal->renames)
            if (::lstat(inFolder(temporary).c_str(), &st) == 0 &&
                ::rename(inFolder(temporary).c_str(), inFolder(table).c_str()) != 0) {
                stopped.notFinished = table;
                return stopped;
            }
        for (const std::string& table : journal->removals)
            if (::unlink(inFolder(table).c_str()) != 0 && errno != ENOENT) {
                stopped.notFinished = table;
                return stopped;
            }
        // If settings.ini does not load, Save is not called, and the import is reported as not
        // finished.
        IniFile settings(dataDir + "/settings.ini");
        bool saved = settings.Load();
        for (const auto& [key, value] : journal->settings)
            settings.WriteInteger("System", QString::fromStdString(key), value);
        saved = saved && settings.Save();
        if (!saved) {
            stopped.notFinished = "settings.ini";
            return stopped;
        }
        // The journal goes only after all of its steps, so a stop before this point repeats them
        // at the next load.
        if (::unlink(journalPath.c_str()) != 0) {
            stopped.notFinished = kImportJournal;
            return stopped;
        }
        stopped.finished = true;
    }

    // What an import stopped before its journal left: its staging folder, and the temporary files
    // beside the tables and the journal. A table being saved now is held, and keeps its own.
    const QStringList entries = QDir(dataDir).entryList({kStagingPrefix + "*", "*.tmp??????"},
                                                        QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        const std::string name = QFile::encodeName(entry).toStdString();
        bool removed = true;
        // A staging folder is removed with everything in it, but only when it is a real folder and
        // not a link.
        if (entry.startsWith(kStagingPrefix)) {
            const QFileInfo info(dataDir + "/" + entry);
            if (info.isDir() && !info.isSymLink())
                removed = QDir(info.filePath()).removeRecursively();
        } else if (const std::optional<std::string> target = TargetOfTemporary(name)) {
            // Only temporaries of a table or of the journal are touched.
            if (*target != kImportJournal && !IsTableFileName(*target))
                continue;
            struct stat st{};
            const bool tableThere = ::lstat(inFolder(*target).c_str(), &st) == 0;
            // A temporary is removed only when its table is absent or can be held, and the table
            // stays held while the temporary goes.
            const int held = tableThere ? OpenTableFd(inFolder(*target), TableOpen::Hold) : -1;
            if (tableThere && held < 0)
                continue; // in use, or not this user's to replace: its temporary file is not ours
            removed = ::unlink(inFolder(name).c_str()) == 0 || errno == ENOENT;
            if (held >= 0)
                ::close(held);
        }
        // Only the first entry that could not be removed is reported.
        if (!removed && stopped.notRemoved.empty())
            stopped.notRemoved = name;
    }
    return stopped;
}

QString StoppedImportText(const StoppedImport& stopped, const QString& dataDir)
{
    QString text;
    // The finished text and the not-finished text never come together, because finished is set
    // only after every step succeeded. A leftover is added after a blank line.
    if (stopped.finished)
        text = "An import of Dravik data into this customer was stopped while it put the new tables in place. "
               "It has now been finished: the customer holds the imported data.";
    else if (!stopped.notFinished.empty())
        text = "An import of Dravik data into this customer was stopped while it put the new tables in place, and "
               "it could not be finished: " + ShownTable(dataDir, stopped.notFinished) +
               " could not be written or removed. Some tables may be new and others old; Corvane tries again at "
               "its next start.\r\n\r\nYour computer is either out of disk space or you do not have proper "
               "permissions.";
    if (!stopped.notRemoved.empty())
        text += QString(text.isEmpty() ? "" : "\r\n\r\n") + "What an earlier import left in the customer's folder, " +
                ShownTable(dataDir, stopped.notRemoved) + ", could not be removed; it may be deleted by hand.";
    return text;
}

// ---- The brand library ----------------------------------------------------------------------

int ImportLegacyBrandsFile(CustomerTables& t, const QString& path)
{
    // Only a plain file: a pipe or a device could keep the read from ever ending.
    QFile file(path);
    // -1 reports a path that is not a plain file or cannot be opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    const std::vector<std::string> names =
        ReadLegacyBrandsLibrary(file.read(std::min<qint64>(file.size(), kMaxLegacyFileSize)));
    // brandCount is bounded by the vector's size. Only that many existing brands are kept, and the
    // library's names are compared against them alone, so a name repeated in the library is added
    // each time.
    const size_t current = std::min(size_t(std::max(t.brandCount, 0)), t.brands.size());
    std::vector<BrandRecord> brands(t.brands.begin(), t.brands.begin() + std::ptrdiff_t(current));
    // New ids follow the largest existing id, not the count.
    int32_t maxId = 0;
    for (const BrandRecord& b : brands)
        maxId = std::max(maxId, b.id);
    for (const std::string& name : names) {
        const bool known = std::any_of(brands.begin(), brands.begin() + std::ptrdiff_t(current),
                                       [&](const BrandRecord& b) { return EqualsNoCaseAscii(RecordText(b.name), name); });
        if (known)
            continue;
        BrandRecord r;
        r.id = ++maxId;
        SetRecordText(r.name, name);
        brands.push_back(r);
    }
    const int saved = t.SaveBrandList(brands.data(), int(brands.size()));
    const int loaded = t.LoadBrandList();
    // A save failure is returned first; otherwise the result of loading the list again.
    return saved != 0 ? saved : loaded;
}
