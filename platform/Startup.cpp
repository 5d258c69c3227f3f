/*
 * Decides from the command line and the environment how the program starts, and builds the texts
 * it prints for help, version, a bad option and a missing display. PlatformStartGuard, while it
 * lives, installs a handler that queues every message Qt gives; its destructor puts the previous
 * handler back and passes the queue on in order. A fatal message in between prints the queue only
 * when none of it tells of a refused display connection, then the no-display text, and ends the
 * process with status 1. Also finds the executable's path, splits a file version and expands
 * %NAME% references.
 */
#include "platform/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

QString commandLine;
bool commandLineRun = false;

// argv[0], the program itself, is skipped; the words are decoded with the local 8-bit encoding.
QStringList CommandLineWords(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}

StartChoice ChooseStart(const QStringList& words, bool displayChosen)
{
    StartChoice choice;
    // --help and --version count only alone: "--help x" is a bad option, because "--help" begins
    // with "-".
    if (words == QStringList{"--help"}) {
        choice.kind = StartKind::Help;
        return choice;
    }
    if (words == QStringList{"--version"}) {
        choice.kind = StartKind::Version;
        return choice;
    }
    // After a leading "--" no word is checked, so "-- -Late" names the setup "-Late".
    const bool marked = !words.isEmpty() && words.first() == "--";
    if (!marked) {
        for (const QString& word : words) {
            if (word.startsWith('-')) {
                choice.kind = StartKind::BadOption;
                choice.badWord = word;
                return choice;
            }
        }
    }
    // The words are joined with single spaces: the words Late and Night give "Late Night". No
    // words gives the window, or NoDisplay when no display is chosen.
    choice.setupName = (marked ? words.mid(1) : words).join(' ');
    if (!choice.setupName.isEmpty())
        choice.kind = StartKind::Unattended;
    else
        choice.kind = displayChosen ? StartKind::Window : StartKind::NoDisplay;
    return choice;
}

bool DisplayChosen()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // The tests and a remote viewer pick their platform themselves; xcb and wayland would only
    // fail to find the display that is not set.
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(';', Qt::SkipEmptyParts);
    // Each entry's name is the part before ':', so "offscreen" or "vnc:size=800x600" counts as a
    // platform chosen.
    for (const QString& entry : platforms) {
        const QString name = entry.section(':', 0, 0).trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return true;
    }
    return false;
}

QString NoDisplayText(const QString& unreachableDisplay)
{
    const QString why = unreachableDisplay.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                                     : "the display " + unreachableDisplay + " cannot be reached";
    return "corvane: no display: start it from a desktop session (" + why + ").";
}

namespace {

// File, function and category are copied, so the queue holds its own bytes after the handler
// returns; a null pointer becomes a null QByteArray, which PassOn turns back into null.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

void PassOn(const HeldMessage& m)
{
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    if (previousHandler)
        previousHandler(m.type, context, m.text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
}

void HoldPlatformMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages->push_back({type, QByteArray(context.file), QByteArray(context.function),
                                 QByteArray(context.category), context.line, text});
        return;
    }
    // Qt's own words go out too when they tell of something other than the display.
    bool displayRefused = false;
    // Scans all held messages for Qt's own refusal of the display connection.
    for (const HeldMessage& m : *heldMessages)
        displayRefused = displayRefused || m.text.contains("could not connect to display");
    if (!displayRefused) {
        for (const HeldMessage& m : *heldMessages)
            PassOn(m);
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    // Names what was tried: DISPLAY, else WAYLAND_DISPLAY, else the platform setting; empty gives
    // "DISPLAY is not set".
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("QT_QPA_PLATFORM");
    std::fprintf(stderr, "%s\n", qPrintable(NoDisplayText(display)));
    std::fflush(stderr);
    // Nothing is open or written yet; Qt's half-made platform is best left alone.
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard()
{
    // The queue exists only while the guard lives; HoldPlatformMessage uses it without a check.
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(HoldPlatformMessage);
}

PlatformStartGuard::~PlatformStartGuard()
{
    // The handler goes back before the queue is passed on, so PassOn writes through it and nothing
    // is queued again.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : *heldMessages)
        PassOn(m);
    delete heldMessages;
    heldMessages = nullptr;
    previousHandler = nullptr;
}

QString VersionText() { return QStringLiteral("corvane %1").arg(CORVANE_VERSION_TEXT); }

QString UsageText(const QString& programPath)
{
    const QFileInfo program(programPath);
    // %1 is the program's file name, %2 its folder with a trailing slash, %3 the name without its
    // last extension.
    const QString dir = QDir::cleanPath(program.absolutePath()) + "/";
    const QString name = program.fileName();
    return QStringLiteral(
               "Usage: %1 [READING SETUP NAME]\n"
               "       %1 -- READING SETUP NAME\n"
               "       %1 --help | --version\n"
               "\n"
               "Without an argument, %1 opens its window. With one, the whole command line is the\n"
               "name of a reading setup: its reading is taken unattended, as the scheduler does, and\n"
               "the program ends (status 0 when the reading succeeded, else 1). A name that begins\n"
               "with \"-\" is given after \"--\" (%1 -- -Late); any other word that begins with \"-\"\n"
               "is refused with status 2.\n"
               "\n"
               "The program keeps its data beside it, in %2:\n"
               "  %3.ini  the program's ini file: serial ports ([Ports]), the current customer\n"
               "  data/        the default customer's data\n"
               "  customers/   one folder for each further customer\n"
               "  tasks/       the scheduled readings, unless [System] TasksFolder of the ini file\n"
               "               names another folder\n"
               "Back it up by copying the whole folder while the program is closed.\n")
        .arg(name, dir, program.completeBaseName());
}

QString BadOptionText(const QString& word, const QString& programPath)
{
    return "corvane: " + word + ": no such option\n\n" + UsageText(programPath);
}

QString ExecutablePath(const char* argv0)
{
    std::error_code error;
    // /proc/self/exe gives the real file even when started through a symlink or the PATH; else
    // argv[0], resolved against the current folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return QString::fromStdString(self.string());
    return QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : "corvane")).absoluteFilePath();
}

void ParseVersionText(const QString& fileVersion, QString& versionText, QString& buildText)
{
    versionText.clear();
    buildText.clear();
    if (fileVersion.isEmpty())
        return;
    int last = fileVersion.lastIndexOf('.');
    if (last < 0) {
        versionText = fileVersion;
        buildText = "???";
        return;
    }
    buildText = fileVersion.mid(last + 1);
    versionText = fileVersion.left(last);
    int again = versionText.lastIndexOf('.');
    if (again >= 0)
        versionText = versionText.left(again);
}

QString ExpandEnvironmentReferences(const QString& text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        int open = text.indexOf('%', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // An opening % with no closing one is kept with the rest of the text: "50%" stays "50%".
        int close = text.indexOf('%', open + 1);
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        QString name = text.mid(open + 1, close - open - 1);
        // "%HOME%/x" becomes the value of HOME and "/x"; a variable that is not set is dropped,
        // leaving "/x".
        const char* value = std::getenv(name.toLocal8Bit().constData());
        if (value)
            out += QString::fromLocal8Bit(value);
        i = close + 1;
    }
    return out;
}
