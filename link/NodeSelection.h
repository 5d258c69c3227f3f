#pragma once
// The nodes of all systems that a bulk command works on, and the rows of the node-selection
// list they are chosen from.
#include "store/SystemModel.h"

#include <QString>
#include <cstdint>
#include <vector>

// Bits of the node types a node list shows.
constexpr int32_t nodeFilterPod = 1;
constexpr int32_t nodeFilterPop = 2;
constexpr int32_t nodeFilterCcp = 4;
constexpr int32_t nodeFilterEmpty = 8;

// [system][node index]: 1 when the node was chosen.
struct NodeSelection {
    uint8_t chosen[kMaxSystems][kNodesPerSystem] = {};

    void Clear();
    bool AnyInSystem(int system) const;
    bool Any() const;
    bool Chosen(int system, int node) const
    {
        return SystemModel::IsValidSystem(system) && node >= 0 && node < kNodesPerSystem && chosen[system][node];
    }
};

// One row of the list: its objects are the system index + 1 and the node number.
struct NodeListRow {
    int system = 0; // 0..25
    int node = 0;   // 0..15
    char type = kNodeEmpty;
    QString systemText; // "System A"
    QString nodeText;   // "Node #3"
    QString typeText;   // "POD: Bar", "POD", "" for an unknown type
};

// The setup copy's nodes of the systems in use whose type matches a filter bit, system by
// system in node order.
std::vector<NodeListRow> NodeListRows(const SystemModel& model, int32_t filter);
