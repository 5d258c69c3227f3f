#pragma once
// Small pieces of the Dispensers page's widgets that its files share.
#include "platform/ui/Grid.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <functional>

// Runs `handler` on every event of one type that reaches `watched`; true from it swallows
// the event. Owned by `watched`.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEvent::Type type_;
    std::function<bool(QEvent*)> handler_;
};

// The grid's key-down handler for the Delete key, which the grid would otherwise take as typing.
void OnDeleteKey(Grid* grid, std::function<void(int key)> handler);

// A list of the page: one header row, no fixed column.
Grid* MakeDispensersGrid(QWidget* parent, const char* name, const QStringList& headers, int rows);
void SetGridHeaders(Grid* grid, const QStringList& headers);
