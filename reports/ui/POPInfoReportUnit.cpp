#include "reports/ui/POPInfoReportUnit.h"

TPOPInfoReportForm* POPInfoReportForm = nullptr;

TPOPInfoReportForm::TPOPInfoReportForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("POPInfoReportForm");
    setWindowTitle("POP Information");
    setModal(true);
}
