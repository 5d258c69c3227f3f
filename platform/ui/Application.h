#pragma once
#include <QApplication>

// Exceptions must not cross Qt's event loop: an exception raised by an event handler is shown
// in a message box (on stderr in an unattended run) and the loop goes on.
class CorvaneApplication : public QApplication {
    Q_OBJECT
public:
    CorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception the way the application object does: caption the program's title.
void ShowException(const char* what);
