#pragma once
// What the rows of the Create a Report page's readings list carry, for the files that serve it.
#include <QTableWidget>

namespace readings_list {

constexpr int kPathRole = Qt::UserRole;       // column 0: the reading file's path
constexpr int kStatusRole = Qt::UserRole + 1; // column 0: the header's status, -100 unreadable
constexpr int kDatedRole = Qt::UserRole + 2;  // column 4: 1 when a "(...)" part was removed

inline bool HasCheckBox(const QTableWidget* grid, int r)
{
    const QTableWidgetItem* item = grid->item(r, 0);
    return item && item->data(Qt::CheckStateRole).isValid();
}

inline bool IsTickedRow(const QTableWidget* grid, int r)
{
    return HasCheckBox(grid, r) && grid->item(r, 0)->checkState() == Qt::Checked;
}

} // namespace readings_list
