// Copies between node table files: whole files, or chosen field groups record by record.
#include "platform/SafeSave.h"
#include "store/TableLock.h"
#include "store/TableStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

namespace {

// A byte range of a record that one copy option carries.
struct FieldRange {
    size_t offset;
    size_t size;
};

// The whole file, read under a read lock; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeTableFile(const std::string& path)
{
    const int fd = OpenTableFd(path, TableOpen::Read);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    const bool read = ReadAll(fd, bytes);
    ::close(fd);
    return read ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// The target's new content: its records below the source's count get the chosen ranges from
// the source record (and whatever `alsoInPlace` adds for that record); source records beyond
// the target's whole records are appended at i x size, over a cut-off tail, with the ranges not
// chosen set to 0.
std::string PatchRecords(const std::string& source, std::string target, size_t recordSize,
                         const std::vector<FieldRange>& chosen, const std::vector<FieldRange>& notChosen,
                         const std::function<std::vector<FieldRange>(const char* sourceRecord)>& alsoInPlace)
{
    const size_t sourceCount = source.size() / recordSize;
    const size_t targetCount = target.size() / recordSize;
    for (size_t i = 0; i < sourceCount; ++i) {
        const char* from = source.data() + i * recordSize;
        if (i < targetCount) {
            char* to = target.data() + i * recordSize;
            for (const FieldRange& r : chosen)
                std::memcpy(to + r.offset, from + r.offset, r.size);
            if (alsoInPlace)
                for (const FieldRange& r : alsoInPlace(from))
                    std::memcpy(to + r.offset, from + r.offset, r.size);
        } else {
            target.resize(i * recordSize);
            target.append(from, recordSize);
            char* to = target.data() + i * recordSize;
            for (const FieldRange& r : notChosen)
                std::memset(to + r.offset, 0, r.size);
        }
    }
    return target;
}

} // namespace

int TableStore::CopyDataFile(const std::string& source, const std::string& destination)
{
    const std::optional<std::string> bytes = ReadWholeTableFile(source);
    if (!bytes)
        return -1;
    return SaveHeldFile(destination, false, [&](int fd) { return WriteAll(fd, bytes->data(), bytes->size()); }) == 0
               ? 0
               : -1;
}

bool TableStore::KeepDataFile(const std::string& path, std::vector<KeptDataFile>& kept) const
{
    if (!FileExists(path)) {
        kept.push_back({path, std::nullopt});
        return true;
    }
    std::optional<std::string> bytes = ReadWholeTableFile(path);
    if (!bytes)
        return false;
    kept.push_back({path, std::move(bytes)});
    return true;
}

bool TableStore::PutBackDataFiles(const std::vector<KeptDataFile>& kept)
{
    // The first state of a file kept twice is the one it had before the step.
    std::vector<HeldFileSave> saves;
    std::vector<std::string> removed;
    std::set<std::string> seen;
    for (const KeptDataFile& file : kept) {
        if (!seen.insert(file.path).second)
            continue;
        if (!file.bytes)
            removed.push_back(file.path);
        else
            saves.push_back({file.path, false,
                             [&file](int fd) { return WriteAll(fd, file.bytes->data(), file.bytes->size()); }, {}});
    }
    bool whole = saves.empty() || SaveHeldFiles(saves) == 0;
    for (const std::string& path : removed)
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            whole = false;
    return whole;
}

namespace {

// What a copy returns when the source cannot be read, or an existing or missing target cannot
// be written.
struct CopyResults {
    int source, existing, missing;
};

using HeldSave = std::function<int(const std::string& path, const std::function<bool(int fd)>& write)>;

int CopyFieldGroups(const std::string& sourcePath, const std::string& targetPath,
                           size_t recordSize, const std::vector<std::pair<FieldRange, bool>>& groups,
                    const std::function<std::vector<FieldRange>(const char*)>& alsoInPlace, CopyResults codes,
                    const HeldSave& save)
{
    const std::optional<std::string> source = ReadWholeTableFile(sourcePath);
    if (!source)
        return codes.source;
    const bool existed = FileExists(targetPath);
    std::string target;
    if (existed) {
        std::optional<std::string> old = ReadWholeTableFile(targetPath);
        if (!old)
            return codes.existing;
        target = std::move(*old);
    }
    std::vector<FieldRange> chosen, notChosen;
    for (const auto& [range, on] : groups)
        (on ? chosen : notChosen).push_back(range);
    const std::string patched = PatchRecords(*source, std::move(target), recordSize, chosen, notChosen, alsoInPlace);
    const int rc = save(targetPath, [&](int fd) { return WriteAll(fd, patched.data(), patched.size()); });
    return rc == 0 ? 0 : existed ? codes.existing : codes.missing;
}

} // namespace

int TableStore::CopyNodeButtonsFile(int sourceSystem, int sourceNode, int targetSystem, int targetNode,
                                    bool copyButtonGroups, bool copyPlus, bool copyPourStyles, bool copyPumps,
                                    bool copySolenoids, bool copyPriceStyles, bool copyCocktails)
{
    // Byte offsets of a buttons record; number, name and the reserved bytes are never carried.
    constexpr FieldRange solenoid{25, 4}, pumps{29, 8}, recipe{37, 4}, buttonGroup{41, 4}, plus{49, 8},
        priceStyle{57, 4}, pourStyle{61, 4};
    const std::vector<std::pair<FieldRange, bool>> groups = {
        {solenoid, copySolenoids}, {pumps, copyPumps},           {recipe, copyCocktails},
        {buttonGroup, copyButtonGroups}, {plus, copyPlus}, {priceStyle, copyPriceStyles},
        {pourStyle, copyPourStyles},
    };
    // The cocktail mark goes with the cocktails into an existing record even without the pour
    // styles; an appended record carries the pour style only with the pour styles.
    auto cocktailMark = [&](const char* from) -> std::vector<FieldRange> {
        if (!copyCocktails || copyPourStyles)
            return {};
        int32_t style = 0;
        std::memcpy(&style, from + pourStyle.offset, sizeof style);
        return style == -1 ? std::vector<FieldRange>{pourStyle} : std::vector<FieldRange>{};
    };
    const std::string source = DataFilePath(ButtonsFileName(sourceSystem, sourceNode + 1));
    const std::string target = DataFilePath(ButtonsFileName(targetSystem, targetNode + 1));
    const HeldSave save = [this](const std::string& path, const std::function<bool(int)>& write) {
        return SaveHeldFile(path, false, write);
    };
    return CopyFieldGroups(source, target, ButtonRecord::kSize, groups, cocktailMark, {-1, -2, -3}, save);
}

int TableStore::CopyNodePumpsFiles(int sourceSystem, int sourceNode, int targetSystem, int targetNode,
                                   bool copyPumpBrands, bool copyCosts, bool copySizes)
{
    // Byte offsets of a pumps record; the number and the pad bytes are never carried.
    constexpr FieldRange brand{4, 4}, bottleSize{8, 4}, bottleCost{12, 4}, spoutMarker{16, 1};
    const std::vector<std::pair<FieldRange, bool>> groups = {
        {brand, copyPumpBrands}, {bottleSize, copySizes}, {bottleCost, copyCosts}, {spoutMarker, copyPumpBrands}};
    const HeldSave save = [this](const std::string& path, const std::function<bool(int)>& write) {
        return SaveHeldFile(path, false, write);
    };
    const int pumps = CopyFieldGroups(DataFilePath(PumpsFileName(sourceSystem, sourceNode + 1)),
                                      DataFilePath(PumpsFileName(targetSystem, targetNode + 1)), PumpRecord::kSize,
                                      groups, nullptr, {-1, -2, -3}, save);
    if (pumps != 0)
        return pumps;
    return CopyFieldGroups(DataFilePath(NullPumpsFileName(sourceSystem, sourceNode + 1)),
                           DataFilePath(NullPumpsFileName(targetSystem, targetNode + 1)), PumpRecord::kSize, groups,
                           nullptr, {-4, -5, -6}, save);
}
