/*
 * Creates the Calibration tab's margin-free vertical layout and adds its single panel, entered
 * through PanelCalibrateSimpleEnter.
 */
#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QVBoxLayout>

// The panels of the Calibration tab.
void TMainForm::BuildCalibrationTab()
{
    auto* layout = new QVBoxLayout(Calibration);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelCalibrateSimple = AddPanel(Calibration, layout, "PanelCalibrateSimple", &TMainForm::PanelCalibrateSimpleEnter);
}
