#pragma once
// The hidden holder of the Pump Room's POP information printout.
#include "reports/SetupPrintouts.h"

#include <QDialog>

class Grid;

class TPOPInfoReportForm : public QDialog, public POPInfoReport {
    Q_OBJECT
public:
    explicit TPOPInfoReportForm(QWidget* parent = nullptr);

    Grid* pumpsGrid = nullptr; // the Pump Room's pumps grid, given by the caller

    // The printout of the pumps grid's rows as they stand.
    bool PrepareReport(report::PreparedDocument& out, const report::PrepareOptions& options = {},
                       QString* error = nullptr);
};

extern TPOPInfoReportForm* POPInfoReportForm;
