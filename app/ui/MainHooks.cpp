// Hooks of the main window that later parts of the program fill in. Each moves to the file of
// its page or subsystem when that is built.
#include "app/ui/MainUnit.h"


// Side pages and panel entries of the later pages: each sets its page id and refills nothing.
void TMainForm::ButtonViewScheduledReadingsClick() { ShowSidePanel(PanelSchedule); }

