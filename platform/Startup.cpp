#include "platform/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>
#include <system_error>

QString commandLine;
bool commandLineRun = false;

QString JoinCommandLine(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(' ');
}

StartKind ChooseStartKind(const QString& line)
{
    if (line == "--help")
        return StartKind::Help;
    if (line == "--version")
        return StartKind::Version;
    if (!line.isEmpty())
        return StartKind::Unattended;
    return DisplayChosen() ? StartKind::Window : StartKind::NoDisplay;
}

bool DisplayChosen()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // The tests and a remote viewer pick their platform themselves; xcb and wayland would only
    // fail to find the display that is not set.
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(';', Qt::SkipEmptyParts);
    for (const QString& entry : platforms) {
        const QString name = entry.section(':', 0, 0).trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return true;
    }
    return false;
}

const char kNoDisplayText[] = "corvane: no display: start it from a desktop session (DISPLAY is not set).";

QString VersionText() { return QStringLiteral("corvane %1").arg(CORVANE_VERSION_TEXT); }

QString UsageText(const QString& programPath)
{
    const QFileInfo program(programPath);
    const QString dir = QDir::cleanPath(program.absolutePath()) + "/";
    const QString name = program.fileName();
    return QStringLiteral(
               "Usage: %1 [READING SETUP NAME]\n"
               "       %1 --help | --version\n"
               "\n"
               "Without an argument, %1 opens its window. With one, the whole command line is the\n"
               "name of a reading setup: its reading is taken unattended, as the scheduler does, and\n"
               "the program ends (status 0 when the reading succeeded, else 1).\n"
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

QString ExecutablePath(const char* argv0)
{
    std::error_code error;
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
        int close = text.indexOf('%', open + 1);
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        QString name = text.mid(open + 1, close - open - 1);
        const char* value = std::getenv(name.toLocal8Bit().constData());
        if (value)
            out += QString::fromLocal8Bit(value);
        i = close + 1;
    }
    return out;
}
