// The frame's side of the setup pages and the calibration tab: how they are built at start and
// reached.
#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

void TMainForm::BuildSetupPagesAtStart() { BuildSystemsPanel(); }

void TMainForm::BuildCalibrationPageAtStart() { BuildCalibrationTab(); }

TMainForm& TMainForm::systemsPage() { return *this; }
CostPage& TMainForm::costPage()
{
    if (!costPage_)
        costPage_ = new CostPage(Setup, setupTab().pages, workspace_, NodeColumnLink(), *this, setupTab(), nodeEditor(),
                                 setupPrintouts());
    return *costPage_;
}
PricingPage& TMainForm::pricingPage()
{
    if (!pricingPage_)
        pricingPage_ = new PricingPage(Setup, setupTab().pages, workspace_, NodeColumnLink(), *this, setupTab(),
                                       nodeEditor(), setupPrintouts());
    return *pricingPage_;
}
TMainForm& TMainForm::calibrationPage() { return *this; }
NodeEditor& TMainForm::nodeEditor()
{
    if (!nodeEditor_)
        nodeEditor_ = std::make_unique<NodeEditing>(workspace_, setupTab());
    return *nodeEditor_;
}
