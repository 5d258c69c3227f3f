/*
 * Holds the hidden modal form that carries the setup printouts, and ShownGridRows, which copies a
 * grid's visible data rows as lists of cell texts.
 */
#include "reports/ui/ReportsUnit.h"

#include "platform/ui/Grid.h"

TReportsForm* ReportsForm = nullptr;

TReportsForm::TReportsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportsForm");
    setWindowTitle("Reports");
    setModal(true);
}

GridTexts ShownGridRows(const Grid* grid)
{
    GridTexts rows;
    if (!grid)
        return rows;
    for (int r = 1; r < grid->RowCount(); ++r) { // row 0 is the header
        // Rows a filter hides are skipped, so a printout lists only what the page shows.
        if (grid->IsRowHidden(r))
            continue;
        QStringList texts;
        for (int c = 0; c < grid->ColCount(); ++c)
            texts << grid->Cells(c, r);
        rows.push_back(texts);
    }
    return rows;
}
