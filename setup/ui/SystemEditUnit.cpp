#include "setup/ui/SystemEditUnit.h"

TSystemEditForm* SystemEditForm = nullptr;

TSystemEditForm::TSystemEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SystemEditForm");
    setWindowTitle("Node");
    setModal(true);
}

void TSystemEditForm::ToggleLayout() { advancedLayout = !advancedLayout; }
