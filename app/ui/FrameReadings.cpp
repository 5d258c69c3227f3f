// The frame's side of the readings: the reading panels of the Reports tab, the reading run and
// its scheduling.
#include "app/ui/MainUnit.h"

void TMainForm::BuildReadingPagesAtStart()
{
    BuildReadingPanels();
    BuildSchedulePanel();
}

TMainForm& TMainForm::takeReadingPage() { return *this; }
TMainForm& TMainForm::readingSetupPage() { return *this; }
TMainForm& TMainForm::schedulePage() { return *this; }
TMainForm& TMainForm::readingRunner() { return *this; }
TMainForm& TMainForm::readingScheduler() { return *this; }
