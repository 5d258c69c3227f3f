#include "app/ui/MainUnit.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/Names.h"
#include "platform/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/WindowFit.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/TakeReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {
// How long an unattended start waits for a running instance to begin closing.
constexpr int kTakeOverTimeoutMs = 10 * 60 * 1000;
// A test cuts the limit to seconds through this variable (in ms).
const char kTakeOverLimitVariable[] = "CORVANE_TAKEOVER_LIMIT_MS";
const char kTitle[] = "Corvane - Veltrand Software";

int StartupFailed(const QString& text)
{
    // Unattended, the box goes to stderr; the dispatcher's log gives the cause.
    if (commandLineRun)
        std::fprintf(stderr, "%s%s\n", kNoReadingTakenMark, qPrintable(QString(text).simplified()));
    else
        ShowMessageBox(text, kTitle, MessageButtons::Ok, MessageIcon::Error);
    return 1;
}

int TakeOverLimitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(kTakeOverLimitVariable, &ok);
    return ok && ms > 0 ? ms : kTakeOverTimeoutMs;
}

QString DurationText(int ms)
{
    if (ms % 60000 == 0)
        return QString("%1 minute%2").arg(ms / 60000).arg(ms == 60000 ? "" : "s");
    const int seconds = (ms + 999) / 1000;
    return QString("%1 second%2").arg(seconds).arg(seconds == 1 ? "" : "s");
}

// A scheduled start that could not take over the running window: the reading's log says so in the
// job's data folder (or the one the program last used), so that it never fails in silence.
int NoReadingTaken(const SingleInstance& instance, int limitMs, TDateTime startedAt)
{
    const QString cause =
        instance.WaitedFor().isEmpty()
            ? "Corvane was already running and did not answer within " + DurationText(limitMs) + "."
            : "Corvane was already running and did not close within " + DurationText(limitMs) + ": " +
                  instance.WaitedFor() + " in its window, which was left as it was.";
    const QString exeDir = QCoreApplication::applicationDirPath() + "/";
    QString dataDir = qEnvironmentVariable(kJobDataFolderVariable);
    if (dataDir.isEmpty()) {
        IniFile ini(exeDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini", IniText::Utf8);
        if (!ini.Load())
            std::fprintf(stderr, "corvane: cannot read %s\n", qPrintable(QDir::toNativeSeparators(ini.FileName())));
        dataDir = LastDataDir(ini, exeDir + "data");
    }
    const QString log = WriteReadingNotTakenLog(dataDir, commandLine, startedAt, "ERROR: No reading was taken. " + cause);
    std::fprintf(stderr, "%s%s%s\n", kNoReadingTakenMark, qPrintable(cause),
                 log.isEmpty() ? " No log could be written for it." : qPrintable(" See " + QDir::toNativeSeparators(log) + "."));
    return 1;
}

// Lines for the reading's log: what the window closed for it could not show.
QStringList CloseNoteLines(const std::vector<CloseNote>& notes)
{
    QStringList lines;
    for (const CloseNote& note : notes)
        lines << "WARNING: The Corvane window that was open was closed for this reading and could not show the box \"" +
                     note.caption + "\": " + note.text.simplified();
    return lines;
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
        // The log is named for the minute the reading was due, as its reading would have been.
        const TDateTime startedAt = NowDateTime();
        if (const int limitMs = TakeOverLimitMs(); !instance.RequestCloseAndTakeOver(limitMs, commandLine))
            return NoReadingTaken(instance, limitMs, startedAt);
        break;
    }

    return RunGuarded([&] {
        CreateMainWindowAndDialogs();
        MainForm->readingRunner().earlierLogLines = CloseNoteLines(instance.CloseNotes());
        instance.unattended = commandLineRun;
        instance.onRaise = [] { MainForm->BringToFront(); };
        instance.onClose = [](CloseRequest request) { MainForm->RemoteClose(std::move(request)); };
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
