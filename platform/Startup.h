#pragma once
#include <QString>
#include <QStringList>

// Process-wide values set once at start-up and read everywhere.
extern QString commandLine;   // the whole command line, empty for an interactive start
extern bool commandLineRun;   // set when the command line is not empty: an unattended run

// The arguments after the program name, joined by single blanks.
QString JoinCommandLine(int argc, char** argv);

// Splits a file version such as "1.7.0.9" into version "1.7" and build "9"; without a '.' the
// version is the whole text and the build "???"; an empty text leaves both empty.
void ParseVersionText(const QString& fileVersion, QString& versionText, QString& buildText);

// Expands %NAME% references left to right; an unset variable gives the empty text and a '%'
// without a closing partner is kept with the rest of the text.
QString ExpandEnvironmentReferences(const QString& text);
