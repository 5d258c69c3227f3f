#include "platform/ui/ReadingOrder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace {
const char kKept[] = "corvaneReadingOrder";

// A widget Tab can land on: Qt skips one that hands its focus to another.
bool IsStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

// A hidden page keeps the sizes it had when it was last shown until its layout runs; the
// order is taken from where things stand now.
void BringLayoutsUpToDate(QWidget* w)
{
    if (QLayout* l = w->layout())
        l->activate();
    for (QObject* o : w->children())
        if (auto* k = qobject_cast<QWidget*>(o); k && !k->isWindow() && !k->isHidden())
            BringLayoutsUpToDate(k);
}

// The stops within `container`, each shown child read as a whole in its place.
void CollectStops(QWidget* container, std::vector<QWidget*>& out)
{
    std::vector<std::vector<QWidget*>> parts;
    std::vector<QRect> places;
    for (QObject* o : container->children()) {
        auto* k = qobject_cast<QWidget*>(o);
        if (!k || k->isWindow() || k->isHidden())
            continue;
        std::vector<QWidget*> part;
        if (IsStop(k))
            part.push_back(k);
        // A grid is one stop: Tab leaves it, the arrow keys move between its cells.
        if (auto* grid = qobject_cast<QAbstractItemView*>(k))
            grid->setTabKeyNavigation(false);
        CollectStops(k, part);
        if (part.empty())
            continue;
        parts.push_back(std::move(part));
        places.push_back(k->geometry());
    }
    for (int i : ReadingOrder(places))
        out.insert(out.end(), parts[i].begin(), parts[i].end());
}

class TabWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QWidget* window = static_cast<QWidget*>(watched)->window();
                if (window->property(kKept).toBool())
                    OrderFocusChain(window);
            }
        }
        return false;
    }
};
} // namespace

bool ReadBefore(const QRect& a, const QRect& b)
{
    const bool aAbove = a.y() + a.height() <= b.y();
    const bool bAbove = b.y() + b.height() <= a.y();
    if (aAbove || bAbove)
        return aAbove;
    return a.x() < b.x();
}

std::vector<int> ReadingOrder(const std::vector<QRect>& places)
{
    const int n = int(places.size());
    std::vector<int> waitingFor(n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && ReadBefore(places[j], places[i]))
                ++waitingFor[i];
    auto earlier = [&](int i, int j) {
        return places[i].y() != places[j].y() ? places[i].y() < places[j].y() : places[i].x() < places[j].x();
    };
    std::vector<int> order;
    std::vector<bool> taken(n, false);
    while (int(order.size()) < n) {
        // Staggered controls can each be read before another; the topmost then breaks the ring.
        int next = -1;
        for (int i = 0; i < n; ++i)
            if (!taken[i] && waitingFor[i] == 0 && (next < 0 || earlier(i, next)))
                next = i;
        if (next < 0)
            for (int i = 0; i < n; ++i)
                if (!taken[i] && (next < 0 || earlier(i, next)))
                    next = i;
        taken[next] = true;
        order.push_back(next);
        for (int i = 0; i < n; ++i)
            if (!taken[i] && ReadBefore(places[next], places[i]))
                --waitingFor[i];
    }
    return order;
}

void OrderFocusChain(QWidget* window)
{
    BringLayoutsUpToDate(window);
    std::vector<QWidget*> stops;
    CollectStops(window, stops);
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void KeepReadingOrder(QWidget* window)
{
    static QPointer<TabWatch> watch;
    if (!watch) {
        watch = new TabWatch(qApp);
        qApp->installEventFilter(watch);
    }
    window->setProperty(kKept, true);
    OrderFocusChain(window);
}
