/*
 * Installs an application-wide key filter, parented to `window`, that turns an unmodified Return
 * or keypad Enter on an enabled, visible push button of that window into a click. A button that
 * has a menu opens the menu instead.
 */
#include "platform/ui/ReturnKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// Watches the key presses of the whole program: the focused button may be made after this.
class ReturnPresser : public QObject {
public:
    explicit ReturnPresser(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || button->window() != window_ || !button->isEnabled() || !button->isVisible())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad modifier may be held, so keypad Enter counts but Shift+Return does not.
        // Auto-repeats of a held key are ignored.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (button->menu())
            button->showMenu();
        else
            button->click();
        // Returning true consumes the key, so the button does not handle it a second time.
        return true;
    }

private:
    QWidget* window_;
};
} // namespace

void ReturnPressesButtons(QWidget* window) { new ReturnPresser(window); }
