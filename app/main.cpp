#include "app/ui/MainUnit.h"
#include "platform/Names.h"
#include "platform/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/WindowFit.h"

#include <cstdio>
#include <optional>

namespace {
// How long an unattended start waits for a running instance to save and let go of its lock.
constexpr int kTakeOverTimeoutMs = 10 * 60 * 1000;
const char kTitle[] = "Corvane - Veltrand Software";

int StartupFailed(const QString& text)
{
    ShowMessageBox(text, kTitle, MessageButtons::Ok, MessageIcon::Error);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line is read before Qt sees it, so that Qt takes none of its words.
    const StartChoice start = ChooseStart(CommandLineWords(argc, argv), DisplayChosen());
    commandLine = start.setupName;
    commandLineRun = !commandLine.isEmpty();
    // Each of these ends before the lock: a window nobody can see would hold it and swallow the
    // user's next start.
    switch (start.kind) {
    case StartKind::Help:
        std::fputs(qPrintable(UsageText(ExecutablePath(argv[0]))), stdout);
        return 0;
    case StartKind::Version:
        std::printf("%s\n", qPrintable(VersionText()));
        return 0;
    case StartKind::BadOption:
        std::fputs(qPrintable(BadOptionText(start.badWord, ExecutablePath(argv[0]))), stderr);
        return 2;
    case StartKind::NoDisplay:
        std::fprintf(stderr, "%s\n", qPrintable(NoDisplayText()));
        return 1;
    case StartKind::Unattended:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    case StartKind::Window:
        break;
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::optional<PlatformStartGuard> displayGuard;
    if (!commandLineRun)
        displayGuard.emplace();
    CorvaneApplication app(qtArgc, qtArgv);
    displayGuard.reset();
    // No display name: Qt would append it to every window caption.
    QApplication::setApplicationName("corvane");

    if (commandLineRun && !IsSafeFileName(commandLine))
        return StartupFailed(UnsafeNameMessage(commandLine));

    SingleInstance instance;
    if (!instance.Prepare())
        return StartupFailed(instance.Error());
    switch (instance.TryLock()) {
    case SingleInstance::LockResult::Acquired:
        break;
    case SingleInstance::LockResult::Failed:
        return StartupFailed(instance.Error());
    case SingleInstance::LockResult::HeldByOther:
        if (!commandLineRun) {
            // Ends whether or not the running instance answers: it may still be starting. A
            // window of an unattended run cannot be seen, so the user is told instead.
            if (instance.RequestRaise() == SingleInstance::RaiseAnswer::Unattended)
                ShowMessageBox("A scheduled reading is being taken. Start Corvane again when it has ended.",
                               "Corvane", MessageButtons::Ok, MessageIcon::Information);
            return 0;
        }
        if (!instance.RequestCloseAndTakeOver(kTakeOverTimeoutMs)) {
            std::fprintf(stderr, "corvane: the running instance did not close within %d minutes; "
                                 "no reading was taken.\n", kTakeOverTimeoutMs / 60000);
            return 1;
        }
        break;
    }

    return RunGuarded([&] {
        CreateMainWindowAndDialogs();
        instance.unattended = commandLineRun;
        instance.onRaise = [] { MainForm->BringToFront(); };
        instance.onClose = [](std::function<void()> answer) { MainForm->RemoteClose(std::move(answer)); };
        if (!instance.Listen())
            std::fprintf(stderr, "corvane: %s\n", qPrintable(instance.Error()));
        FitOnScreen(MainForm, MainForm->size());
        MainForm->show();
        int result = app.exec();
        if (result == 0)
            result = MainForm->readingRunner().unattendedExitStatus;
        instance.onRaise = nullptr;
        instance.onClose = nullptr;
        delete MainForm;
        MainForm = nullptr;
        return result;
    });
}
