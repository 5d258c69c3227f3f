#pragma once
// Scheduled readings: a setup's job created, updated or removed through the scheduler layer, the
// schedule list's trigger texts, and the unattended start of a job made for another data folder.
#include <QString>

class Grid;
class Workspace;
struct ReadingSetupRecord;
struct SchedulerSettings;

class ReadingScheduler {
public:
    explicit ReadingScheduler(Workspace& workspace);

    // 0 when scheduled, else a failure code (its box already shown).
    [[nodiscard]] int ScheduleReadingTask(const QString& name, const ReadingSetupRecord& setup);
    // Removes a setup's job; a job file that stays is reported.
    void RemoveReadingTask(const QString& name);
    // The job's trigger text into column 1 of `schedule`'s row; 1 when there is no such job.
    int GetScheduledTaskTriggerText(Grid* schedule, int row, const QString& name) const;
    // A job of that name runs for this customer's data folder (or for no folder in particular).
    bool ScheduledForThisCustomer(const QString& name) const;
    SchedulerSettings SchedulerSetup() const;
    // The unattended start of a job made for another data folder than the one last used: that
    // folder is the data directory of the run, and the program ini keeps the one last used.
    // False (with the reason on stderr) when the folder is not there.
    bool UseScheduledJobDataDir();

    // Empty members take [System] CrontabProgram of the program ini file (else "crontab") and the
    // dispatcher beside the program; tests put fakes there. Under the test seam only the member
    // counts: a test that sets none has no crontab at all.
    QString crontabProgram{};
    QString dispatcherProgram{};
    bool jobDataDirMissing = false;

private:
    Workspace& workspace_;
};
