#pragma once
#include <QApplication>
#include <functional>

// Exceptions must not cross Qt's event loop: an exception raised by an event handler is shown
// in a message box (on stderr in an unattended run) and the loop goes on.
class CorvaneApplication : public QApplication {
    Q_OBJECT
public:
    CorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception the way the application object does: caption the program's title; an
// exception that is not a std::exception is shown with an empty message.
void ShowException(const char* what);

// Runs the start-up of the windows and the loop. An exception escaping it is shown, and then
// 0 is returned, so that the process ends quietly.
int RunGuarded(const std::function<int()>& body);
