#include "app/ui/MainUnit.h"

#include <QLabel>
#include <QVBoxLayout>

// The panels of the Setup tab. Until the systems panel is built, the CCP/System panel holds
// only the link's error texts.
void TMainForm::BuildSetupTab()
{
    auto* layout = new QVBoxLayout(Setup);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelSetupCCPSystem = new QWidget(Setup);
    PanelSetupCCPSystem->setObjectName("PanelSetupCCPSystem");
    auto* panel = new QVBoxLayout(PanelSetupCCPSystem);
    StaticTextSetupErrorMessageTitle = new QLabel("Unable to connect to CCP!", PanelSetupCCPSystem);
    StaticTextSetupErrorMessageTitle->setObjectName("StaticTextSetupErrorMessageTitle");
    QFont bold = StaticTextSetupErrorMessageTitle->font();
    bold.setBold(true);
    StaticTextSetupErrorMessageTitle->setFont(bold);
    StaticTextSetupErrorMessage = new QLabel(
        "Please make sure the unit is connected and you have selected the correct CCP Baud Rate "
        "and Serial Port above.",
        PanelSetupCCPSystem);
    StaticTextSetupErrorMessage->setObjectName("StaticTextSetupErrorMessage");
    StaticTextSetupErrorMessage->setWordWrap(true);
    panel->addWidget(StaticTextSetupErrorMessageTitle);
    panel->addWidget(StaticTextSetupErrorMessage);
    panel->addStretch(1);
    StaticTextSetupErrorMessageTitle->setVisible(false);
    StaticTextSetupErrorMessage->setVisible(false);
    layout->addWidget(PanelSetupCCPSystem);
    PanelSetupCCPSystem->setVisible(false);
}

void TMainForm::ButtonSetupCCPSystemClick()
{
    PanelSetupCCPSystem->setVisible(true);
}
