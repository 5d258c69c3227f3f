/*
 * Gives the text and colour mark of each row of a node grid, and moves the model's selected POP
 * and POD as a page opens, a node is added or a row is clicked. Selections are 0-based slot
 * indices or -1, while a POD's connectedPop is 1-based, so the functions convert between the two.
 * The Pricing and Dispensers pages follow the selected POD; the Pump Room only picks POPs and the
 * Cost page ignores PODs. SelectNodeRow moves the selection at once and reports in a NodeRowChoice
 * whether the page must be filled again.
 */
#include "setup/NodeGrids.h"

#include "platform/Cp1252.h"

#include <cstdint>

namespace {

bool IsSlot(int index) { return index >= 0 && index < kNodesPerSystem; }

// A slot outside 0..15 reads as type 0 rather than indexing the array.
char SlotType(const SystemRecord& system, int slot) { return IsSlot(slot) ? system.nodeSlots[slot].type : 0; }

// The Pricing and Dispensers pages work on one POD, so it carries its own colour there.
bool MarksSelectedPod(NodeGridKind kind) { return kind == NodeGridKind::Pricing || kind == NodeGridKind::Dispensers; }

} // namespace

QString NodeGridText(const SystemRecord& system, int slot)
{
    // Slot index 4 holding a POD named BAR gives "5 POD: BAR".
    QString text = QString::number(slot + 1) + QLatin1Char(' ');
    const char type = SlotType(system, slot);
    const QString name = IsSlot(slot) ? FromCp1252(RecordText(system.nodes[slot].name)) : QString();
    switch (type) {
    case kNodePod: return text + "POD: " + name;
    case kNodePop: return text + "POP: " + name;
    case kNodeController: return text + "CCP: " + name;
    case kNodeEmpty: return text;
    // The type is shown as a signed byte, so a type above 127 shows as a negative number.
    default: return text + QStringLiteral("Unknown (%1)").arg(int(int8_t(type)));
    }
}

NodeRowMark NodeGridRowMark(NodeGridKind kind, const SystemRecord& system, int row, int selectedPop, int selectedPod)
{
    if (!IsSlot(row))
        return NodeRowMark::None;
    const char type = system.nodeSlots[row].type;
    const bool selectedPodRow = MarksSelectedPod(kind) && row == selectedPod && type == kNodePod;
    // With no POP selected only the selected POD's row can be marked. Otherwise the selected POP
    // wins, then the selected POD, then any POD whose 1-based connectedPop equals selectedPop + 1:
    // selected POP 2 marks PODs connected to 3.
    if (selectedPop < 0)
        return selectedPodRow ? NodeRowMark::SelectedPod : NodeRowMark::None;
    if (row == selectedPop && type == kNodePop)
        return NodeRowMark::SelectedPop;
    if (selectedPodRow)
        return NodeRowMark::SelectedPod;
    if (type == kNodePod && system.nodes[row].connectedPop == selectedPop + 1)
        return NodeRowMark::ConnectedPod;
    return NodeRowMark::None;
}

int ValidPopOfPod(const SystemRecord& system, int pod)
{
    if (!IsSlot(pod))
        return -1;
    const int32_t pop = system.nodes[pod].connectedPop;
    // connectedPop 3 gives 2 when slot 2 holds a POP; 0, a value above kWorkingNodes or a slot of
    // another type gives -1.
    return pop >= 1 && pop <= kWorkingNodes && system.nodeSlots[pop - 1].type == kNodePop ? pop - 1 : -1;
}

void EstablishNodeSelection(SystemModel& model, const CustomerTables& tables, bool dropNonPop)
{
    const SystemRecord& setup = model.systems[model.currentSystem];
    // This reads the setup copy (systems), while SelectAddedNode and SelectNodeRow read
    // activeSystems.
    if (!IsSlot(model.selectedPop) || (dropNonPop && setup.nodeSlots[model.selectedPop].type != kNodePop))
        model.selectedPop = -1;
    if (model.selectedPop < 0)
        model.selectedPop = tables.FindFirstPopNode();
    // The POD is checked after the POP is settled, so a newly taken POP also brings its first
    // connected POD, or -1.
    if (!tables.IsPodConnectedTo(model.selectedPod, model.selectedPop))
        model.selectedPod = tables.FindPodOfPop(model.selectedPop);
}

int ShownNodeRow(NodeGridKind kind, const SystemModel& model)
{
    // On Dispensers with POD 5 and POP 1 selected the row is 5; on the Pump Room it is 1, or 5
    // when no POP is selected.
    if (MarksSelectedPod(kind) && model.selectedPod >= 0)
        return model.selectedPod;
    return model.selectedPop >= 0 ? model.selectedPop : model.selectedPod;
}

bool SelectAddedNode(NodeGridKind kind, SystemModel& model, int slot, char typeBefore)
{
    // Only a slot that was empty before the editor ran can count as added.
    if (typeBefore != kNodeEmpty || !SystemModel::IsValidSystem(model.currentSystem))
        return false;
    const SystemRecord& system = model.activeSystems[model.currentSystem];
    const char type = SlotType(system, slot);
    if (kind == NodeGridKind::PumpRoom && type == kNodePop) {
        model.selectedPop = slot;
        return true;
    }
    if (kind == NodeGridKind::Dispensers && type == kNodePod) {
        model.selectedPod = slot;
        if (const int pop = ValidPopOfPod(system, slot); pop >= 0)
            model.selectedPop = pop;
        return true;
    }
    return false;
}

NodeRowChoice SelectNodeRow(NodeGridKind kind, SystemModel& model, const CustomerTables& tables, int row)
{
    NodeRowChoice choice;
    // Captured before anything moves, so the caller has the selection as it was before the click.
    choice.oldPop = model.selectedPop;
    choice.oldPod = model.selectedPod;
    if (!IsSlot(row))
        return choice;
    const SystemRecord& system = model.activeSystems[model.currentSystem];
    const char type = system.nodeSlots[row].type;

    // The Pump Room takes only POP rows, and clicking the selected POP still fills the page again.
    if (kind == NodeGridKind::PumpRoom) {
        choice.canSelect = type == kNodePop;
        if (choice.canSelect) {
            model.selectedPop = row;
            choice.refill = true;
        }
        return choice;
    }
    // On the other pages a click on a selected row changes nothing and asks for no refill.
    if (row == model.selectedPop || row == model.selectedPod)
        return choice;
    if (type == kNodePop) {
        model.selectedPop = row;
        model.selectedPod = tables.FindPodOfPop(row);
        // On Dispensers a POP without a POD is still selected, with POD -1, but the page is not
        // filled again.
        choice.noPodForPop = kind == NodeGridKind::Dispensers && model.selectedPod < 0;
        choice.refill = !choice.noPodForPop;
    } else if (type == kNodePod && kind != NodeGridKind::Cost) {
        model.selectedPod = row;
        const int pop = ValidPopOfPod(system, row);
        if (pop >= 0)
            model.selectedPop = pop;
        else if (kind == NodeGridKind::Dispensers)
            model.selectedPop = -1;
        choice.noPopForPod = kind == NodeGridKind::Dispensers && pop < 0;
        choice.refill = !choice.noPopForPod;
    } else {
        choice.canSelect = false;
    }
    if (kind == NodeGridKind::Dispensers && choice.refill)
        model.dispensersSubPage = -model.dispensersSubPage;
    return choice;
}
