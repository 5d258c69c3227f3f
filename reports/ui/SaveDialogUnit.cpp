#include "reports/ui/SaveDialogUnit.h"

TSaveDialogForm* SaveDialogForm = nullptr;

TSaveDialogForm::TSaveDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SaveDialogForm");
    setWindowTitle("Save");
    setModal(true);
}
