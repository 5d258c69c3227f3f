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

int ReloadPopTables(CustomerTables& t, const SystemModel& model, int node)
{
    const int system = model.currentSystem;
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(node))
        return 0;
    const int loaded = t.LoadPumpsAndNullPumps(system, node, model.systems[system].nodes[node].outputCount);
    if (loaded == -1) {
        t.nullPumpCount[node] = t.nullPumpMaxBrand[node] = 0;
        std::vector<PumpRecord>().swap(t.nullPumps[node]);
        std::vector<PumpRecord*>().swap(t.nullPumpByBrand[node]);
    }
    return loaded;
}

int ReloadPodTables(CustomerTables& t, const SystemModel& model, int node)
{
    const int system = model.currentSystem;
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(node))
        return 0;
    return t.LoadButtons(system, node, model.systems[system].nodes[node].outputCount);
}

void ReloadSystemsAfterWrite(CustomerTables& t, SystemModel& model, const SystemsDbRecord& written, int n)
{
    if (t.LoadSystems() == 0)
        return;
    SystemRecord& system = model.systems[written.systemIndex];
    system.nodeSlots[n].type = written.nodeTypes[n];
    SetRecordText(system.nodes[n].name, RecordText(written.nodeNames[n]).substr(0, kNodeNameKept));
}

int SaveNodeEdit(CustomerTables& t, SystemModel& model, const NodeEditEntry& e)
{
    const int s = model.currentSystem;
    const int n = e.node;
    if (!SystemModel::IsValidSystem(s) || !SystemModel::IsWorkingNode(n))
        return 0;
    SystemRecord& system = model.systems[s];
    NodeRecord& node = system.nodes[n];
    const SystemsDbRecord before = BuildSystemsDbRecord(system, s);
    SystemsDbRecord record = before;
    if (e.deleteNode) {
        record.nodeTypes[n] = kNodeEmpty;
        SetRecordText(record.nodeNames[n], "");
    } else {
        record.nodeTypes[n] = e.kind;
        SetRecordText(record.nodeNames[n], std::string_view(e.name).substr(0, 30));
    }
    // The slot's record first: a node that systems.db does not take is changed nowhere else.
    // (A file without the system's record is saved whole from the model, which then holds the
    // slot already.)
    const NodeSlotRecord keptSlot = system.nodeSlots[n];
    const NodeRecord keptNode = node;
    if (t.WriteSystemsRecordInPlace(record) != 0)
        return -1;
    // Another node in the slot from here on: a deleted one, or one of another type or new there.
    const bool replaced = e.deleteNode || keptSlot.type != e.kind;

    const bool pod = e.kind == kNodePod;
    if (e.deleteNode) {
        // Kept with the POP's count too: a stale count would bring its pumps file back empty
        // at the next load.
        node.outputCount = 0;
        if (pod)
            node.connectedPop = 0;
    } else {
        if (pod)
            node.connectedPop = e.connectedPop;
        node.outputCount = LimitedOutputCount(e.typedCount, e.kind);
        node.firstNullPump = FirstNullPumpFor(node.outputCount);
    }
    if (t.SaveNodeStatus(s) != 0) {
        node = keptNode;
        if (t.WriteSystemsRecordInPlace(before) == 0) {
            system.nodeSlots[n] = keptSlot;
            return -2;
        }
        // systems.db keeps the new slot: the model takes it as the next start will load it,
        // with the settings the status file still holds.
        ReloadSystemsAfterWrite(t, model, record, n);
        if (replaced)
            model.RenewNode(s, n);
        return -3;
    }
    if (e.deleteNode) {
        const auto files = pod ? std::vector<std::string>{ButtonsFileName(s, n + 1)}
                               : std::vector<std::string>{PumpsFileName(s, n + 1), NullPumpsFileName(s, n + 1)};
        for (const std::string& f : files)
            std::remove(t.DataFilePath(f).c_str());
    }
    if (replaced)
        model.RenewNode(s, n);
    ReloadSystemsAfterWrite(t, model, record, n);
    const int reloaded = e.kind == kNodePop ? ReloadPopTables(t, model, n) : ReloadPodTables(t, model, n);
    return reloaded == 0 ? 0 : kNodeSavedTablesNotLoaded;
}
