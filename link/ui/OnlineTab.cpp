#include "app/ui/MainUnit.h"

#include <QVBoxLayout>

// The panels of the Online tab.
void TMainForm::BuildOnlineTab()
{
    auto* layout = new QVBoxLayout(Online);
    layout->setContentsMargins(0, 0, 0, 0);
}
