#pragma once
// Copying a whole system onto another slot of the same customer, without a window.
#include "store/TableStore.h"

#include <vector>

// The systems a system can be copied onto, in the order the copy dialog lists them: every
// system in use other than the source.
std::vector<int> CopySystemTargets(int numberOfSystems, int source);

// Copies system `source` onto `destination`: its node table files (those it has), its record
// in the setup copy, and its node status file; then saves and reloads systems.db. The
// destination keeps its calibration base, its Black Box address follows its own slot, and its
// controller keeps the name the destination had. Always 0: a file that cannot be copied is
// skipped.
[[nodiscard]] int CopySystem(TableStore& store, SystemModel& model, int source, int destination);
