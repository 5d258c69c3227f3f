#include "app/ui/MainUnit.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

void TMainForm::FillSystemPulldown(QComboBox* combo)
{
    // Filled by code: the combo's change handler is for the user's choices only.
    QSignalBlocker block(combo);
    combo->clear();
    const int count = std::clamp(numberOfCCPs, 0, kMaxSystems);
    for (int i = 0; i < count; ++i)
        combo->addItem(QStringLiteral("System %1").arg(QChar('A' + i)));
    if (count == 1) {
        combo->hide();
        combo->setCurrentIndex(0);
    } else {
        combo->show();
        combo->setCurrentIndex(currentSystem >= 0 && currentSystem < count ? currentSystem : -1);
    }
}
