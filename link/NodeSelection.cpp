/*
 * Keeps a per-system grid of chosen nodes and turns the setup copy's node slots into list rows.
 * The selection is only read here, and rows come out system by system in node order, with slots of
 * an unknown type never listed.
 */
#include "link/NodeSelection.h"

#include "platform/Cp1252.h"
#include "store/TableRecords.h"

#include <algorithm>
#include <cstring>

void NodeSelection::Clear() { std::memset(chosen, 0, sizeof chosen); }

bool NodeSelection::AnyInSystem(int system) const
{
    // An index outside the valid systems counts as nothing chosen instead of reading outside the
    // grid.
    if (!SystemModel::IsValidSystem(system))
        return false;
    return std::any_of(std::begin(chosen[system]), std::end(chosen[system]), [](uint8_t c) { return c != 0; });
}

bool NodeSelection::Any() const
{
    for (int s = 0; s < kMaxSystems; ++s)
        if (AnyInSystem(s))
            return true;
    return false;
}

namespace {

// Maps a slot type to its filter bit; any other type gives 0, so no filter can show it.
int32_t FilterBit(char type)
{
    switch (type) {
    case kNodePod: return nodeFilterPod;
    case kNodePop: return nodeFilterPop;
    case kNodeController: return nodeFilterCcp;
    case kNodeEmpty: return nodeFilterEmpty;
    default: return 0;
    }
}

QString TypeText(char type)
{
    switch (type) {
    case kNodePod: return QStringLiteral("POD");
    case kNodePop: return QStringLiteral("POP");
    case kNodeController: return QStringLiteral("CCP");
    case kNodeEmpty: return QStringLiteral("Empty/Available");
    default: return QString();
    }
}

} // namespace

std::vector<NodeListRow> NodeListRows(const SystemModel& model, int32_t filter)
{
    std::vector<NodeListRow> rows;
    // Only the systems in use are listed, at most kMaxSystems; a negative count lists none.
    const int systems = std::clamp(model.numberOfCCPs, 0, kMaxSystems);
    for (int s = 0; s < systems; ++s)
        for (int n = 0; n < kNodesPerSystem; ++n) {
            const char type = model.systems[s].nodeSlots[n].type;
            if (!(FilterBit(type) & filter))
                continue;
            NodeListRow row;
            row.system = s;
            row.node = n;
            row.type = type;
            // System 0 reads "System A" and system 2 "System C"; node index 2 reads "Node #3".
            row.systemText = QStringLiteral("System ") + QChar('A' + s);
            row.nodeText = QStringLiteral("Node #") + QString::number(n + 1);
            row.typeText = TypeText(type);
            // The stored name is decoded from CP1252; an empty name leaves the bare type text,
            // while a named POD reads "POD: Bar".
            const QString name = FromCp1252(RecordText(model.systems[s].nodes[n].name));
            if (!name.isEmpty())
                row.typeText += ": " + name;
            rows.push_back(row);
        }
    return rows;
}
