// Scheduled readings: a setup's job created, updated or removed through the scheduler layer, the
// schedule list's trigger texts, and the unattended start in a job's data folder.
#include "reports/ui/ReadingScheduler.h"

#include "platform/IniFile.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/UsernamePasswordUnit.h"
#include "store/Customers.h"
#include "store/Workspace.h"

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <cstdio>

ReadingScheduler::ReadingScheduler(Workspace& workspace) : workspace_(workspace) {}

// Built afresh at each call. The crontab program comes from the member first, is empty under the
// dialog test seam, and otherwise is read from the program ini with "crontab" as its default.
SchedulerSettings ReadingScheduler::SchedulerSetup() const
{
    SchedulerSettings s;
    s.tasksFolder = workspace_.tasksFolder;
    s.dataFolder = workspace_.dataDir;
    s.umask = CurrentUmask();
    // An empty member takes "corvane-dispatch" from the program's folder.
    s.dispatcherPath = dispatcherProgram.isEmpty() ? workspace_.exeDir + "corvane-dispatch" : dispatcherProgram;
    if (!crontabProgram.isEmpty()) {
        s.crontabProgram = crontabProgram;
    } else if (DialogSeam::Active()) {
        // A test that set no crontab program of its own must never reach the user's crontab.
        s.crontabProgram.clear();
    } else {
        IniFile ini(workspace_.iniFileName(), IniText::Utf8);
        // An ini that cannot be loaded is reported on stderr, and ReadString below still runs with
        // the "crontab" default.
        if (!ini.Load())
            std::fprintf(stderr, "corvane: cannot read %s; the crontab program \"crontab\" is used\n",
                         qPrintable(workspace_.iniFileName()));
        s.crontabProgram = ini.ReadString("System", "CrontabProgram", "crontab");
    }
    return s;
}

// A job found with an empty data folder also counts as this customer's.
bool ReadingScheduler::ScheduledForThisCustomer(const QString& name) const
{
    QString folder;
    return ScheduledJobExists(SchedulerSetup(), name, &folder) && (folder.isEmpty() || SameDataFolder(folder, workspace_.dataDir));
}

int ReadingScheduler::ScheduleReadingTask(const QString& name, const ReadingSetupRecord& setup)
{
    // When the username form exists, its edit is prefilled with the current user name, if that is
    // known, and its text becomes the job's account.
    QLineEdit* account = UsernamePasswordForm ? UsernamePasswordForm->UsernameEdit : nullptr;
    if (const QString user = CurrentUserName(); account && !user.isEmpty())
        account->setText(user);
    QString detail;
    const int result = ScheduleReadingJob(SchedulerSetup(), name, setup, account ? account->text() : CurrentUserName(),
                                          QDate::currentDate(), &detail);
    // Success shows no box; every failure below appends `outcome`, which checks again whether a
    // job of this customer still exists.
    if (result == kScheduled)
        return result;
    // The page then shows the setup as it is: run by a job or not.
    const QString outcome =
        ScheduledForThisCustomer(name)
            ? "\r\n\r\nThe job of \"" + name + "\" could not be removed, so it will still be taken at its earlier "
                                              "times."
            : "\r\n\r\n\"" + name + "\" is no longer scheduled: the reading setup is saved with its automatic reading "
                                   "disabled.";
    if (result == kScheduleHeldByOther) {
        // The owner is named from the customer details in the other data folder, or, when those
        // give no name, by that folder's last path component.
        QString customer = ReadCustomerDetails(detail).name;
        if (customer.isEmpty())
            customer = QFileInfo(detail).fileName();
        ShowMessageBox("The reading \"" + name + "\" cannot be scheduled: a scheduled reading of that name belongs to "
                       "the customer \"" + customer + "\" (data folder " + detail + "), and it is left as it is."
                       "\r\n\r\nSave this reading setup under another name to schedule it, or turn off the automatic "
                       "reading of \"" + name + "\" for that customer first." + outcome,
                       "Error scheduling task!", MessageButtons::Ok, MessageIcon::Warning);
    } else if (result == kScheduleNotSaved) {
        ShowMessageBox("Failed to save auto-reading as a scheduled task!\r\n\r\nThe job file could not be written to the "
                       "tasks folder.\r\nPlease make sure the tasks folder can be written and try again." + outcome,
                       "Failed to save auto-reading!", MessageButtons::Ok, MessageIcon::Warning);
    } else {
        ShowMessageBox(ScheduleErrorText(result, detail) + outcome, "Error scheduling task!", MessageButtons::Ok,
                       MessageIcon::Warning);
    }
    return result;
}

int ReadingScheduler::GetScheduledTaskTriggerText(Grid* schedule, int row, const QString& name) const
{
    QString text;
    // No job text: the grid is left as it is.
    if (!ScheduledJobText(SchedulerSetup(), name, text))
        return 1;
    schedule->SetCells(1, row, text);
    return 0;
}

void ReadingScheduler::RemoveReadingTask(const QString& name)
{
    QString error;
    // Failure keeps the job and shows the error text the scheduler layer returned.
    if (!RemoveScheduledJob(SchedulerSetup(), name, &error))
        ShowMessageBox("The scheduled reading \"" + name + "\" could not be removed, so it will still be taken at its "
                       "times.\r\n\r\n" + error,
                       "Error scheduling task!", MessageButtons::Ok, MessageIcon::Warning);
}

bool ReadingScheduler::UseScheduledJobDataDir()
{
    // The variable is read only for a command-line run; an interactive start or an unset variable
    // leaves the data folder as it is and returns true.
    const QString folder = qEnvironmentVariable(kJobDataFolderVariable);
    if (!commandLineRun || folder.isEmpty())
        return true;
    // A missing folder writes a line starting with kNoReadingTakenMark to stderr and sets
    // jobDataDirMissing before returning false.
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "%sthe data folder %s of the scheduled reading \"%s\" is not there.\n", kNoReadingTakenMark,
                     qPrintable(folder), qPrintable(commandLine));
        jobDataDirMissing = true;
        return false;
    }
    // The settings' folder is kept first; the run then works in the job's folder as an absolute
    // path.
    workspace_.dataDirOfSettings = workspace_.dataDir;
    workspace_.dataDir = QFileInfo(folder).absoluteFilePath();
    return true;
}
