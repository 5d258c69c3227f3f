#pragma once
// The hidden holder of the calibration worksheet: the grid it prints and the texts of its head.
#include "setup/CalibrationWorksheet.h"

#include <QDialog>

class QTableWidget;

class TCalibrationWorksheetForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalibrationWorksheetForm(QWidget* parent = nullptr);

    QTableWidget* sourceGrid = nullptr; // its row 0 is the header
    QString podName;
    QString units = QStringLiteral("MLs");
    CalibrationWorksheet worksheet;

    // The worksheet of the source grid's rows as they stand; false with a message when it
    // cannot be prepared.
    bool PrepareWorksheet(report::PreparedDocument& out, const report::PrepareOptions& options = {},
                          QString* error = nullptr);
};

extern TCalibrationWorksheetForm* CalibrationWorksheetForm;
