// The copy buttons of the setup pages: each presets the node dialog's copy options, copies the
// page's POP or POD and refreshes the page.
#include "app/ui/MainUnit.h"

#include "setup/ui/SystemEditUnit.h"

#include <QCheckBox>
#include <initializer_list>

namespace {

void Tick(std::initializer_list<QCheckBox*> boxes, bool ticked)
{
    for (QCheckBox* box : boxes)
        box->setChecked(ticked);
}

} // namespace

void TMainForm::ButtonSetupDispensersCopyPODClick()
{
    if (TSystemEditForm* f = SystemEditForm)
        Tick({f->CheckBoxButtonGroups, f->CheckBoxPLUs, f->CheckBoxPourStyles, f->CheckBoxPumps, f->CheckBoxSolenoids,
              f->CheckBoxPriceStyles, f->CheckBoxCocktails, f->CheckBoxConnectedPOP},
             true);
    nodeEditor().CopyNode(selectedPod, kNodePod);
    RefillNodesPage(NodeGridKind::Dispensers);
}
