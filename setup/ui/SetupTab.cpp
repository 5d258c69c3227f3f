#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The panels of the Setup tab.
void TMainForm::BuildSetupTab()
{
    auto* layout = new QVBoxLayout(Setup);
    layout->setContentsMargins(0, 0, 0, 0);
}
