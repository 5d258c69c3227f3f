#pragma once
// Copying a whole system onto another slot of the same customer, without a window.
#include "setup/NodeCopy.h"
#include "store/TableStore.h"

#include <vector>

// The systems a system can be copied onto, in the order the copy dialog lists them: every
// system in use other than the source.
std::vector<int> CopySystemTargets(int numberOfSystems, int source);

// Copies system `source` onto `destination`: its record in the setup copy, saved to systems.db
// and loaded back, then its node table files (those it has) and its node status file. The
// destination keeps its calibration base, its Black Box address follows its own slot, and its
// controller keeps the name the destination had. Each write is checked in turn and the first
// that fails ends the copy, its file named in the stop. The copy is whole or changes nothing:
// after a failure, systems.db and every file written before it are put back as they were, byte
// for byte, and the model is loaded from them again; the stop says whether that could be done.
[[nodiscard]] CopyStop CopySystem(TableStore& store, SystemModel& model, int source, int destination);
