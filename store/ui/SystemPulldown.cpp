/*
 * Refills the system combo box from the model without firing its change handler: one "System A",
 * "System B"... entry per system, capped at kMaxSystems.
 */
#include "store/ui/SystemPulldown.h"
#include "store/SystemModel.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

void FillSystemPulldown(QComboBox* combo, const SystemModel& model)
{
    // Filled by code: the combo's change handler is for the user's choices only.
    QSignalBlocker block(combo);
    combo->clear();
    const int count = std::clamp(model.numberOfCCPs, 0, kMaxSystems);
    for (int i = 0; i < count; ++i)
        combo->addItem(QStringLiteral("System %1").arg(QChar('A' + i)));
    if (count == 1) {
        combo->hide();
        combo->setCurrentIndex(0);
    } else {
        combo->show();
        // A current system outside the entries selects none; with no systems the box is shown, and
        // it is empty.
        combo->setCurrentIndex(model.currentSystem >= 0 && model.currentSystem < count ? model.currentSystem : -1);
    }
}
