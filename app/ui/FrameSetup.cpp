// The frame's side of the setup pages and the calibration tab: how they are built at start and
// reached.
#include "app/ui/MainUnit.h"

void TMainForm::BuildSetupPagesAtStart()
{
    BuildSystemsPanel();
    BuildCostPage();
    BuildPricingPage();
}

void TMainForm::BuildCalibrationPageAtStart() { BuildCalibrationTab(); }

TMainForm& TMainForm::systemsPage() { return *this; }
TMainForm& TMainForm::costPage() { return *this; }
TMainForm& TMainForm::pricingPage() { return *this; }
TMainForm& TMainForm::calibrationPage() { return *this; }
TMainForm& TMainForm::nodeEditor() { return *this; }
