#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QLabel>
#include <QVBoxLayout>

// The panels of the Setup tab. Until the systems panel is built, the link's error texts stand
// above the panels.
void TMainForm::BuildSetupTab()
{
    auto* layout = new QVBoxLayout(Setup);
    layout->setContentsMargins(0, 0, 0, 0);
    StaticTextSetupErrorMessageTitle = new QLabel("Unable to connect to CCP!", Setup);
    StaticTextSetupErrorMessageTitle->setObjectName("StaticTextSetupErrorMessageTitle");
    QFont bold = StaticTextSetupErrorMessageTitle->font();
    bold.setBold(true);
    StaticTextSetupErrorMessageTitle->setFont(bold);
    StaticTextSetupErrorMessageTitle->hide();
    layout->addWidget(StaticTextSetupErrorMessageTitle);
    StaticTextSetupErrorMessage = new QLabel(
        "Please make sure the unit is connected and you have selected the correct CCP Baud Rate "
        "and Serial Port above.",
        Setup);
    StaticTextSetupErrorMessage->setObjectName("StaticTextSetupErrorMessage");
    StaticTextSetupErrorMessage->setWordWrap(true);
    StaticTextSetupErrorMessage->hide();
    layout->addWidget(StaticTextSetupErrorMessage);
    PanelSetupCCPSystem = AddPanel(Setup, layout, "PanelSetupCCPSystem", &TMainForm::PanelSetupCCPSystemEnter);
    PanelSetupPumpRoom = AddPanel(Setup, layout, "PanelSetupPumpRoom", &TMainForm::PanelSetupPumpRoomEnter);
    PanelSetupDispensers = AddPanel(Setup, layout, "PanelSetupDispensers", &TMainForm::PanelSetupDispensersEnter);
    PanelSetupPricing = AddPanel(Setup, layout, "PanelSetupPricing", &TMainForm::PanelSetupPricingEnter);
    PanelSetupCost = AddPanel(Setup, layout, "PanelSetupCost", &TMainForm::PanelSetupCostEnter);
}
