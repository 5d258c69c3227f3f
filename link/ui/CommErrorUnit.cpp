#include "link/ui/CommErrorUnit.h"

TCommErrorForm* CommErrorForm = nullptr;

TCommErrorForm::TCommErrorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CommErrorForm");
    setWindowTitle("Communications Error!");
    setModal(true);
}
