/*
 * Sets up the modal calibration worksheet holder and prepares its printout. PrepareWorksheet
 * copies the POD name, the units and the source grid's current rows into the worksheet, and then
 * the worksheet prepares the document.
 */
#include "setup/ui/CalibrationWorksheetUnit.h"

#include <QTableWidget>

TCalibrationWorksheetForm* CalibrationWorksheetForm = nullptr;

TCalibrationWorksheetForm::TCalibrationWorksheetForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CalibrationWorksheetForm");
    setWindowTitle("Calibration Worksheet");
    setModal(true);
}

bool TCalibrationWorksheetForm::PrepareWorksheet(report::PreparedDocument& out, const report::PrepareOptions& options,
                                                 QString* error)
{
    worksheet.podName = podName;
    worksheet.units = units;
    worksheet.rows.clear();
    // With no source grid the worksheet has no rows; row 0, the header, is never copied.
    if (sourceGrid)
        for (int r = 1; r < sourceGrid->rowCount(); ++r) {
            std::array<QString, 5> cells;
            // Only the first five columns are taken; a missing item leaves its text empty.
            for (int c = 0; c < 5 && c < sourceGrid->columnCount(); ++c)
                if (const QTableWidgetItem* item = sourceGrid->item(r, c))
                    cells[size_t(c)] = item->text();
            worksheet.rows.push_back(cells);
        }
    return worksheet.Prepare(out, options, error);
}
