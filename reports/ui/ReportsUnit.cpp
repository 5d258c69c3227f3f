#include "reports/ui/ReportsUnit.h"

TReportsForm* ReportsForm = nullptr;

TReportsForm::TReportsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportsForm");
    setWindowTitle("Reports");
    setModal(true);
}
