/*
 * Builds the modal "POP Information" dialog and prepares its printout from the pumps grid's shown
 * rows, captured just before the shared Prepare runs.
 */
#include "reports/ui/POPInfoReportUnit.h"

#include "reports/ui/ReportsUnit.h"

TPOPInfoReportForm* POPInfoReportForm = nullptr;

TPOPInfoReportForm::TPOPInfoReportForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("POPInfoReportForm");
    setWindowTitle("POP Information");
    setModal(true);
}

bool TPOPInfoReportForm::PrepareReport(report::PreparedDocument& out, const report::PrepareOptions& options,
                                       QString* error)
{
    // Read at each call, so the printout follows the grid's current filtering and order.
    pumpRows = ShownGridRows(pumpsGrid);
    return Prepare(out, options, error);
}
