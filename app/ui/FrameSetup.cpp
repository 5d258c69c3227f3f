// The frame's side of the setup pages and the calibration tab: each built when first used.
#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The tab's one panel is built when first shown; the place it takes is the tab's from the start.
void TMainForm::BuildCalibrationPageAtStart()
{
    auto* layout = new QVBoxLayout(Calibration);
    layout->setContentsMargins(0, 0, 0, 0);
}

SystemsPage& TMainForm::systemsPage()
{
    if (!systemsPage_)
        systemsPage_ = new SystemsPage(Setup, setupTab().pages, workspace_, gateway(), *this);
    return *systemsPage_;
}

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
CalibrationPage& TMainForm::calibrationPage()
{
    if (!calibrationPage_)
        calibrationPage_ = new CalibrationPage(Calibration, qobject_cast<QBoxLayout*>(Calibration->layout()), workspace_,
                                               gateway(), *this, services());
    return *calibrationPage_;
}
NodeEditor& TMainForm::nodeEditor()
{
    if (!nodeEditor_)
        nodeEditor_ = std::make_unique<NodeEditing>(workspace_, setupTab());
    return *nodeEditor_;
}
