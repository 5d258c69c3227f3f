#include "store/NodeEdits.h"

#include <algorithm>
#include <cstdio>

int32_t NodeCountFromText(const QString& text)
{
    bool ok = false;
    const int32_t n = text.trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

int32_t LimitedOutputCount(int32_t typed, char kind)
{
    return std::clamp<int32_t>(typed, 0, kind == kNodePop ? 128 : kMaxOutputs);
}

int32_t FirstNullPumpFor(int32_t outputCount) { return outputCount + 1 > kMaxOutputs ? 0 : outputCount + 1; }

void ReloadPopTables(CustomerTables& t, const SystemModel& model, int node)
{
    const int system = model.currentSystem;
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(node))
        return;
    if (t.LoadPumps(system, node, model.systems[system].nodes[node].outputCount) == 0) {
        t.LoadNullPumps(system, node);
        return;
    }
    t.nullPumpCount[node] = t.nullPumpMaxBrand[node] = 0;
    std::vector<PumpRecord>().swap(t.nullPumps[node]);
    std::vector<PumpRecord*>().swap(t.nullPumpByBrand[node]);
}

void ReloadPodTables(CustomerTables& t, const SystemModel& model, int node)
{
    const int system = model.currentSystem;
    if (SystemModel::IsValidSystem(system) && SystemModel::IsWorkingNode(node))
        t.LoadButtons(system, node, model.systems[system].nodes[node].outputCount);
}

void SaveNodeEdit(CustomerTables& t, SystemModel& model, const NodeEditEntry& e)
{
    const int s = model.currentSystem;
    const int n = e.node;
    if (!SystemModel::IsValidSystem(s) || !SystemModel::IsWorkingNode(n))
        return;
    SystemRecord& system = model.systems[s];
    NodeRecord& node = system.nodes[n];
    SystemsDbRecord record = BuildSystemsDbRecord(system, s);
    if (e.deleteNode) {
        record.nodeTypes[n] = kNodeEmpty;
        SetRecordText(record.nodeNames[n], "");
        system.nodeSlots[n].type = kNodeEmpty;
        node.outputCount = 0;
        // Kept with the POP's count too: a stale count would bring its pumps file back empty
        // at the next load.
        const bool pod = e.kind == kNodePod;
        if (pod)
            node.connectedPop = 0;
        t.SaveNodeStatus(s);
        const auto files = pod ? std::vector<std::string>{ButtonsFileName(s, n + 1)}
                               : std::vector<std::string>{PumpsFileName(s, n + 1), NullPumpsFileName(s, n + 1)};
        for (const std::string& f : files)
            std::remove(t.DataFilePath(f).c_str());
    } else {
        record.nodeTypes[n] = e.kind;
        SetRecordText(record.nodeNames[n], std::string_view(e.name).substr(0, 30));
        if (e.kind == kNodePod)
            node.connectedPop = e.connectedPop;
        node.outputCount = LimitedOutputCount(e.typedCount, e.kind);
        node.firstNullPump = FirstNullPumpFor(node.outputCount);
        t.SaveNodeStatus(s);
    }
    t.WriteSystemsRecordInPlace(record);
    t.LoadSystems();
    if (e.kind == kNodePop)
        ReloadPopTables(t, model, n);
    else
        ReloadPodTables(t, model, n);
}
