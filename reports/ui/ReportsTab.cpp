#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The panels of the Reports tab.
void TMainForm::BuildReportsTab()
{
    auto* layout = new QVBoxLayout(Reports);
    layout->setContentsMargins(0, 0, 0, 0);
}
