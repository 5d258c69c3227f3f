// The frame's side of the Tools and Help tabs and the customer management.
#include "app/ui/MainUnit.h"

void TMainForm::BuildToolsPagesAtStart()
{
    customerManagement_ = std::make_unique<CustomerManagement>(*this, workspace_, services_);
    toolsPage_ = new ToolsPage(Tools, workspace_, *this, *customerManagement_, this);
    BuildHelpTab();
}

ToolsPage& TMainForm::toolsPage() { return *toolsPage_; }
TMainForm& TMainForm::helpPage() { return *this; }
CustomerManagement& TMainForm::customerManagement() { return *customerManagement_; }
