#include "setup/SystemCopy.h"

#include "platform/Cp1252.h"
#include "setup/SystemsGrid.h"

#include <memory>

std::vector<int> CopySystemTargets(int numberOfSystems, int source)
{
    std::vector<int> targets;
    for (int s = 0; s < numberOfSystems && s < kMaxSystems; ++s)
        if (s != source)
            targets.push_back(s);
    return targets;
}

CopyStop CopySystem(TableStore& store, SystemModel& model, int source, int destination)
{
    CopyStop stop{destination, -1, {}};
    if (!SystemModel::IsValidSystem(source) || !SystemModel::IsValidSystem(destination) || source == destination)
        return stop;

    // The controller keeps the name the destination showed before the copy.
    SystemRecord& to = model.systems[destination];
    const auto kept = std::make_unique<SystemRecord>(to);
    const std::string ownName(RecordText(to.name));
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

    // systems.db first: a destination whose record is not stored gets none of the source's files,
    // which would not match the slots it keeps.
    const bool blackBox = model.blackBox;
    if (store.SaveSystems() != 0) {
        to = *kept;
        model.blackBox = blackBox;
        stop.file = kSystemsFile;
        return stop;
    }
    // Read back as the next start will load it; a file that cannot be is one not written.
    if (store.LoadSystems() != 0)
        stop.file = kSystemsFile;
    model.RenewSystemNodes(destination);

    using FileName = std::string (*)(int system, int node);
    for (int node = 1; node <= kNodesPerSystem && !stop.Stopped(); ++node)
        for (FileName name : {FileName(ButtonsFileName), FileName(PumpsFileName), FileName(NullPumpsFileName),
                              FileName(RecipesFileName)})
            if (!CopyDataFileIfPresent(store, store.DataFilePath(name(source, node)),
                                       store.DataFilePath(name(destination, node)))) {
                stop.node = node - 1;
                stop.file = name(destination, node);
                break;
            }
    if (!stop.Stopped() && !CopyDataFileIfPresent(store, store.DataFilePath(NodeStatusFileName(source)),
                                                  store.DataFilePath(NodeStatusFileName(destination))))
        stop.file = NodeStatusFileName(destination);
    if (stop.Stopped()) {
        // The node settings of the destination's own status file go with the slots systems.db
        // now holds, as the next start will load them.
        to = *kept;
        // When either cannot be read, the destination stays as it was (its loader tells why).
        if (store.LoadSystems() != 0 || store.LoadNodeStatus(destination) < 0)
            to = *kept;
    }
    return stop;
}
