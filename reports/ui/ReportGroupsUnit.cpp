#include "reports/ui/ReportGroupsUnit.h"

TReportGroupsForm* ReportGroupsForm = nullptr;

TReportGroupsForm::TReportGroupsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportGroupsForm");
    setWindowTitle("Report Groups Setup");
    setModal(true);
}
