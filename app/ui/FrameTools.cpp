// The frame's side of the Tools and Help tabs and the customer management.
#include "app/ui/MainUnit.h"

void TMainForm::BuildToolsPagesAtStart()
{
    customerManagement_ = std::make_unique<CustomerManagement>(*this, workspace_, services_);
    toolsPage_ = new ToolsPage(Tools, workspace_, *this, *customerManagement_);
    helpPage_ = new HelpPage(Help, workspace_, *this);
}

ToolsPage& TMainForm::toolsPage() { return *toolsPage_; }
HelpPage& TMainForm::helpPage() { return *helpPage_; }
CustomerManagement& TMainForm::customerManagement() { return *customerManagement_; }
