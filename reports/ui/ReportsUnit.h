#pragma once
// The hidden holder of the cost, retail price and dispenser printouts of the setup pages.
#include "reports/SetupPrintouts.h"

#include <QDialog>

class Grid;

class TReportsForm : public QDialog, public SetupReports {
    Q_OBJECT
public:
    explicit TReportsForm(QWidget* parent = nullptr);
};

extern TReportsForm* ReportsForm;

// The texts of a grid's rows under its header row as the page shows them: rows a filter hides are
// not among them.
GridTexts ShownGridRows(const Grid* grid);
