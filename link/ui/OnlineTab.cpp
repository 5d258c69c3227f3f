#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QLabel>
#include <QVBoxLayout>

// The panels of the Online tab.
void TMainForm::BuildOnlineTab()
{
    CreateLinkCheckTimer();
    auto* layout = new QVBoxLayout(Online);
    layout->setContentsMargins(0, 0, 0, 0);
    LabelOnlineCustomerSupportMode = new QLabel("Customer Support Mode", Online);
    LabelOnlineCustomerSupportMode->setObjectName("LabelOnlineCustomerSupportMode");
    LabelOnlineCustomerSupportMode->hide();
    layout->addWidget(LabelOnlineCustomerSupportMode);
    PanelOnlineSystemStatus =
        AddPanel(Online, layout, "PanelOnlineSystemStatus", &TMainForm::PanelOnlineSystemStatusEnter);
    PanelOnlineReadFromPODs =
        AddPanel(Online, layout, "PanelOnlineReadFromPODs", &TMainForm::PanelOnlineReadFromPODsEnter);
    PanelDatabaseError = AddPanel(Online, layout, "PanelDatabaseError", &TMainForm::PanelOnlineReadFromPODsEnter);
    PanelOnlinePLUs = AddPanel(Online, layout, "PanelOnlinePLUs", &TMainForm::PanelOnlinePLUsEnter);
    PanelOnlinePourTimes = AddPanel(Online, layout, "PanelOnlinePourTimes", &TMainForm::PanelOnlinePourTimesEnter);
    PanelOnlineValveConnects =
        AddPanel(Online, layout, "PanelOnlineValveConnects", &TMainForm::PanelOnlineValveConnectsEnter);
    PanelOnlineNumberOfPours =
        AddPanel(Online, layout, "PanelOnlineNumberOfPours", &TMainForm::PanelOnlineNumberOfPoursEnter);
    PanelOnlineWriteToPODs =
        AddPanel(Online, layout, "PanelOnlineWriteToPODs", &TMainForm::PanelOnlineWriteToPODsEnter);
}
