// Hooks of the main window that later parts of the program fill in. Each moves to the file of
// its page or subsystem when that is built.
#include "app/ui/MainUnit.h"


// Side pages and panel entries of the later pages: each sets its page id and refills nothing.
void TMainForm::ButtonViewScheduledReadingsClick() { ShowSidePanel(PanelSchedule); }
void TMainForm::PanelCalibrateSimpleEnter() { EnterPanelPage(30); }
void TMainForm::CommitOnlineGridEdit(int, int) {}
void TMainForm::CheckBoxLiveDataOnlyClick() {}
void TMainForm::ButtonSetupCCPSystemClick() { ShowSidePanel(PanelSetupCCPSystem); }
void TMainForm::ButtonSetupPumpRoomClick() { ShowSidePanel(PanelSetupPumpRoom); }
void TMainForm::PanelSetupCCPSystemEnter() { EnterPanelPage(90); }
void TMainForm::PanelSetupPumpRoomEnter() { EnterPanelPage(91); }
void TMainForm::PanelSetupDispensersEnter() { EnterPanelPage(105); }
void TMainForm::PanelSetupPricingEnter() { EnterPanelPage(110); }
void TMainForm::PanelSetupCostEnter() { EnterPanelPage(111); }

