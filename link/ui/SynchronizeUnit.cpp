#include "link/ui/SynchronizeUnit.h"

TSynchronizeForm* SynchronizeForm = nullptr;

TSynchronizeForm::TSynchronizeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SynchronizeForm");
    setWindowTitle("Continue with Synchronize?");
    setModal(true);
}
