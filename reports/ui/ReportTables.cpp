/*
 * Implements the free helpers declared beside the report tables: the button groups ordered by id,
 * and the texts that name a node and a POD in the groups lists.
 */
#include "reports/ui/ReportTables.h"

#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"
#include "store/SystemModel.h"

#include <map>

std::vector<ReportTables::ButtonGroupEntry> ButtonGroupsById(const ReportTables& tables)
{
    std::map<int32_t, ReportTables::ButtonGroupEntry> byId;
    // Entries with an id of zero or below are left out. Because each assignment overwrites the
    // entry under the same id, a repeated id keeps its later record, and the map's key order gives
    // the id order.
    for (auto& e : tables.ButtonGroups())
        if (e.id > 0)
            byId[e.id] = e;
    std::vector<ReportTables::ButtonGroupEntry> out;
    for (auto& [id, e] : byId)
        out.push_back(e);
    return out;
}

QString ReportNodeName(const SystemRecord& system, int node)
{
    const char* name = system.nodes[node].name;
    // The node's name is a fixed-size CP1252 field; its size bounds the read, so a name that fills
    // the field still ends at the field's end.
    return FromCp1252(GetTextField(reinterpret_cast<const uint8_t*>(name), sizeof system.nodes[node].name));
}

QString ReportPodText(const SystemRecord& system, int systemIndex, int node)
{
    // The system letter counts from 'A' and the POD number from 1, so system index 0 and node
    // index 0 give "Sys A, POD1 (name)".
    return QString("Sys %1, POD%2 (%3)")
        .arg(QChar('A' + systemIndex))
        .arg(node + 1)
        .arg(ReportNodeName(system, node));
}
