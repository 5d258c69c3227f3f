// report_groups.db: the reader, the membership queries and the editor's rules on what was read,
// and a second read of what the first one writes, which must give the same file.
#include "reports/ReportGroups.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReportGroups groups;
    // A file cut before its first group holds none; one cut in group g keeps at most g + 1.
    const int read = groups.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read < 0 || ((read == 1 || read == 2) && groups.Count() != 0) || (read >= 3 && groups.Count() > read - 2))
        std::abort();
    const std::string written = groups.Write();
    ReportGroups again;
    if (again.Read(written) != 0 || again.Write() != written)
        std::abort();

    ReportGroupInstallation installation(2);
    for (size_t i = 0; i < installation.size(); ++i) {
        installation[i].system = 1;
        installation[i].pod = int32_t(i + 1);
        installation[i].buttonGroups.assign(8, int32_t(i + 1));
    }
    for (int g = 0; g < groups.Count() && g < 8; ++g) {
        ReportGroupRecord& group = groups.At(g);
        groups.FindByName(group.GetName());
        group.HasButtonGroup(1);
        group.HasPOD(1, 1);
        group.HasButton(1, 2, 3);
        AddSingleButtonMember(group, 1, 1, 2, installation);
        AddPodMember(group, 1, 2, installation);
        AddButtonGroupMember(group, 1, installation);
        RemoveSingleButtonMember(group, 1, 2, 5, installation);
        RemovePodMember(group, 1, 1);
        RemoveButtonGroupMember(group, 2);
    }
    groups.DeleteGroup(1);
    groups.Write();
    return 0;
}
