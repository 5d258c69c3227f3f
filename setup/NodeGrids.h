#pragma once
// The node grids of the setup pages without a window: what each row says, which rows are
// marked, and how a click on a row moves the shared POP and POD selection.
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>

enum class NodeGridKind { PumpRoom, Cost, Pricing, Dispensers };

// Row `slot` (0..15): the node number, a blank and the slot's type and name.
QString NodeGridText(const SystemRecord& system, int slot);

enum class NodeRowMark { None, SelectedPop, SelectedPod, ConnectedPod };
NodeRowMark NodeGridRowMark(NodeGridKind kind, const SystemRecord& system, int row, int selectedPop, int selectedPod);

// The POP a POD is connected to when that is a POP slot 1..15 of the system, else -1.
int ValidPopOfPod(const SystemRecord& system, int pod);

// What a page entry does before it fills its node grid: a POP that is no longer one in the setup
// copy is dropped (`dropNonPop`), the first POP is taken when none is selected, and a POD not
// connected to the selected POP gives way to the first one that is, or none.
void EstablishNodeSelection(SystemModel& model, const CustomerTables& tables, bool dropNonPop);

// The row of the node the page works on, where its cursor belongs: the selected POD on the pages
// of one POD (Pricing, Dispensers), else the selected POP; the other one when that is none.
int ShownNodeRow(NodeGridKind kind, const SystemModel& model);

// After the node editor ran on `slot`, which held `typeBefore`: a node of the page's own kind
// (a POP on the Pump Room, a POD on the Dispensers) added to the empty slot becomes the selected
// one, a POD with its POP. True when one was added.
bool SelectAddedNode(NodeGridKind kind, SystemModel& model, int slot, char typeBefore);

// The outcome of selecting row `row` of a node grid; the model's selection is already moved.
struct NodeRowChoice {
    bool canSelect = true;
    bool refill = false;      // the page is filled again
    bool noPodForPop = false; // Dispensers: the POP chosen has no POD
    bool noPopForPod = false; // Dispensers: the POD chosen has no valid POP
    int oldPop = -1;
    int oldPod = -1;
};
NodeRowChoice SelectNodeRow(NodeGridKind kind, SystemModel& model, const CustomerTables& tables, int row);
