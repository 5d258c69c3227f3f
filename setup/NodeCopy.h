#pragma once
// Copying a POP or POD of the current system onto other node slots of the systems in use,
// without a window: the node's record, systems.db, the node status file, the node's table
// files and, for a POD, its calibration base.
#include "link/NodeSelection.h"
#include "store/CustomerTables.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

// The choices of a node copy, as the copy dialog's check boxes hold them.
struct NodeCopyOptions {
    // A POP's pumps and NULL pumps.
    bool copyPumpBrands = true; // brands and spout markers
    bool copySizes = true;
    bool copyCosts = true;
    // A POD's buttons and node.
    bool copyPumps = true;
    bool copySolenoids = true;
    bool copyPLUs = true; // also the node's PLU offsets
    bool copyPourStyles = true;
    bool copyButtonGroups = true;
    bool copyCocktails = true; // also the node's recipes file
    bool copyPriceStyles = true;
    bool copyPopConnection = true;
    bool copyPourTimes = true; // the node's calibration base
};

// What the files hold of a copy that stopped.
enum class CopyLeft {
    earlierCopies, // what was copied before the failed write stays copied
    nothing,       // no file holds anything of the copy
    notPutBack,    // what was copied before could not all be put back as it was
};

// Where a copy stopped: the target it was copying onto and the data file that could not be
// written. Without a file the copy was whole.
struct CopyStop {
    int system = -1;
    int node = -1;    // 0..15; -1 when the copy is of a whole system
    std::string file; // the file's name in the data directory
    CopyLeft left = CopyLeft::earlierCopies;
    bool Stopped() const { return !file.empty(); }
};
// What the user is told of a copy that stopped.
QString CopyStopText(const CopyStop& stop);

// A data file copied whole over another, when it is there: a missing source leaves the
// destination as it is. False when the copy was tried and failed (the destination is then as
// it was).
[[nodiscard]] bool CopyDataFileIfPresent(TableStore& store, const std::string& source, const std::string& destination);

// Copies node index `sourceNode` of the current system, of `kind` ('4' POP, '3' POD), onto
// slot `targetNode` of `targetSystem`. The target's record of systems.db takes the kind, and
// the source's name when the slot was empty (the system keeps its Black Box address); the
// setup copy takes the source's node record, but keeps the target's connected POP and PLU
// offsets unless those are chosen, and is reloaded from systems.db. The table files are copied
// whole when every option of the kind is chosen, else field group by field group; the tables
// in memory are loaded again when the target is in the current system. A source table file
// that is not there leaves the target's as it is.
// Each write is checked in turn, and the first that fails ends the copy: the stop names its
// file. The node status file and the slot's record go together (a record that systems.db does
// not take puts the status file back), and the setup copy and the calibration base then hold
// what the files do; table files copied before the failure stay copied.
[[nodiscard]] CopyStop CopyNodeOnto(CustomerTables& tables, SystemModel& model, int sourceNode, char kind,
                                    int targetSystem, int targetNode, const NodeCopyOptions& options);

// Copies the node onto every chosen target but a controller's slot, system by system in node
// order. The first target that holds a node is preceded by `confirmOverwrite`, asked once in
// the copy: false stops there (targets before it stay copied) with 2. 0 when all were copied;
// 1 for a source index outside 0..15 (nothing done); 3 when a write failed: `stop` names it,
// and no later target is copied.
constexpr int32_t kNodeCopyStopped = 3;
[[nodiscard]] int32_t CopyNodeToTargets(CustomerTables& tables, SystemModel& model, int sourceNode, char kind,
                                        const NodeSelection& targets, const NodeCopyOptions& options,
                                        const std::function<bool()>& confirmOverwrite, CopyStop& stop);
