/*
 * Serves button groups from maps a test fills, keyed by system and then node. Calling
 * LoadSystemNodeArrays chooses the system that later ButtonCount, ButtonGroupOf and PumpLabel
 * calls read, and it also records the call in `loads`. CurrentSystem reports `current`, which
 * loading never changes.
 */
#pragma once
#include "reports/ui/ReportTables.h"

#include <map>
#include <vector>

// Tables of a small installation, one system's buttons at a time, recording every load.
class FakeReportTables : public ReportTables {
public:
    std::vector<ButtonGroupEntry> groups;
    // [system][node] -> button group of each button
    std::map<int, std::map<int, std::vector<int32_t>>> buttonGroupsOf;
    int current = 0;
    int loaded = 0;
    std::vector<int> loads;

    std::vector<ButtonGroupEntry> ButtonGroups() const override { return groups; }
    void LoadSystemNodeArrays(int system) override
    {
        loaded = system;
        loads.push_back(system);
    }
    int CurrentSystem() const override { return current; }
    int ButtonCount(int node) const override { return int(Node(node).size()); }
    // Buttons count from 1, so button 1 reads element 0. Button 0, or a number past the node's
    // count, makes at() throw std::out_of_range.
    int32_t ButtonGroupOf(int node, int button) const override { return Node(node).at(size_t(button - 1)); }
    QString PumpLabel(int node, int button) const override { return QString("P%1.%2.%3").arg(loaded).arg(node).arg(button); }

private:
    // An unknown system or node gives the shared empty vector, so ButtonCount returns 0 for it.
    const std::vector<int32_t>& Node(int node) const
    {
        static const std::vector<int32_t> none;
        auto s = buttonGroupsOf.find(loaded);
        if (s == buttonGroupsOf.end())
            return none;
        auto n = s->second.find(node);
        return n == s->second.end() ? none : n->second;
    }
};
