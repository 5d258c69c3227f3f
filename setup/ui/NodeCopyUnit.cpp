// The node copies of the setup pages: the node dialog's copy arrangement, its answer turned
// into targets and options, and the copy itself.
#include "app/ui/MainUnit.h"

#include "link/ui/SelectNodesUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "setup/NodeCopy.h"
#include "setup/ui/SystemEditUnit.h"

#include <QCheckBox>
#include <initializer_list>

namespace {

// Sets each box in `boxes` to `ticked`; the copy buttons use it to preset the dialog's options
// before CopyNode shows it.
void Tick(std::initializer_list<QCheckBox*> boxes, bool ticked)
{
    for (QCheckBox* box : boxes)
        box->setChecked(ticked);
}

} // namespace

// Returns 1 for a node outside 0..kNodesPerSystem-1, and 0 when there is no dialog, no valid
// current system or the dialog is not accepted; otherwise the result of CopyNodeToTargets for the
// ticked rows.
int32_t TMainForm::CopyNode(int node, char kind)
{
    if (node < 0 || node >= kNodesPerSystem)
        return 1;
    TSystemEditForm* f = SystemEditForm;
    if (!f || !IsValidSystem(currentSystem))
        return 0;
    // Arranged before FormShow, so the dialog opens on this system's copy layout.
    f->ArrangeForCopy(currentSystem, node, kind);
    f->FormShow();
    if (ShowModalDialog(f) != QDialog::Accepted)
        return 0;
    NodeSelection targets;
    TickedNodeListRows(f->AdvStringGridNodes, targets);
    // The lambda is true only when the user answers Yes to the overwrite warning.
    return CopyNodeToTargets(*this, *this, node, kind, targets, f->CopyOptions(), [] {
        return ShowMessageBox("WARNING: You are about to overwrite an existing node!\r\n\r\nAre you sure you want to "
                              "copy over it?",
                              "Overwrite existing node?", MessageButtons::YesNo, MessageIcon::Question) == mrYes;
    });
}

void TMainForm::ButtonCostCopyPOPClick()
{
    if (TSystemEditForm* f = SystemEditForm) {
        // Cost copies preset costs and sizes, with brands cleared.
        Tick({f->CheckBoxBrands}, false);
        Tick({f->CheckBoxCosts, f->CheckBoxSizes}, true);
    }
    // CopyNode's result is ignored: the page is refilled either way.
    CopyNode(selectedPop, kNodePop);
    RefillNodesPage(NodeGridKind::Cost);
}

void TMainForm::ButtonSetupPricingCopyPODClick()
{
    if (TSystemEditForm* f = SystemEditForm) {
        // Pricing copies preset price styles and clear every other listed option.
        Tick({f->CheckBoxPriceStyles}, true);
        Tick({f->CheckBoxButtonGroups, f->CheckBoxPLUs, f->CheckBoxPourStyles, f->CheckBoxPumps, f->CheckBoxSolenoids,
              f->CheckBoxCocktails, f->CheckBoxConnectedPOP},
             false);
    }
    CopyNode(selectedPod, kNodePod);
    RefillNodesPage(NodeGridKind::Pricing);
}
