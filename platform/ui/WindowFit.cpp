#include "platform/ui/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {
// What a window manager usually draws around a window before the window is mapped and its
// real border is known: a title bar and thin edges.
const QMargins kLikelyFrame(4, 30, 4, 4);
} // namespace

QSize FittedSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

void FitOnScreen(QWidget* window, const QSize& wanted)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    QMargins frame = kLikelyFrame;
    if (window->isVisible())
        frame = QMargins(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    const QSize size = FittedSize(wanted, available, frame);
    window->resize(size);
    const QSize outer = size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, available);
    window->move(placed.topLeft());
}
