// The frame's side of the reports: the report panels of the Reports tab and their state.
#include "app/ui/MainUnit.h"

void TMainForm::BuildReportsPagesAtStart()
{
    BuildCreateReportPanel();
    BuildReportSetupPanel();
}

TMainForm& TMainForm::createReportPage() { return *this; }
TMainForm& TMainForm::reportSetupPage() { return *this; }
TMainForm& TMainForm::reportsState() { return *this; }
TMainForm& TMainForm::reportStep() { return *this; }
