#pragma once
#include <QString>
#include <QStringList>

// Process-wide values set once at start-up and read everywhere.
extern QString commandLine;   // the whole command line, empty for an interactive start
extern bool commandLineRun;   // set when the command line is not empty: an unattended run

// The arguments after the program name, joined by single blanks.
QString JoinCommandLine(int argc, char** argv);

// What a start does, decided before Qt is started: a command line of "--help" or "--version"
// alone answers it; any other one is the name of a reading setup to take unattended; an empty one
// opens the window, when there is a display to open it on.
enum class StartKind { Window, Unattended, Help, Version, NoDisplay };
StartKind ChooseStartKind(const QString& commandLine);

// A display to show the window on: DISPLAY or WAYLAND_DISPLAY, or a QT_QPA_PLATFORM set by the
// caller that needs neither (offscreen, vnc, ...).
bool DisplayChosen();

// What --help and --version print, and what an interactive start without a display says.
// `programPath` is the executable's full path: the program's folder holds its data.
QString UsageText(const QString& programPath);
// The executable's full path without Qt (which is not started for --help): /proc/self/exe, else
// argv[0] as given.
QString ExecutablePath(const char* argv0);
QString VersionText();
extern const char kNoDisplayText[];

// Splits a file version such as "1.7.0.9" into version "1.7" and build "9"; without a '.' the
// version is the whole text and the build "???"; an empty text leaves both empty.
void ParseVersionText(const QString& fileVersion, QString& versionText, QString& buildText);

// Expands %NAME% references left to right; an unset variable gives the empty text and a '%'
// without a closing partner is kept with the rest of the text.
QString ExpandEnvironmentReferences(const QString& text);
