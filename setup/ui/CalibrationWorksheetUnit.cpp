#include "setup/ui/CalibrationWorksheetUnit.h"

TCalibrationWorksheetForm* CalibrationWorksheetForm = nullptr;

TCalibrationWorksheetForm::TCalibrationWorksheetForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CalibrationWorksheetForm");
    setWindowTitle("Calibration Worksheet");
    setModal(true);
}
