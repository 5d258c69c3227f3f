// Report configuration files (".rep"): the record and its two name lists, what is read saved and
// read again unchanged (the record field by field, the lists by name), and the export folder
// taken from it.
#include "FuzzSupport.h"
#include "reports/ReportConfig.h"
#include "store/TableStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>

namespace {

// Field by field, so that a field the save leaves out, or the reader skips, shows.
bool SameRecord(const ReportConfigRecord& a, const ReportConfigRecord& b)
{
    auto scalars = [](const ReportConfigRecord& r) {
        return std::tie(r.subtotalByReading, r.readingShowItems, r.subtotalByButtonGroup, r.buttonGroupShowItems,
                        r.grandTotal, r.grandTotalShowItems, r.bottleUsage, r.bottleUsageByReading, r.reserved8,
                        r.bottleUsageByButtonGroup, r.bottleUsageGrandTotal, r.autoExport, r.newPage,
                        r.nonResetReadings, r.sortBy, r.printPeriod, r.printDay, r.subtotalByReportGroup,
                        r.reportGroupShowItems, r.bottleUsageByReportGroup, r.subtotalByPod, r.podShowItems,
                        r.bottleUsageByPod, r.version, r.buttonGroupNameCount, r.reportGroupNameCount,
                        r.includeAllGroups);
    };
    auto same = [](const auto& x, const auto& y) { return std::memcmp(x, y, sizeof x) == 0; };
    return scalars(a) == scalars(b) && same(a.exportDirectory, b.exportDirectory) &&
           same(a.reserved545, b.reserved545) && same(a.reserved554, b.reserved554) && same(a.podFlags, b.podFlags) &&
           same(a.reserved1082, b.reserved1082);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzz::WriteScratch("config.rep", std::string_view(reinterpret_cast<const char*>(data), size));
    static const auto model = std::make_unique<SystemModel>();
    TableStore store(*model);
    ReportConfigRecord record;
    ReportNameList buttonGroups, reportGroups;
    const int read = LoadReportConfigurationFile(store, path, record, buttonGroups, reportGroups);
    // One read short is kept beside it as it was, and is not rewritten.
    for (const TableStore::RepairedFile& kept : store.TakeRepairedFiles()) {
        std::ifstream in(kept.keptCopy, std::ios::binary);
        if (read == 0 || kept.rebuilt || std::string(std::istreambuf_iterator<char>(in), {}) != std::string_view(reinterpret_cast<const char*>(data), size))
            std::abort();
        std::filesystem::remove(kept.keptCopy);
    }
    if (read == -1)
        return 0;
    UsableExportDirectory(record);
    for (int system = 0; system <= kReportConfigSystems + 1; ++system)
        for (int pod = 0; pod <= kReportConfigPods + 1; ++pod)
            record.PodSelected(system, pod);

    if (SaveReportConfigurationFile(store, path, record, buttonGroups, reportGroups) != 0)
        std::abort();
    ReportConfigRecord again;
    ReportNameList buttonGroupsAgain, reportGroupsAgain;
    if (LoadReportConfigurationFile(store, path, again, buttonGroupsAgain, reportGroupsAgain) != 0)
        std::abort(); // what was saved must read whole
    // An older file's empty entries are read as names; a saved list loses them, nothing else.
    auto named = [](const ReportNameList& list) {
        std::deque<std::string> names = list.Names();
        names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
        return names;
    };
    if (!record.includeAllGroups &&
        (named(buttonGroupsAgain) != named(buttonGroups) || named(reportGroupsAgain) != named(reportGroups)))
        std::abort();
    // The record comes back as saved, but for the counts, which leave the empty entries out too.
    ReportConfigRecord saved = record;
    if (!record.includeAllGroups) {
        saved.buttonGroupNameCount = int32_t(named(buttonGroups).size());
        saved.reportGroupNameCount = int32_t(named(reportGroups).size());
    }
    if (!SameRecord(again, saved))
        std::abort();
    return 0;
}
