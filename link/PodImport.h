#pragma once
// The imports of the Online page without their window: what a POD's pour times make of the
// calibration base, and the minimal setup of a POD rebuilt from its valve connects (and PLUs),
// stored so that a POD keeps its old setup unless the new one is wholly written.
#include "store/CustomerTables.h"
#include "store/SystemModel.h"
#include "store/TableRecords.h"

#include <QString>
#include <cstdint>
#include <vector>

// The pour-time read of the import: pour size 1 of every item (sizes 2 and 3 left out).
constexpr uint8_t kImportPourTimeWords = 6;
// Pump numbers above this on a POD's valve connect stand for brands without a pump.
constexpr int32_t kImportHighestPump = 160;

// After the pour times of buttons 0..count-1 of the POD were read into the live copy: each
// becomes the button's calibration base, and the setup image keeps only its size-1 time.
void TakeImportedPourTimes(SystemModel& model, int system, int pod, int count);

// The setup of one POD made from its live valve connects and PLUs.
struct PodImport {
    std::vector<ButtonRecord> buttons; // one per output, numbered 1..count
    std::vector<RecipeRecord> recipes; // the cocktails found, ids 1..n
    int32_t connectedPop = 0;          // node number of its POP, 0 when no item in use names one
    bool popFound = false;             // the first item in use named its POP
    int32_t nullPumpCounter = 0;       // the run's counter after this POD
    std::vector<int> unusedButtons;    // numbers of the buttons imported empty: no item in use
};

// An item of a valve connect in use: one of its fields is not 0. The image writes an item that
// pours nothing as all zeros, whichever POP the POD hangs on.
bool ValveItemInUse(const ValveConnectRecord& item);

// `nullPumpCounter` is the run's counter before this POD: NULL pumps are numbered on from it.
// The POD's POP is the one its first item in use names.
PodImport BuildPodImport(const NodeRecord& live, int count, bool withPlus, int32_t nullPumpCounter);

// The node record a POD gets in the setup: zeros but its output count and connected POP.
void ClearImportedNode(NodeRecord& node, int count, int32_t connectedPop);

enum class PodImportOutcome {
    imported,
    systemsRecordNotWritten,      // nothing of the POD changed
    tablesNotWritten,             // nothing of the POD changed
    tablesNotWrittenRecordChanged, // its old tables are kept, but systems.db names the slot "POD"
    statusNotSaved,               // the tables are new; the node status file could not be written
    pumpsFilesKept,               // imported, but a pumps file of the slot could not be removed
    tablesNotLoaded,              // imported, but its files could not be loaded again (their loader told why)
};

// Replaces POD `pod` of system `system` (whose per-node tables are the ones in memory) by
// `import`: the slot's systems record, then its buttons and recipes files together (the record
// is put back when they cannot be written), its pumps files deleted, its node record, the
// system's node status file, and its tables in memory. A POD whose valve connects name no POP
// keeps the connected POP the setup gave it.
[[nodiscard]] PodImportOutcome StorePodImport(SystemModel& model, CustomerTables& tables, int system, int pod, int count,
                                const PodImport& import);

// The summary's remark on a POD imported without an item in use.
QString PopKeptRemark(int32_t connectedPop);
// The summary's remark on the buttons imported empty of a POD on the POP at node 1, where a
// button on pump 1 and solenoid 1 is all zeros as well; empty for a POD on another POP, or
// with no such button.
QString UnusedButtonsRemark(const PodImport& import, int32_t connectedPop);
