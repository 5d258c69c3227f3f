/*
 * Fits windows to the free area of their screen, allowing for the window manager's border.
 * FittedSize caps a client size at what the screen leaves after the frame. KeptInside uses it,
 * then clamps the position so the frame stays inside. FitOnScreen sizes and centres a window once.
 * KeepOnScreen attaches a ScreenKeeper that reapplies KeptInside after each show and resize.
 * FrameOf gives the real border of a visible window, or LikelyWindowFrame before it is mapped.
 */
#include "platform/ui/WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

QMargins LikelyWindowFrame() { return QMargins(4, 30, 4, 4); }

QSize FittedSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    // Example: free area 1920x1040 with frame (4,30,4,4) leaves 1912x1006, so a wanted 2000x800
    // becomes 1912x800. The floor of 1x1 keeps a size even when the frame is larger than the
    // screen.
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

QRect KeptInside(const QRect& placed, const QRect& available, const QMargins& frame)
{
    const QSize size = FittedSize(placed.size(), available, frame);
    const int left = available.left() + frame.left();
    const int top = available.top() + frame.top();
    // QRect::right() is inclusive, hence +1. With the example above and x from 0 to 1919: right =
    // 1919-4-1912+1 = 4, the same as left.
    const int right = available.right() - frame.right() - size.width() + 1;
    const int bottom = available.bottom() - frame.bottom() - size.height() + 1;
    // When the 1x1 floor exceeds the room, right falls below left; std::max keeps clamp's lower
    // bound no greater than its upper bound.
    return QRect(QPoint(std::clamp(placed.x(), left, std::max(left, right)),
                        std::clamp(placed.y(), top, std::max(top, bottom))),
                 size);
}

namespace {
QScreen* ScreenOf(QWidget* window)
{
    // A dialog belongs on its parent's screen, which is preferred over its own.
    if (QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

QMargins FrameOf(QWidget* window)
{
    // A window that is not shown has no real border to measure, so the usual border is assumed.
    if (!window->isVisible())
        return LikelyWindowFrame();
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Keeps one window on its screen (see KeepOnScreen).
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName("corvaneScreenKeeper");
        window->installEventFilter(this);
    }

    void Keep()
    {
        QScreen* screen = ScreenOf(window_);
        // keeping_ stops a Resize event caused by Keep's own resize from starting Keep again while
        // it runs.
        if (!screen || keeping_)
            return;
        keeping_ = true;
        const QMargins frame = FrameOf(window_);
        const QRect kept = KeptInside(window_->geometry(), screen->availableGeometry(), frame);
        if (kept.size() != window_->size())
            window_->resize(kept.size().expandedTo(window_->minimumSize()));
        // A window moves by its frame's corner.
        if (kept.topLeft() != window_->geometry().topLeft())
            window_->move(kept.topLeft() - QPoint(frame.left(), frame.top()));
        keeping_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show) {
            // The dialog centres itself on its parent once it is shown; it is kept after that.
            QPointer<ScreenKeeper> self(this);
            // Deferred to the event loop so it runs after the dialog has placed itself, and only
            // if the keeper still exists and the window is still shown.
            QTimer::singleShot(0, this, [self] {
                if (self && self->window_->isVisible())
                    self->Keep();
            });
        } else if (event->type() == QEvent::Resize && window_->isVisible()) {
            Keep();
        }
        return false;
    }

private:
    QWidget* window_;
    bool keeping_ = false;
};
} // namespace

void FitOnScreen(QWidget* window, const QSize& wanted)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize size = FittedSize(wanted, available, frame);
    window->resize(size);
    const QSize outer = size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The whole frame, not just the client area, is centred. move() then places the frame's corner
    // there.
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, available);
    window->move(placed.topLeft());
}

void KeepOnScreen(QWidget* window)
{
    // The object name lets a repeated call find the existing keeper, so each window gets at most
    // one filter.
    if (!window->findChild<ScreenKeeper*>("corvaneScreenKeeper", Qt::FindDirectChildrenOnly))
        new ScreenKeeper(window);
}
