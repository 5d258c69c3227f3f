#pragma once
// Taking a reading over the link, with its report step, as a modal operation during which
// "Go To Setup" waits for the reading to end.
#include "reports/TakeReading.h"

#include <QString>
#include <QStringList>

class Navigator;
class ReportStep;
class RequestGateway;
class Workspace;

class ReadingRunner {
public:
    ReadingRunner(Workspace& workspace, RequestGateway& gateway, Navigator& nav, ReportStep& reportStep);

    // The final status of the reading of setup `name`; silent: no box at all (the unattended run).
    int TakeReading(const QString& name, bool silent);

    ReadingWorkState readingWork{}; // readingNodeRead and readingSystemRead of the last run
    // The last reading ended with status 0 and nothing failed to print, export, save or log. An
    // unattended run exits with 0 then, else with 1, so that a scheduler's log tells.
    bool lastReadingSucceeded = false;
    int unattendedExitStatus = 0;
    // Lines for the log of the next reading that were raised before it (what the window closed
    // for it could not show); written once.
    QStringList earlierLogLines;

private:
    Workspace& workspace_;
    RequestGateway& gateway_;
    Navigator& nav_;
    ReportStep& reportStep_;
};
