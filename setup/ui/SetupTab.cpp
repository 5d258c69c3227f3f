#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QLabel>
#include <QVBoxLayout>

// The panels of the Setup tab.
void TMainForm::BuildSetupTab()
{
    auto* layout = new QVBoxLayout(Setup);
    layout->setContentsMargins(0, 0, 0, 0);
    StaticTextSetupErrorMessageTitle = new QLabel(Setup);
    StaticTextSetupErrorMessageTitle->setObjectName("StaticTextSetupErrorMessageTitle");
    StaticTextSetupErrorMessageTitle->hide();
    layout->addWidget(StaticTextSetupErrorMessageTitle);
    PanelSetupCCPSystem = AddPanel(Setup, layout, "PanelSetupCCPSystem", &TMainForm::PanelSetupCCPSystemEnter);
    PanelSetupPumpRoom = AddPanel(Setup, layout, "PanelSetupPumpRoom", &TMainForm::PanelSetupPumpRoomEnter);
    PanelSetupDispensers = AddPanel(Setup, layout, "PanelSetupDispensers", &TMainForm::PanelSetupDispensersEnter);
    PanelSetupPricing = AddPanel(Setup, layout, "PanelSetupPricing", &TMainForm::PanelSetupPricingEnter);
    PanelSetupCost = AddPanel(Setup, layout, "PanelSetupCost", &TMainForm::PanelSetupCostEnter);
}
