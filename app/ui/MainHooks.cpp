// Hooks of the main window that later parts of the program fill in. Each moves to the file of
// its page or subsystem when that is built.
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"


// Side pages and panel entries of the later pages: each sets its page id and refills nothing.
void TMainForm::ButtonViewScheduledReadingsClick() { ShowSidePanel(PanelSchedule); }
void TMainForm::PanelCalibrateSimpleEnter() { EnterPanelPage(30); }
// The setup pages fill their node grids (setup/ui/NodeGrids.cpp) until they fill the rest.
void TMainForm::PanelSetupPumpRoomEnter() { EnterNodesPage(NodeGridKind::PumpRoom); }
void TMainForm::PanelSetupDispensersEnter() { EnterNodesPage(NodeGridKind::Dispensers); }
void TMainForm::PanelSetupPricingEnter() { EnterNodesPage(NodeGridKind::Pricing); }
void TMainForm::PanelSetupCostEnter() { EnterNodesPage(NodeGridKind::Cost); }
void TMainForm::ClearDispensersButtonGrids() {}


// The scheduler comes with the scheduled readings; until then nothing can be scheduled and a
// setup is saved with its automatic reading off.
int TMainForm::ScheduleReadingTask(const QString&, const ReadingSetupRecord&)
{
    ShowMessageBox("Error creating task in task scheduler!\r\n\r\nPlease check and make sure you have permissions to "
                   "create a task in Windows Scheduler.\r\n\r\nIf you are running Windows 98 and have an old version "
                   "of Internet Explorer, please upgrade it or install Windows Scheduler.\r\n\r\nError code: 1 "
                   "[CoCreateInstance() failed]",
                   "Error scheduling task!", MessageButtons::Ok, MessageIcon::Warning);
    return 1;
}
int TMainForm::GetScheduledTaskTriggerText(int, const QString&) { return 1; }
