#include "setup/SystemCopy.h"

#include "platform/Cp1252.h"
#include "setup/SystemsGrid.h"

#include <sys/stat.h>

std::vector<int> CopySystemTargets(int numberOfSystems, int source)
{
    std::vector<int> targets;
    for (int s = 0; s < numberOfSystems && s < kMaxSystems; ++s)
        if (s != source)
            targets.push_back(s);
    return targets;
}

static bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

int CopySystem(TableStore& store, SystemModel& model, int source, int destination)
{
    if (!SystemModel::IsValidSystem(source) || !SystemModel::IsValidSystem(destination) || source == destination)
        return 0;
    using FileName = std::string (*)(int system, int node);
    for (int node = 1; node <= kNodesPerSystem; ++node)
        for (FileName name : {FileName(ButtonsFileName), FileName(PumpsFileName), FileName(NullPumpsFileName),
                              FileName(RecipesFileName)}) {
            const std::string from = store.DataFilePath(name(source, node));
            if (Exists(from))
                store.CopyDataFile(from, store.DataFilePath(name(destination, node)));
        }

    // The controller keeps the name the destination showed before the copy.
    const std::string ownName(RecordText(model.systems[destination].name));
    SystemRecord& to = model.systems[destination];
    to = model.systems[source];
    const std::string controllerName = !RecordText(to.name).empty() && !ownName.empty()
                                           ? ownName
                                           : ToCp1252(SystemRowLabel(destination));
    for (int slot = 0; slot < kNodesPerSystem; ++slot)
        if (to.nodeSlots[slot].type == '5')
            SetRecordText(to.nodes[slot].name, controllerName);
    // The stored address byte follows the destination's own slot on the switch.
    to.blackBoxAddress =
        model.systems[source].blackBoxAddress != 0 && destination < kBlackBoxSystems ? uint8_t(destination + 1) : 0;
    store.SaveSystems();
    store.LoadSystems();
    model.RenewSystemNodes(destination);

    const std::string status = store.DataFilePath(NodeStatusFileName(source));
    if (Exists(status))
        store.CopyDataFile(status, store.DataFilePath(NodeStatusFileName(destination)));
    return 0;
}
