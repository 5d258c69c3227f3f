/*
 * Keeps exceptions from crossing Qt's event dispatch and the start-up body: one helper runs each,
 * catches any exception, shows it through ShowMessageBox with the program's caption, and reports
 * the failure as false.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <exception>

CorvaneApplication::CorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ShowException(const char* what)
{
    ShowMessageBox(QString::fromLocal8Bit(what ? what : ""), "Corvane - Veltrand Software",
                   MessageButtons::Ok, MessageIcon::Error);
}

namespace {
template <typename F>
bool CatchAndShow(F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    return false;
}
} // namespace

bool CorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // When the handler throws, handled stays false, so the event counts as not handled.
    CatchAndShow([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int RunGuarded(const std::function<int()>& body)
{
    int result = 0;
    // A caught exception gives 0, not whatever body would have returned.
    if (!CatchAndShow([&] { result = body(); }))
        return 0;
    return result;
}
