#include "setup/ui/StartButtonUnit.h"

TStartButtonForm* StartButtonForm = nullptr;

TStartButtonForm::TStartButtonForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("StartButtonForm");
    setWindowTitle("Start Button");
    setModal(true);
}
