// The node editor and the node copy of the setup pages: the node dialog arranged for one node
// or for a copy, and its answer stored.
#include "setup/ui/NodeEditing.h"

#include "link/NodeSelection.h"
#include "link/ui/SelectNodesUnit.h"
#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "setup/NodeCopy.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/NodeEdits.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <initializer_list>

namespace {

// Maps the slot type stored in the system to the word used in the type-change question. Any type
// other than the three known kinds reads "Unknown".
QString OldTypeWord(char type)
{
    switch (type) {
    case kNodePod: return "POD";
    case kNodePop: return "POP";
    case kNodeController: return "CCP";
    default: return "Unknown";
    }
}

} // namespace

// Keeps references to the workspace's model and tables and to the setup tab, so all three must
// outlive this object.
NodeEditing::NodeEditing(Workspace& workspace, SetupTab& setupTab)
    : model_(workspace.model), tables_(workspace.tables), setupTab_(setupTab)
{
}

// Arranges the shared node dialog to add or edit one slot, runs it modally and stores the answer
// through SaveNodeEdit. It returns 1 for a node out of range. It returns 2 when the user will not
// change the node's type, and 3 when a POD has no POP to connect to. Otherwise it returns 0, which
// also covers a missing dialog, an invalid system, a cancelled dialog and a failed save that a box
// reported.
int32_t NodeEditing::EditNode(int node, char kind)
{
    if (node < 0 || node >= kWorkingNodes)
        return 1;
    // SystemEditForm is one dialog shared with the copy arrangement in CopyNode, so every part
    // this path relies on is set again here rather than assumed.
    TSystemEditForm* f = SystemEditForm;
    if (!f || !SystemModel::IsValidSystem(model_.currentSystem))
        return 0;
    f->nodeType = kind;
    const QString word = kind == kNodePop ? "POP" : "POD";
    // The copy target grid is hidden and the name and node fields are shown, which undoes whatever
    // a copy arrangement left visible.
    f->AdvStringGridNodes->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{f->LabelName, f->EditName, f->LabelNode, f->EditNode})
        w->show();

    // The slot types and the names of the other POPs are read from the active systems. The name
    // and count of an existing node are read from model_.systems below.
    const SystemRecord& shown = model_.activeSystems[model_.currentSystem];
    const char type = shown.nodeSlots[node].type;
    const QString n = QString::number(node + 1);
    // An empty slot means adding: there is no delete button, the name is blank and the count
    // starts at "0".
    if (type == kNodeEmpty) {
        f->setWindowTitle("Adding " + word + " node " + n + "...");
        f->LabelMessage->setText("Adding new " + word + " node...");
        f->ButtonDeleteNode->hide();
        f->EditName->clear();
        f->EditMaxPump->setText("0");
    } else {
        // An existing node of the other kind is converted only after Yes. For example, a POP slot
        // opened as a POD asks to change "from a POP node to a POD node". No leaves the dialog
        // unshown and returns 2.
        if (type != kind &&
            ShowMessageBox("Would you like to change Node #" + n + " from a " + OldTypeWord(type) + " node to a " +
                               word + " node?",
                           "Change node to a " + word + " node?", MessageButtons::YesNo,
                           MessageIcon::Question) != mrYes)
            return 2;
        const NodeRecord& stored = model_.systems[model_.currentSystem].nodes[node];
        f->setWindowTitle("Editing node " + n + "...");
        f->LabelMessage->setText("Editing node...");
        f->ButtonDeleteNode->show();
        f->EditName->setText(FromCp1252(RecordText(stored.name)));
        f->EditMaxPump->setText(QString::number(stored.outputCount));
    }
    f->EditMaxPump->show();
    f->LabelMaxPump->show();

    // A POD must hang off a POP. The pulldown lists every other slot of the system that holds a
    // POP, and its item data is the slot number plus one.
    if (kind == kNodePod) {
        f->LabelMaxPump->setText("Max # of Btns");
        f->LabelConnectedTo->show();
        f->ComboBoxConnectedTo->show();
        QComboBox* combo = f->ComboBoxConnectedTo;
        // The blocker keeps clear() and addItem() from firing the combo's change signals while it
        // is rebuilt.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (int slot = 0; slot < kNodesPerSystem; ++slot)
            if (slot != node && shown.nodeSlots[slot].type == kNodePop)
                combo->addItem("POP #" + QString::number(slot + 1) + " - " +
                                   FromCp1252(RecordText(shown.nodes[slot].name)),
                               slot + 1);
        // With no POP to offer, the user is sent to the Pump Room page before the dialog opens.
        // Nothing is saved and 3 is returned.
        if (combo->count() == 0) {
            ShowMessageBox("No POP nodes exist!\r\n\r\nYou must first create a POP node in the Pump Room.",
                           "No POP nodes exist!", MessageButtons::Ok, MessageIcon::Warning);
            setupTab_.ButtonSetupPumpRoomClick();
            return 3;
        }
        // The selected POP is preselected by its data. findData gives -1 when it is not listed,
        // and std::max turns that into the first item. For example, selectedPop -1 looks for data
        // 0, which no item carries, so the first POP is chosen.
        combo->setCurrentIndex(std::max(0, combo->findData(model_.selectedPop + 1)));
    } else {
        f->LabelMaxPump->setText("Max # of Pumps");
        f->LabelConnectedTo->hide();
        f->ComboBoxConnectedTo->hide();
    }

    // The node number is only shown: the slot was chosen by the caller, so the field is greyed and
    // read-only.
    SetEditColour(f->EditNode, QPalette::Button);
    f->EditNode->setReadOnly(true);
    f->EditNode->setText(n);

    // The layout flag is the height the dialog had: the copies show it again.
    const int rememberedHeight = f->advancedLayout ? f->AdvancedHeight() : f->SimpleHeight();
    // Both advanced panels and the Advanced button stay hidden while editing, and the dialog is
    // pinned to its simple height. The height taken above is restored at the end.
    f->PanelPOPAdvanced->hide();
    f->PanelPODAdvanced->hide();
    f->ButtonAdvanced->hide();
    f->setFixedHeight(f->SimpleHeight());

    // The reshowing flag is raised only around FormShow and is dropped before the modal loop
    // starts. True marks a repeat showing after a zero count was refused.
    auto show = [f](bool again) {
        f->reshowing = again;
        f->FormShow();
        f->reshowing = false;
        return ShowModalDialog(f);
    };
    // Saved stays false for a cancel, which skips both the zero-count question and the save.
    bool saved = show(false) == QDialog::Accepted;
    const bool pop = kind == kNodePop;
    // A zero count is asked about; "No" shows the dialog again with what was typed.
    while (saved && !f->deleteRequested && NodeCountFromText(f->EditMaxPump->text()) == 0) {
        // The unit in the question follows the kind: pumps for a POP, buttons for a POD.
        const QString what = pop ? "pumps" : "buttons";
        if (ShowMessageBox("You have entered 0 for the max number of " + what + "!\r\nAre you sure you want 0 for "
                               "the max number of " + what + "?",
                           QString("Are you sure you want 0 max ") + (pop ? "pumps" : "buttons") + "?",
                           MessageButtons::YesNo, MessageIcon::Question) == mrYes)
            break;
        saved = show(true) == QDialog::Accepted;
    }
    if (saved) {
        // The entry carries everything SaveNodeEdit needs. The count is parsed again from the
        // text, and the connected POP is the slot number plus one taken from the combo's data.
        NodeEditEntry entry;
        entry.node = node;
        entry.kind = kind;
        entry.deleteNode = f->deleteRequested != 0;
        entry.name = ToCp1252(f->EditName->text());
        entry.typedCount = NodeCountFromText(f->EditMaxPump->text());
        entry.connectedPop = f->ComboBoxConnectedTo->currentData().toInt();
        // The save result chooses the message. Tables not loaded gets its own notice. Result -3
        // reports a slot written to systems.db without its settings. Any other nonzero result gets
        // the general disk-space or permission warning.
        const int saved = SaveNodeEdit(tables_, model_, entry);
        const QString done = entry.deleteNode ? "deleted" : "saved";
        if (saved == kNodeSavedTablesNotLoaded)
            TellFilesNotLoaded(tables_);
        else if (saved != 0)
            ShowMessageBox((saved == -3 ? "The node could not be " + done +
                                              " completely: systems.db holds its new slot, but its settings could "
                                              "not be written!"
                                        : "The node could not be " + done + "!") +
                               "\r\n\r\nYour computer is either out of disk space or you do not have proper "
                               "permissions.",
                           "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
    }

    // Every path that pinned the simple height reaches this restore. The earlier returns happen
    // before the height was changed. The Advanced button comes back only when the remembered
    // height is not the simple one.
    f->setFixedHeight(rememberedHeight);
    f->ButtonAdvanced->setVisible(rememberedHeight != f->SimpleHeight());
    return 0;
}

// Arranges the shared dialog as a copy of the node and lets the user tick target slots. It then
// hands source, targets and the dialog's copy options to CopyNodeToTargets. A cancelled dialog
// returns 0 without copying.
int32_t NodeEditing::CopyNode(int node, char kind)
{
    if (node < 0 || node >= kNodesPerSystem)
        return 1;
    TSystemEditForm* f = SystemEditForm;
    if (!f || !SystemModel::IsValidSystem(model_.currentSystem))
        return 0;
    // ArrangeForCopy must run before FormShow, so the dialog is shown already laid out for the
    // copy.
    f->ArrangeForCopy(model_.currentSystem, node, kind);
    f->FormShow();
    if (ShowModalDialog(f) != QDialog::Accepted)
        return 0;
    NodeSelection targets;
    // The targets are the rows ticked in the dialog's node list, collected after the dialog closed
    // with OK.
    TickedNodeListRows(f->AdvStringGridNodes, targets);
    CopyStop stop;
    const int32_t result = CopyNodeToTargets(
        tables_, model_, node, kind, targets, f->CopyOptions(),
        [] {
            return ShowMessageBox("WARNING: You are about to overwrite an existing node!\r\n\r\nAre you sure you "
                                  "want to copy over it?",
                                  "Overwrite existing node?", MessageButtons::YesNo, MessageIcon::Question) == mrYes;
        },
        stop);
    // Only a copy that stopped on a failed write shows a box. Its text comes from where the copy
    // stopped, as recorded in stop.
    if (result == kNodeCopyStopped)
        ShowMessageBox(CopyStopText(stop), "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
    return result;
}
