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
    // which would not match the slots it keeps. Each file is kept before it is written, so that a
    // copy that stops part-way puts them all back.
    std::vector<TableStore::KeptDataFile> written;
    const bool blackBox = model.blackBox;
    if (!store.KeepDataFile(store.DataFilePath(kSystemsFile), written) || store.SaveSystems() != 0) {
        to = *kept;
        model.blackBox = blackBox;
        stop.file = kSystemsFile;
        stop.left = CopyLeft::nothing;
        return stop;
    }
    // Read back as the next start will load it; a file that cannot be is one not written.
    if (store.LoadSystems() != 0)
        stop.file = kSystemsFile;
    model.RenewSystemNodes(destination);

    auto copyOver = [&](const std::string& sourceName, const std::string& destinationName) {
        const std::string from = store.DataFilePath(sourceName);
        const std::string onto = store.DataFilePath(destinationName);
        if (!ExistsOrUnknown(from))
            return true;
        const bool kept = store.KeepDataFile(onto, written);
        if (kept && store.CopyDataFile(from, onto) == 0)
            return true;
        // A failed copy leaves its file as it was: there is nothing of it to put back.
        if (kept)
            written.pop_back();
        stop.file = destinationName;
        return false;
    };
    using FileName = std::string (*)(int system, int node);
    for (int node = 1; node <= kNodesPerSystem && !stop.Stopped(); ++node)
        for (FileName name : {FileName(ButtonsFileName), FileName(PumpsFileName), FileName(NullPumpsFileName),
                              FileName(RecipesFileName)})
            if (!copyOver(name(source, node), name(destination, node))) {
                stop.node = node - 1;
                break;
            }
    if (!stop.Stopped())
        copyOver(NodeStatusFileName(source), NodeStatusFileName(destination));
    if (stop.Stopped()) {
        // The destination is put back as it was, and the model takes what its files hold again.
        stop.left = store.PutBackDataFiles(written) ? CopyLeft::nothing : CopyLeft::notPutBack;
        to = *kept;
        model.blackBox = blackBox;
        // When either cannot be read, the destination stays as it was (its loader tells why).
        if (store.LoadSystems() != 0 || store.LoadNodeStatus(destination) < 0)
            to = *kept;
        model.RenewSystemNodes(destination);
    }
    return stop;
}
