#include "reports/ui/ViewSavedReportsUnit.h"

TViewSavedReportsForm* ViewSavedReportsForm = nullptr;

TViewSavedReportsForm::TViewSavedReportsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ViewSavedReportsForm");
    setWindowTitle("Saved Reports");
    setModal(true);
}
