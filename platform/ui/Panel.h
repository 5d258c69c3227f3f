#pragma once
#include <QFrame>
#include <functional>

// A panel of the main window. Focus events do not fire on an inactive or offscreen window,
// so the page navigation calls Enter() and Exit() itself when a panel is shown or left, and
// the window's close calls Exit() on the panel shown so that a pending edit is committed.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(const QString& name, QWidget* parent = nullptr);

    std::function<void()> onEnter;
    std::function<void()> onExit;

    void Enter();
    void Exit();
};
