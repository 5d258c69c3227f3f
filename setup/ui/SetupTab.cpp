#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QLabel>
#include <QVBoxLayout>

// The panels of the Setup tab.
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
    PanelSetupCCPSystem = AddPanel(Setup, layout, "PanelSetupCCPSystem", &TMainForm::PanelSetupCCPSystemEnter);
    PanelSetupPumpRoom = AddPanel(Setup, layout, "PanelSetupPumpRoom", &TMainForm::PanelSetupPumpRoomEnter);
    PanelSetupDispensers = AddPanel(Setup, layout, "PanelSetupDispensers", &TMainForm::PanelSetupDispensersEnter);
    PanelSetupPricing = AddPanel(Setup, layout, "PanelSetupPricing", &TMainForm::PanelSetupPricingEnter);
    PanelSetupCost = AddPanel(Setup, layout, "PanelSetupCost", &TMainForm::PanelSetupCostEnter);

    // Until the systems panel is built, the CCP/System panel holds only the link's error text.
    auto* ccp = PanelSetupCCPSystem->layout() ? PanelSetupCCPSystem->layout() : new QVBoxLayout(PanelSetupCCPSystem);
    StaticTextSetupErrorMessage = new QLabel(
        "Please make sure the unit is connected and you have selected the correct CCP Baud Rate "
        "and Serial Port above.",
        PanelSetupCCPSystem);
    StaticTextSetupErrorMessage->setObjectName("StaticTextSetupErrorMessage");
    StaticTextSetupErrorMessage->setWordWrap(true);
    StaticTextSetupErrorMessage->hide();
    ccp->addWidget(StaticTextSetupErrorMessage);
}
