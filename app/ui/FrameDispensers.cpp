// The frame's side of the Dispensers page: how it is built at start and reached.
#include "app/ui/MainUnit.h"

#include <QComboBox>

void TMainForm::BuildDispensersPageAtStart()
{
    dispensersNodes_ =
        MakeNodeColumn(NodeGridKind::Dispensers, PanelSetupDispensers, &TMainForm::PanelSetupDispensersEnter);
    AdvStringGridSetupDispensersNodes = dispensersNodes_->grid;
    ComboBoxSetupDispensersPullDownSystem = dispensersNodes_->pulldown;
    PanelDispensersSystemPullDown = dispensersNodes_->systemPullDown;
    connect(ComboBoxSetupDispensersPullDownSystem, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupDispensersPullDownSystemChange(); });
    AdvStringGridSetupDispensersNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridSetupDispensersNodesSelectCell(c, r, can);
    };
    AdvStringGridSetupDispensersNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupDispensersNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupDispensersNodes->onDblClickCell = [this](int c, int r) {
        AdvStringGridSetupDispensersNodesDblClickCell(c, r);
    };
    BuildDispensersPage();
}

TMainForm& TMainForm::dispensersPage() { return *this; }
