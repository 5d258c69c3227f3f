// Report configuration files (".rep"): the record and its two name lists, what is read saved and
// read again unchanged, and the export folder taken from it.
#include "FuzzSupport.h"
#include "reports/ReportConfig.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzz::WriteScratch("config.rep", std::string_view(reinterpret_cast<const char*>(data), size));
    ReportConfigRecord record;
    ReportNameList buttonGroups, reportGroups;
    if (LoadReportConfigurationFile(path, record, buttonGroups, reportGroups) == -1)
        return 0;
    UsableExportDirectory(record);
    for (int system = 0; system <= kReportConfigSystems + 1; ++system)
        for (int pod = 0; pod <= kReportConfigPods + 1; ++pod)
            record.PodSelected(system, pod);

    if (SaveReportConfigurationFile(path, record, buttonGroups, reportGroups) != 0)
        std::abort();
    ReportConfigRecord again;
    ReportNameList buttonGroupsAgain, reportGroupsAgain;
    if (LoadReportConfigurationFile(path, again, buttonGroupsAgain, reportGroupsAgain) != 0)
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
    return 0;
}
