#include "app/ui/MainUnit.h"
#include "platform/Names.h"
#include "platform/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SingleInstance.h"

#include <cstdio>
#include <exception>

namespace {
// How long an unattended start waits for a running instance to save and let go of its lock.
constexpr int kTakeOverTimeoutMs = 10 * 60 * 1000;
}

int main(int argc, char** argv)
{
    // The command line is read before Qt sees it, so that Qt takes none of its words.
    commandLine = JoinCommandLine(argc, argv);
    commandLineRun = !commandLine.isEmpty();
    if (commandLineRun || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CorvaneApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("corvane");
    QApplication::setApplicationDisplayName("Corvane - Veltrand Software");

    if (commandLineRun && !IsSafeFileName(commandLine)) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(UnsafeNameMessage(commandLine).replace("\r\n", "\n")));
        return 1;
    }

    SingleInstance instance;
    if (!instance.TryLock()) {
        if (!commandLineRun) {
            instance.RequestRaise();
            return 0;
        }
        if (!instance.RequestCloseAndTakeOver(kTakeOverTimeoutMs)) {
            std::fprintf(stderr, "corvane: the running instance did not close in time; no reading was taken.\n");
            return 1;
        }
    }

    try {
        CreateMainWindowAndDialogs();
        instance.onRaise = [] {
            MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
            MainForm->show();
            MainForm->raise();
            MainForm->activateWindow();
        };
        instance.onClose = [](std::function<void()> handled) {
            MainForm->remoteClose = true;
            SuppressMessageBoxes quiet;
            MainForm->close();
            handled();
        };
        instance.Listen();
        MainForm->show();
        int result = app.exec();
        delete MainForm;
        MainForm = nullptr;
        return result;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    return 0;
}
