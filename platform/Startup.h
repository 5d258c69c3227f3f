#pragma once
#include <QString>
#include <QStringList>

// Process-wide values set once at start-up and read everywhere.
extern QString commandLine;   // the whole command line, empty for an interactive start
extern bool commandLineRun;   // set when the command line is not empty: an unattended run

// The arguments after the program name, as they were given.
QStringList CommandLineWords(int argc, char** argv);

// What a start does, decided before Qt is started: "--help" or "--version" alone answers it; any
// other word that begins with "-" is refused (a mistyped option must not become a reading); the
// words after a first "--", or else all of them, joined by single blanks, are the name of a
// reading setup to take unattended; no name opens the window, when there is a display for it.
enum class StartKind { Window, Unattended, Help, Version, NoDisplay, BadOption };
struct StartChoice {
    StartKind kind = StartKind::Window;
    QString setupName; // Unattended only
    QString badWord;   // BadOption: the first word taken for an option
};
StartChoice ChooseStart(const QStringList& words, bool displayChosen);

// A display to show the window on: DISPLAY or WAYLAND_DISPLAY, or a QT_QPA_PLATFORM set by the
// caller that needs neither (offscreen, vnc, ...).
bool DisplayChosen();

// What --help and --version print, and what an interactive start without a display says.
// `programPath` is the executable's full path: the program's folder holds its data.
QString UsageText(const QString& programPath);
// What a refused option word gets on stderr: the word, then the usage.
QString BadOptionText(const QString& word, const QString& programPath);
// The executable's full path without Qt (which is not started for --help): /proc/self/exe, else
// argv[0] as given.
QString ExecutablePath(const char* argv0);
QString VersionText();
// No display set, or (unreachableDisplay not empty) one that could not be reached.
QString NoDisplayText(const QString& unreachableDisplay = QString());

// Qt aborts the process when its window platform cannot start, as for a DISPLAY that cannot be
// reached. While a guard lives, such a start prints NoDisplayText instead and ends with status
// 1; what Qt said meanwhile is passed on when the guard goes.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

// Splits a file version such as "1.7.0.9" into version "1.7" and build "9"; without a '.' the
// version is the whole text and the build "???"; an empty text leaves both empty.
void ParseVersionText(const QString& fileVersion, QString& versionText, QString& buildText);

// Expands %NAME% references left to right; an unset variable gives the empty text and a '%'
// without a closing partner is kept with the rest of the text.
QString ExpandEnvironmentReferences(const QString& text);
