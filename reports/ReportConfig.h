#pragma once
// The report configuration: the 1,086-byte record at the head of a "*.rep" file, the two name
// lists that follow it, and the file's reader and writer.
#include <QString>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

class TableStore;

constexpr size_t kReportNameWidth = 31;      // char[31] entries: at most 30 characters
constexpr size_t kReportNameMaxLength = 30;
constexpr size_t kExportDirectoryWidth = 513; // at most 512 bytes, NUL-terminated
constexpr int kReportConfigSystems = 26;
constexpr int kReportConfigPods = 15;

// Sort orders of the item lines and print periods, as the combo boxes list them.
enum ReportSortBy : int32_t { sortByButton = 0, sortByCostPercent = 1, sortByItemName = 2, sortByProfit = 3, sortByUsage = 4 };
enum ReportPrintPeriod : int32_t { printEveryReading = 0, printDaily = 1, printWeekly = 2, printMonthly = 3 };

struct ReportConfigRecord {
    static constexpr size_t kSize = 1086;

    uint8_t subtotalByReading = 0;
    uint8_t readingShowItems = 0;
    uint8_t subtotalByButtonGroup = 0;
    uint8_t buttonGroupShowItems = 0;
    uint8_t grandTotal = 0;
    uint8_t grandTotalShowItems = 0;
    uint8_t bottleUsage = 0;
    uint8_t bottleUsageByReading = 0;
    uint8_t reserved8 = 0;
    uint8_t bottleUsageByButtonGroup = 0;
    uint8_t bottleUsageGrandTotal = 0;
    uint8_t autoExport = 0;
    uint8_t newPage = 0;
    uint8_t nonResetReadings = 0;
    int32_t sortBy = 0;
    int32_t printPeriod = 0;
    int32_t printDay = 0;
    char exportDirectory[kExportDirectoryWidth] = {}; // a path: UTF-8 bytes
    uint8_t subtotalByReportGroup = 0;
    uint8_t reportGroupShowItems = 0;
    uint8_t bottleUsageByReportGroup = 0;
    uint8_t subtotalByPod = 0;
    uint8_t podShowItems = 0;
    uint8_t bottleUsageByPod = 0;
    uint8_t reserved545[5] = {};
    int32_t version = 0;
    uint8_t reserved554[129] = {};
    int32_t buttonGroupNameCount = 0;
    int32_t reportGroupNameCount = 0;
    uint8_t podFlags[kReportConfigSystems][kReportConfigPods] = {};
    uint8_t includeAllGroups = 0;
    uint8_t reserved1082[4] = {};

    // system 1..26 (A..Z), pod = node number 1..15; out-of-range pairs read as not selected.
    bool PodSelected(int system, int pod) const;
    void SetPodSelected(int system, int pod, bool selected);
    void ClearPodFlags();

    std::string ExportDirectory() const; // the stored bytes up to the NUL
    // Keeps at most 512 bytes, cut on a UTF-8 character boundary.
    void SetExportDirectory(const QString& directory);
};

// The configuration every run starts with: Grand Total with its details, sorted by item name,
// printed daily.
ReportConfigRecord DefaultReportConfig();

void DecodeReportConfig(const uint8_t* bytes, ReportConfigRecord& record);
void EncodeReportConfig(const ReportConfigRecord& record, uint8_t* bytes);

// Names chosen in a configuration (button groups, report groups) are kept cut to 30 characters
// and matched ignoring ASCII case on those 30 characters.
std::string ReportNameKey(std::string_view name);
bool ReportNamesMatch(std::string_view a, std::string_view b);

// One of the two ordered name lists of a configuration; its order is the order of the report's
// sections. Names are CP1252 bytes.
class ReportNameList {
public:
    void PushFront(std::string_view name) { names_.push_front(ReportNameKey(name)); }
    void PushBack(std::string_view name) { names_.push_back(ReportNameKey(name)); }
    // Removes the first name that matches; false when none does.
    bool RemoveFirstMatch(std::string_view name);
    bool Contains(std::string_view name) const;
    void Clear() { names_.clear(); }
    size_t Count() const { return names_.size(); }
    bool Empty() const { return names_.empty(); }
    const std::deque<std::string>& Names() const { return names_; }
    auto begin() const { return names_.begin(); }
    auto end() const { return names_.end(); }

private:
    std::deque<std::string> names_;
};

// Writes record and names to `path`, replacing the file only when every byte was written. Sets
// the record's version to 1 and its two counts to the list lengths. 0, or -1 when not saved (also
// when the store refuses saves over the file for this run: TableStore::SaveRefused says why).
[[nodiscard]] int SaveReportConfigurationFile(TableStore& store, const std::filesystem::path& path,
                                              ReportConfigRecord& record, const ReportNameList& buttonGroupNames,
                                              const ReportNameList& reportGroupNames);

// Reads `path` into record and lists through the store's read path. 0; -1 when the file is not
// there, cannot be opened or is shorter than the record (nothing changes); -2 when a counted
// name is cut short by the end of the file (the record and the names read so far stay, and the
// counts are lowered to the list lengths). One cut short, or whose read failed, is kept beside
// it and told through the store, which tells one that cannot be opened too.
[[nodiscard]] int LoadReportConfigurationFile(TableStore& store, const std::filesystem::path& path,
                                              ReportConfigRecord& record, ReportNameList& buttonGroupNames,
                                              ReportNameList& reportGroupNames);

// The export directory to write CSV files into: empty when none is set or when the stored path is
// not absolute (a directory from another platform would otherwise land in the working directory).
QString UsableExportDirectory(const ReportConfigRecord& record);

// Texts of a failed save, shown by the windows that save.
extern const char* const kReportSetupSaveFailedText;
extern const char* const kReportGroupsSaveFailedText;
extern const char* const kReportGroupsUnreadText;
extern const char* const kSaveFailedCaption;
