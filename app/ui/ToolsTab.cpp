#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The panels of the Tools tab.
void TMainForm::BuildToolsTab()
{
    auto* layout = new QVBoxLayout(Tools);
    layout->setContentsMargins(0, 0, 0, 0);
}
