// The frame's side of the Tools and Help tabs and the customer management.
#include "app/ui/MainUnit.h"

void TMainForm::BuildToolsPagesAtStart()
{
    BuildToolsTab();
    BuildHelpTab();
}

TMainForm& TMainForm::toolsPage() { return *this; }
TMainForm& TMainForm::helpPage() { return *this; }
TMainForm& TMainForm::customerManagement() { return *this; }
