#include "reports/ui/UsernamePasswordUnit.h"

TUsernamePasswordForm* UsernamePasswordForm = nullptr;

TUsernamePasswordForm::TUsernamePasswordForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("UsernamePasswordForm");
    setWindowTitle("Auto-Reading requires login info.");
    setModal(true);
}
