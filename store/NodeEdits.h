#pragma once
// What the node dialog's Save and Delete Node do to the files and the model: a node of the
// current system added, edited, given another type or deleted. No window here.
#include "store/CustomerTables.h"

#include <QString>
#include <cstdint>
#include <string>

struct NodeEditEntry {
    int node = 0;              // 0..14 of the current system
    char kind = kNodePop;      // '3' POD or '4' POP: what the slot becomes
    bool deleteNode = false;   // the slot becomes empty and the node's files go
    std::string name;          // CP1252 bytes; at most 30 are kept
    int32_t typedCount = 0;    // the count as typed, before its limits
    int32_t connectedPop = 0;  // POD: node number of its POP
};

// The count box read as the dialog reads it: 0 for text that is not a whole number.
int32_t NodeCountFromText(const QString& text);
// The output count kept for a typed count: 0..128 pumps for a POP, 0..256 buttons for a POD.
int32_t LimitedOutputCount(int32_t typed, char kind);
// The first NULL pump that goes with an output count: count + 1, or 0 past 256.
int32_t FirstNullPumpFor(int32_t outputCount);

// Saves an entry of the node dialog: the current system's record of systems.db (built by
// BuildSystemsDbRecord, so the system keeps its Black Box address), its node status file, the
// setup copy reloaded from systems.db, the node's files (deleted with the node) and its tables
// of the dialog's kind loaded again. 0 when saved, and for a node index outside 0..14 (nothing
// done); -1 when systems.db could not be written, -2 when the node status file could not (the
// record is then put back): on either failure the files and the model are as they were. -3
// when the status file could not be written and the record could not be put back: the slot's
// type and name stay in systems.db with the node's old settings, and the model holds them so.
// kNodeSavedTablesNotLoaded when the node is saved but its tables could not be loaded again
// (their loader has told why): the pages show what could be loaded.
[[nodiscard]] int SaveNodeEdit(CustomerTables& tables, SystemModel& model, const NodeEditEntry& entry);
inline constexpr int kNodeSavedTablesNotLoaded = 1;

// The setup copy loaded again from systems.db after `written` went into it in place; when it
// cannot be read (its loader tells why), slot `node` takes the record's type and name, as the
// next start will load them.
void ReloadSystemsAfterWrite(CustomerTables& tables, SystemModel& model, const SystemsDbRecord& written, int node);

// A POP's pump and NULL-pump tables of the current system loaded again, sized by the node's
// output count. A pump table that cannot be read leaves the NULL pumps empty, since their
// count follows from it. The loaders' result (0 for a node index out of range).
[[nodiscard]] int ReloadPopTables(CustomerTables& tables, const SystemModel& model, int node);
// A POD's button table of the current system loaded again, sized by its output count.
[[nodiscard]] int ReloadPodTables(CustomerTables& tables, const SystemModel& model, int node);
