#include "link/ui/WaitPromptUnit.h"

TWaitPromptForm* WaitPromptForm = nullptr;

TWaitPromptForm::TWaitPromptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("WaitPromptForm");
    setWindowTitle("Please wait...");
    setModal(true);
}
