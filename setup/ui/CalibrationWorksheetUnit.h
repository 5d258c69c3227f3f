#pragma once
#include <QDialog>

class TCalibrationWorksheetForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalibrationWorksheetForm(QWidget* parent = nullptr);
};

extern TCalibrationWorksheetForm* CalibrationWorksheetForm;
