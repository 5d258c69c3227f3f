#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <exception>

CorvaneApplication::CorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ShowException(const char* what)
{
    ShowMessageBox(QString::fromLocal8Bit(what ? what : ""), "Corvane - Veltrand Software",
                   MessageButtons::Ok, MessageIcon::Error);
}

bool CorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    return false;
}
