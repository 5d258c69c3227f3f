#include "setup/NodeCopy.h"

#include "store/NodeEdits.h"

#include <algorithm>

namespace {

bool HoldsNode(char type) { return type != kNodeEmpty && type != 0; }

} // namespace

void CopyNodeOnto(CustomerTables& t, SystemModel& model, int a, char kind, int s, int k, const NodeCopyOptions& o)
{
    const int cur = model.currentSystem;
    if (!SystemModel::IsValidSystem(cur) || !SystemModel::IsValidSystem(s) || a < 0 || a >= kNodesPerSystem ||
        k < 0 || k >= kNodesPerSystem)
        return;
    SystemRecord& target = model.systems[s];
    NodeRecord& node = target.nodes[k];
    const NodeRecord& source = model.systems[cur].nodes[a];

    // Built before the node record is copied, so that an existing target keeps its own name.
    SystemsDbRecord record = BuildSystemsDbRecord(target, s);
    if (!HoldsNode(record.nodeTypes[k]))
        SetRecordText(record.nodeNames[k], RecordText(source.name).substr(0, 30));
    record.nodeTypes[k] = kind;

    const int32_t ownPop = node.connectedPop;
    const PluOffsetsRecord ownOffsets = node.pluOffsets;
    node = source;
    if (!o.copyPopConnection)
        node.connectedPop = ownPop;
    if (!o.copyPLUs)
        node.pluOffsets = ownOffsets;
    t.SaveNodeStatus(s);
    t.WriteSystemsRecordInPlace(record);
    t.LoadSystems();
    model.RenewNode(s, k);

    using FileName = std::string (*)(int system, int node);
    auto copyWhole = [&](FileName name) {
        t.CopyDataFile(t.DataFilePath(name(cur, a + 1)), t.DataFilePath(name(s, k + 1)));
    };
    if (kind == kNodePop) {
        if (o.copyPumpBrands && o.copyCosts && o.copySizes) {
            copyWhole(PumpsFileName);
            copyWhole(NullPumpsFileName);
        } else {
            t.CopyNodePumpsFiles(cur, a, s, k, o.copyPumpBrands, o.copyCosts, o.copySizes);
        }
        if (s == cur)
            ReloadPopTables(t, model, k);
    } else if (kind == kNodePod) {
        if (o.copyButtonGroups && o.copyPLUs && o.copyPourStyles && o.copyPriceStyles && o.copyPumps &&
            o.copySolenoids)
            copyWhole(ButtonsFileName);
        else
            t.CopyNodeButtonsFile(cur, a, s, k, o.copyButtonGroups, o.copyPLUs, o.copyPourStyles, o.copyPumps,
                                  o.copySolenoids, o.copyPriceStyles, o.copyCocktails);
        if (o.copyPourTimes) {
            std::copy(std::begin(model.basePourTimes[cur][a]), std::end(model.basePourTimes[cur][a]),
                      std::begin(model.basePourTimes[s][k]));
            t.SavePourTimes();
        }
        if (o.copyCocktails)
            copyWhole(RecipesFileName);
        if (s == cur) {
            ReloadPodTables(t, model, k);
            t.LoadRecipes(cur, k);
        }
    }
}

int32_t CopyNodeToTargets(CustomerTables& t, SystemModel& model, int a, char kind, const NodeSelection& targets,
                          const NodeCopyOptions& options, const std::function<bool()>& confirmOverwrite)
{
    if (a < 0 || a >= kNodesPerSystem)
        return 1;
    bool confirmed = false;
    for (int s = 0; s < kMaxSystems; ++s)
        for (int k = 0; k < kNodesPerSystem; ++k) {
            if (!targets.chosen[s][k] || k == kControllerIndex)
                continue;
            if (HoldsNode(model.systems[s].nodeSlots[k].type) && !confirmed) {
                if (!confirmOverwrite || !confirmOverwrite())
                    return 2;
                confirmed = true;
            }
            CopyNodeOnto(t, model, a, kind, s, k, options);
        }
    return 0;
}
