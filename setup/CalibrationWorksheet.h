#pragma once
// The calibration worksheet on the report layer: one line per row of the measuring grid, with
// an empty box beside each for noting what the button poured.
#include "platform/Report.h"

#include <QString>
#include <QVariant>
#include <array>
#include <vector>

class CalibrationWorksheet {
public:
    CalibrationWorksheet();
    CalibrationWorksheet(const CalibrationWorksheet&) = delete;
    CalibrationWorksheet& operator=(const CalibrationWorksheet&) = delete;

    QString podName;
    QString units = QStringLiteral("MLs");
    // The texts of columns 0..4 of the grid's rows under its header.
    std::vector<std::array<QString, 5>> rows;

    report::Report frReportCalibrationWorksheet;
    report::UserDataset frUserDataset;

    QVariant Value(const QString& name) const;
    bool CheckEof() const;
    bool Prepare(report::PreparedDocument& out, const report::PrepareOptions& options = {}, QString* error = nullptr);
};
