// The frame's side of the Dispensers page: how it is reached.
#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

DispensersPage& TMainForm::dispensersPage()
{
    if (!dispensersPage_)
        dispensersPage_ = new DispensersPage(Setup, setupTab().pages, workspace_, NodeColumnLink(), *this, setupTab(),
                                             nodeEditor(), setupPrintouts());
    return *dispensersPage_;
}
