#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The panels of the Help tab.
void TMainForm::BuildHelpTab()
{
    auto* layout = new QVBoxLayout(Help);
    layout->setContentsMargins(0, 0, 0, 0);
}
