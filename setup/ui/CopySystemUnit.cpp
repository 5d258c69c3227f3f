#include "setup/ui/CopySystemUnit.h"

TCopySystemForm* CopySystemForm = nullptr;

TCopySystemForm::TCopySystemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CopySystemForm");
    setWindowTitle("Copy System");
    setModal(true);
}
