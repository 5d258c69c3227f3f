#pragma once
// What the report groups editor and the groups-to-include grids read of the customer's tables:
// the button-group table and the per-node buttons, which hold one system at a time.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ReportTables {
public:
    struct ButtonGroupEntry {
        int32_t id = 0;
        std::string name; // CP1252
    };

    virtual ~ReportTables() = default;
    virtual std::vector<ButtonGroupEntry> ButtonGroups() const = 0; // in the table's order
    virtual void LoadSystemNodeArrays(int system) = 0;               // 0-based
    virtual int CurrentSystem() const = 0;
    // Of the system loaded last; node index 0..14, button 1..ButtonCount(node).
    virtual int ButtonCount(int node) const = 0;
    virtual int32_t ButtonGroupOf(int node, int button) const = 0;
    virtual QString PumpLabel(int node, int button) const = 0;
};

// The button groups in id order, each id once (the later record of a repeated id), as the
// table's index by id gives them.
std::vector<ReportTables::ButtonGroupEntry> ButtonGroupsById(const ReportTables& tables);

// Loads the current system's tables again when it goes out of scope, on every way out of the
// code that worked on other systems.
class CurrentSystemTablesGuard {
public:
    explicit CurrentSystemTablesGuard(ReportTables& tables) : tables_(tables) {}
    ~CurrentSystemTablesGuard() { tables_.LoadSystemNodeArrays(tables_.CurrentSystem()); }
    CurrentSystemTablesGuard(const CurrentSystemTablesGuard&) = delete;
    CurrentSystemTablesGuard& operator=(const CurrentSystemTablesGuard&) = delete;

private:
    ReportTables& tables_;
};

struct SystemRecord;

// "Sys B, POD3 (name)" for node index 2 of system index 1, as the groups lists show a POD.
QString ReportPodText(const SystemRecord& system, int systemIndex, int node);
QString ReportNodeName(const SystemRecord& system, int node);
