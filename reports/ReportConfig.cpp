/*
 * Keeps the report configuration as a fixed-offset record and stores it in a file: the record
 * followed by two lists of fixed-width names. SaveReportConfigurationFile sets the version and
 * both list counts, encodes the record, appends the names and saves the whole image atomically.
 * LoadReportConfigurationFile decodes the record through the store's read path. It then reads
 * names in a way that depends on the version and on includeAllGroups. Names are compared through
 * ReportNameKey, so stored and typed names are cut to the same limit before matching.
 */
#include "reports/ReportConfig.h"

#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"
#include "store/TableStore.h"

#include <QDir>

const char* const kReportSetupSaveFailedText =
    "The report setup could not be saved!\r\n\r\n"
    "Your computer is either out of disk space or you do not have proper permissions.";
const char* const kReportGroupsSaveFailedText =
    "The report groups could not be saved!\r\n\r\n"
    "Your computer is either out of disk space or you do not have proper permissions.";
const char* const kReportGroupsUnreadText =
    "The report groups file could not be read when this customer was loaded, so it is left as it is.\r\n\r\n"
    "The report groups were not saved.";
const char* const kSaveFailedCaption = "Error saving file!";

// system and pod are 1-based. Numbers out of range give false instead of indexing past podFlags.
bool ReportConfigRecord::PodSelected(int system, int pod) const
{
    if (system < 1 || system > kReportConfigSystems || pod < 1 || pod > kReportConfigPods)
        return false;
    return podFlags[system - 1][pod - 1] != 0;
}

// Numbers out of range are ignored without effect.
void ReportConfigRecord::SetPodSelected(int system, int pod, bool selected)
{
    if (system < 1 || system > kReportConfigSystems || pod < 1 || pod > kReportConfigPods)
        return;
    podFlags[system - 1][pod - 1] = selected ? 1 : 0;
}

void ReportConfigRecord::ClearPodFlags() { std::memset(podFlags, 0, sizeof podFlags); }

std::string ReportConfigRecord::ExportDirectory() const
{
    return GetTextField(reinterpret_cast<const uint8_t*>(exportDirectory), kExportDirectoryWidth);
}

void ReportConfigRecord::SetExportDirectory(const QString& directory)
{
    QByteArray utf8 = directory.toUtf8();
    // This keeps at least one byte of the field free for the terminating NUL.
    qsizetype n = std::min<qsizetype>(utf8.size(), kExportDirectoryWidth - 1);
    // Step back over continuation bytes so that no character is split.
    if (n < utf8.size())
        while (n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80)
            --n;
    PutTextField(reinterpret_cast<uint8_t*>(exportDirectory), kExportDirectoryWidth,
                 std::string_view(utf8.constData(), size_t(n)));
}

// Grand total with items, sorted by item name, printed daily.
ReportConfigRecord DefaultReportConfig()
{
    ReportConfigRecord r;
    r.grandTotal = 1;
    r.grandTotalShowItems = 1;
    r.sortBy = sortByItemName;
    r.printPeriod = printDaily;
    return r;
}

// Reserved fields are copied both ways, so bytes this code does not interpret survive a load and
// save.
void DecodeReportConfig(const uint8_t* b, ReportConfigRecord& r)
{
    r.subtotalByReading = b[0];
    r.readingShowItems = b[1];
    r.subtotalByButtonGroup = b[2];
    r.buttonGroupShowItems = b[3];
    r.grandTotal = b[4];
    r.grandTotalShowItems = b[5];
    r.bottleUsage = b[6];
    r.bottleUsageByReading = b[7];
    r.reserved8 = b[8];
    r.bottleUsageByButtonGroup = b[9];
    r.bottleUsageGrandTotal = b[10];
    r.autoExport = b[11];
    r.newPage = b[12];
    r.nonResetReadings = b[13];
    r.sortBy = GetLeInt32(b + 14);
    r.printPeriod = GetLeInt32(b + 18);
    r.printDay = GetLeInt32(b + 22);
    std::memcpy(r.exportDirectory, b + 26, kExportDirectoryWidth);
    // Forces a NUL at the end of the folder field, so ExportDirectory stops inside it even when
    // the file's bytes lack one.
    r.exportDirectory[kExportDirectoryWidth - 1] = 0;
    r.subtotalByReportGroup = b[539];
    r.reportGroupShowItems = b[540];
    r.bottleUsageByReportGroup = b[541];
    r.subtotalByPod = b[542];
    r.podShowItems = b[543];
    r.bottleUsageByPod = b[544];
    std::memcpy(r.reserved545, b + 545, sizeof r.reserved545);
    r.version = GetLeInt32(b + 550);
    std::memcpy(r.reserved554, b + 554, sizeof r.reserved554);
    r.buttonGroupNameCount = GetLeInt32(b + 683);
    r.reportGroupNameCount = GetLeInt32(b + 687);
    std::memcpy(r.podFlags, b + 691, sizeof r.podFlags);
    r.includeAllGroups = b[1081];
    std::memcpy(r.reserved1082, b + 1082, sizeof r.reserved1082);
}

// Uses the same offsets as DecodeReportConfig, so a decoded record encodes back to its source
// bytes, apart from byte 538 and the last byte of the folder field. The buffer must hold
// ReportConfigRecord::kSize bytes.
void EncodeReportConfig(const ReportConfigRecord& r, uint8_t* b)
{
    b[0] = r.subtotalByReading;
    b[1] = r.readingShowItems;
    b[2] = r.subtotalByButtonGroup;
    b[3] = r.buttonGroupShowItems;
    b[4] = r.grandTotal;
    b[5] = r.grandTotalShowItems;
    b[6] = r.bottleUsage;
    b[7] = r.bottleUsageByReading;
    b[8] = r.reserved8;
    b[9] = r.bottleUsageByButtonGroup;
    b[10] = r.bottleUsageGrandTotal;
    b[11] = r.autoExport;
    b[12] = r.newPage;
    b[13] = r.nonResetReadings;
    PutLeInt32(b + 14, r.sortBy);
    PutLeInt32(b + 18, r.printPeriod);
    PutLeInt32(b + 22, r.printDay);
    std::memcpy(b + 26, r.exportDirectory, kExportDirectoryWidth);
    // Byte 538 is always written as zero, whatever the record holds.
    b[538] = 0;
    b[539] = r.subtotalByReportGroup;
    b[540] = r.reportGroupShowItems;
    b[541] = r.bottleUsageByReportGroup;
    b[542] = r.subtotalByPod;
    b[543] = r.podShowItems;
    b[544] = r.bottleUsageByPod;
    std::memcpy(b + 545, r.reserved545, sizeof r.reserved545);
    PutLeInt32(b + 550, r.version);
    std::memcpy(b + 554, r.reserved554, sizeof r.reserved554);
    PutLeInt32(b + 683, r.buttonGroupNameCount);
    PutLeInt32(b + 687, r.reportGroupNameCount);
    std::memcpy(b + 691, r.podFlags, sizeof r.podFlags);
    b[1081] = r.includeAllGroups;
    std::memcpy(b + 1082, r.reserved1082, sizeof r.reserved1082);
}

std::string ReportNameKey(std::string_view name)
{
    // Example: "Beer\0xyz" gives "Beer". Two names that differ only beyond kReportNameMaxLength
    // give the same key and so match.
    std::string_view cut = name.substr(0, std::min(name.size(), kReportNameMaxLength));
    // A name is never longer than its first NUL, as in its file field.
    size_t nul = cut.find('\0');
    return std::string(nul == std::string_view::npos ? cut : cut.substr(0, nul));
}

bool ReportNamesMatch(std::string_view a, std::string_view b)
{
    return EqualsNoCaseAscii(ReportNameKey(a), ReportNameKey(b));
}

// Only the first match is erased; any further duplicates stay in the list.
bool ReportNameList::RemoveFirstMatch(std::string_view name)
{
    for (auto it = names_.begin(); it != names_.end(); ++it)
        if (ReportNamesMatch(*it, name)) {
            names_.erase(it);
            return true;
        }
    return false;
}

bool ReportNameList::Contains(std::string_view name) const
{
    for (const auto& n : names_)
        if (ReportNamesMatch(n, name))
            return true;
    return false;
}

int SaveReportConfigurationFile(TableStore& store, const std::filesystem::path& path, ReportConfigRecord& record,
                                const ReportNameList& buttonGroupNames, const ReportNameList& reportGroupNames)
{
    // Both a refused save and a failed write return -1; 0 means the file was saved.
    if (store.SaveRefused(path.string()))
        return -1;
    // The counts written match the names appended below, so a load reads exactly these entries.
    // The record keeps the new version and counts even if the write then fails.
    record.version = 1;
    record.buttonGroupNameCount = int32_t(buttonGroupNames.Count());
    record.reportGroupNameCount = int32_t(reportGroupNames.Count());
    std::string out(ReportConfigRecord::kSize, '\0');
    EncodeReportConfig(record, reinterpret_cast<uint8_t*>(out.data()));
    for (const auto& n : buttonGroupNames)
        AppendTextField(out, kReportNameWidth, n);
    for (const auto& n : reportGroupNames)
        AppendTextField(out, kReportNameWidth, n);
    return SaveFileAtomically(path, out) ? 0 : -1;
}

namespace {

// Reads one char[31] entry; byte 30 is always taken as NUL.
bool ReadNameEntry(ByteReader& in, std::string& name)
{
    uint8_t entry[kReportNameWidth];
    if (!in.ReadBytes(entry, sizeof entry))
        return false;
    name = GetTextField(entry, kReportNameMaxLength);
    return true;
}

// Reads a counted list, skipping empty entries; false when the file ends before the count.
bool ReadCountedNames(ByteReader& in, int32_t count, ReportNameList& list)
{
    // A negative count reads nothing.
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!ReadNameEntry(in, name))
            return false;
        // Empty entries are dropped, so a loaded list can be shorter than its stored count. The
        // caller resets the counts to match.
        if (!name.empty())
            list.PushBack(name);
    }
    return true;
}

} // namespace

int LoadReportConfigurationFile(TableStore& store, const std::filesystem::path& path, ReportConfigRecord& record,
                                ReportNameList& buttonGroupNames, ReportNameList& reportGroupNames)
{
    // This stays -1 when the fixed record is shorter than kSize, because parse then fails before
    // setting it.
    int result = -1;
    const auto parse = [&](ByteReader& in) {
        uint8_t head[ReportConfigRecord::kSize];
        if (!in.ReadBytes(head, sizeof head))
            return false;
        DecodeReportConfig(head, record);
        buttonGroupNames.Clear();
        reportGroupNames.Clear();
        result = 0;
        // Version 1 holds two counted lists. Version 0 holds one uncounted list of button-group
        // names, read until the data ends. With includeAllGroups set, or any other version, both
        // lists stay empty.
        if (record.version == 1 && !record.includeAllGroups) {
            if (!ReadCountedNames(in, record.buttonGroupNameCount, buttonGroupNames) ||
                !ReadCountedNames(in, record.reportGroupNameCount, reportGroupNames))
                result = -2;
            record.buttonGroupNameCount = int32_t(buttonGroupNames.Count());
            record.reportGroupNameCount = int32_t(reportGroupNames.Count());
        } else if (record.version == 0 && !record.includeAllGroups) {
            std::string name;
            while (ReadNameEntry(in, name))
                buttonGroupNames.PushBack(name);
        }
        // What the layout does not read (the entries "Include All" leaves unread, the stray
        // bytes after the last name) is no damage.
        in.SkipRest();
        // A cut list makes parse report failure to the store, while result still carries -2 to the
        // caller.
        return result == 0;
    };
    // A store result of 1 gives -1 whatever parse set; otherwise the caller gets parse's result.
    if (store.LoadStoredFile(path.string(), SIZE_MAX, parse, nullptr) == 1)
        return -1;
    return result;
}

QString UsableExportDirectory(const ReportConfigRecord& record)
{
    QString dir = QString::fromUtf8(record.ExportDirectory());
    // An empty or relative folder gives an empty string, which ReportExportFolder replaces with
    // the data directory.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return QString();
    return dir;
}
