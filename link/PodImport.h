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
    int32_t connectedPop = 0;          // node number of its POP, 0 when none was found
    bool popKnown = false;             // some item has a nonzero pop: its POP can be told
    int32_t nullPumpCounter = 0;       // the run's counter after this POD
};

// `nullPumpCounter` is the run's counter before this POD: NULL pumps are numbered on from it.
PodImport BuildPodImport(const NodeRecord& live, int count, bool withPlus, int32_t nullPumpCounter);

// The node record a POD gets in the setup: zeros but its output count and connected POP.
void ClearImportedNode(NodeRecord& node, int count, int32_t connectedPop);

enum class PodImportOutcome {
    imported,
    tablesNotWritten, // nothing of the POD changed
    statusNotSaved,   // the tables are new; the node status file could not be written
};

// Replaces POD `pod` of system `system` (whose per-node tables are the ones in memory) by
// `import`: its buttons and recipes files together, then its pumps files deleted, its node
// record, the system's node status file and systems record, and its tables in memory.
PodImportOutcome StorePodImport(SystemModel& model, CustomerTables& tables, int system, int pod, int count,
                                const PodImport& import);

QString PopNotToldStatusText(int pod);
extern const char* const kPopNotToldNote;
