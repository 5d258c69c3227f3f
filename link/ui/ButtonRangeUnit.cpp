#include "link/ui/ButtonRangeUnit.h"

TButtonRangeForm* ButtonRangeForm = nullptr;

TButtonRangeForm::TButtonRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ButtonRangeForm");
    setWindowTitle("Button Range");
    setModal(true);
}
