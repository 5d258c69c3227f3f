#include "reports/ui/SelectRangeUnit.h"

TSelectRangeForm* SelectRangeForm = nullptr;

TSelectRangeForm::TSelectRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectRangeForm");
    setWindowTitle("Select Range For Report");
    setModal(true);
}
