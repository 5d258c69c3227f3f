// The frame's side of the setup pages and the calibration tab: how they are built at start and
// reached.
#include "app/ui/MainUnit.h"

#include <QComboBox>

void TMainForm::BuildSetupPagesAtStart()
{
    BuildSystemsPanel();

    costNodes_ = MakeNodeColumn(NodeGridKind::Cost, PanelSetupCost, &TMainForm::PanelSetupCostEnter);
    AdvStringGridCostNodes = costNodes_->grid;
    ComboBoxSetupCostSystems = costNodes_->pulldown;
    LabelSetupCostPOPNumber = costNodes_->nodeNumber;
    LabelSetupCostPOPName = costNodes_->nodeName;
    connect(ComboBoxSetupCostSystems, &QComboBox::activated, this, [this](int) { ComboBoxSetupCostSystemsChange(); });
    AdvStringGridCostNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridCostNodesSelectCell(c, r, can); };
    AdvStringGridCostNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridCostNodesGetCellColor(c, r, colors);
    };
    BuildCostPage();

    pricingNodes_ = MakeNodeColumn(NodeGridKind::Pricing, PanelSetupPricing, &TMainForm::PanelSetupPricingEnter);
    AdvStringGridPricingNodes = pricingNodes_->grid;
    ComboBoxSetupPricingSystems = pricingNodes_->pulldown;
    LabelSetupPricingPODNumber = pricingNodes_->nodeNumber;
    LabelSetupPricingPODName = pricingNodes_->nodeName;
    connect(ComboBoxSetupPricingSystems, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupPricingSystemsChange(); });
    AdvStringGridPricingNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridPricingNodesSelectCell(c, r, can); };
    AdvStringGridPricingNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridPricingNodesGetCellColor(c, r, colors);
    };
    BuildPricingPage();
}

void TMainForm::BuildCalibrationPageAtStart() { BuildCalibrationTab(); }

TMainForm& TMainForm::systemsPage() { return *this; }
TMainForm& TMainForm::costPage() { return *this; }
TMainForm& TMainForm::pricingPage() { return *this; }
TMainForm& TMainForm::calibrationPage() { return *this; }
NodeEditor& TMainForm::nodeEditor() { return *nodeEditor_; }
