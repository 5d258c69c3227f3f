#pragma once
// What the tests of the Online page's bulk commands and imports share: the node-selection
// dialog answered as a user would, and the check that a panel or dialog fits 1024x768.
#include "link/ui/SelectNodesUnit.h"
#include "platform/ui/Grid.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// The rows are read (into `listed` as "System A|Node #3|POD: Bar"), the rows of `tick`
// ({system, node}) clicked, and Continue pressed; Cancel when `tick` is empty.
inline int AnswerSelectNodesAsUser(const std::vector<std::pair<int, int>>& tick, QString& prompt, QStringList& listed)
{
    TSelectNodesForm* f = SelectNodesForm;
    prompt = f->LabelNote->text();
    listed.clear();
    Grid* g = f->AdvStringGridNodes;
    for (int r = 0; r < g->RowCount(); ++r)
        listed << g->Cells(1, r) + "|" + g->Cells(2, r) + "|" + g->Cells(3, r);
    if (tick.empty()) {
        f->ButtonCancelClick();
        return f->result();
    }
    for (auto [system, node] : tick)
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->Objects(1, r) == system + 1 && g->Objects(2, r) == node + 1)
                f->AdvStringGridNodesClickCell(3, r);
    f->ButtonContinueClick();
    return f->result();
}

// Nothing of `root` off the window, clipped below its smallest size or over a sibling.
inline void ExpectFits(QWidget* root)
{
    QWidget* window = root->window();
    const QRect screen(0, 0, 1024, 768);
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisibleTo(window) || qobject_cast<QMenu*>(w) || !w->parentWidget() ||
            w->parentWidget()->inherits("QAbstractScrollArea") || w->parentWidget()->inherits("QHeaderView") ||
            QString(w->metaObject()->className()).startsWith("QScroll") || w->objectName().startsWith("qt_"))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(screen.contains(r)) << w->objectName().toStdString() << " is off the screen";
        const QSize least = w->minimumSizeHint();
        if (least.isValid() && !w->inherits("QAbstractScrollArea")) {
            EXPECT_GE(w->width(), least.width()) << w->objectName().toStdString() << " is clipped";
            EXPECT_GE(w->height(), least.height()) << w->objectName().toStdString() << " is clipped";
        }
        for (QWidget* other : all)
            if (other != w && other->parentWidget() == w->parentWidget() && other->isVisibleTo(window) &&
                !other->objectName().startsWith("qt_") && w->geometry().intersects(other->geometry()))
                ADD_FAILURE() << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
    }
}
