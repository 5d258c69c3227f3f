// Scheduled readings from the main window: a setup's job created, updated or removed through the
// scheduler layer, and the schedule list's trigger texts.
#include "app/ui/MainUnit.h"

#include "store/Customers.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/UsernamePasswordUnit.h"

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>

SchedulerSettings TMainForm::SchedulerSetup() const
{
    SchedulerSettings s;
    s.tasksFolder = workspace_.tasksFolder;
    s.dataFolder = workspace_.dataDir;
    // The dispatch program defaults to the one in the executable's folder unless dispatcherProgram
    // is set.
    s.dispatcherPath = dispatcherProgram.isEmpty() ? workspace_.exeDir + "corvane-dispatch" : dispatcherProgram;
    // Order of choice for the crontab program: the member when set, then empty under an active
    // dialog seam, then the ini file's System/CrontabProgram, which defaults to "crontab".
    if (!crontabProgram.isEmpty()) {
        s.crontabProgram = crontabProgram;
    } else if (DialogSeam::Active()) {
        // A test that set no crontab program of its own must never reach the user's crontab.
        s.crontabProgram.clear();
    } else {
        // The ini file is loaded anew on each call, so the latest saved value is used.
        IniFile ini(workspace_.iniFileName(), IniText::Utf8);
        ini.Load();
        s.crontabProgram = ini.ReadString("System", "CrontabProgram", "crontab");
    }
    return s;
}

bool TMainForm::ScheduledForThisCustomer(const QString& name) const
{
    QString folder;
    // A job counts as this customer's when it exists and records either no data folder or this
    // one; an empty folder is treated as ours.
    return ScheduledJobExists(SchedulerSetup(), name, &folder) && (folder.isEmpty() || SameDataFolder(folder, workspace_.dataDir));
}

int TMainForm::ScheduleReadingTask(const QString& name, const ReadingSetupRecord& setup)
{
    // When the username form exists, its edit is set to the current user name if one is known and
    // keeps its typed text otherwise. That edit's text is what the job runs under; without the
    // form, the current user name is passed.
    QLineEdit* account = UsernamePasswordForm ? UsernamePasswordForm->UsernameEdit : nullptr;
    if (const QString user = CurrentUserName(); account && !user.isEmpty())
        account->setText(user);
    QString detail;
    const int result = ScheduleReadingJob(SchedulerSetup(), name, setup, account ? account->text() : CurrentUserName(),
                                          QDate::currentDate(), &detail);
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
        // Here detail is the other customer's data folder. The customer is named from its details,
        // or from the folder's last path part when those give no name.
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
        // Any other code is described by ScheduleErrorText from the code and its detail.
        ShowMessageBox(ScheduleErrorText(result, detail) + outcome, "Error scheduling task!", MessageButtons::Ok,
                       MessageIcon::Warning);
    }
    return result;
}

int TMainForm::GetScheduledTaskTriggerText(int row, const QString& name)
{
    QString text;
    // Returns 1 and leaves column 1 untouched when no job text is found; 0 after writing it.
    if (!ScheduledJobText(SchedulerSetup(), name, text))
        return 1;
    AdvStringGridSchedule->SetCells(1, row, text);
    return 0;
}

void TMainForm::RemoveReadingTask(const QString& name)
{
    QString error;
    // A failure is only shown with RemoveScheduledJob's error text; the caller gets no result to
    // act on.
    if (!RemoveScheduledJob(SchedulerSetup(), name, &error))
        ShowMessageBox("The scheduled reading \"" + name + "\" could not be removed, so it will still be taken at its "
                       "times.\r\n\r\n" + error,
                       "Error scheduling task!", MessageButtons::Ok, MessageIcon::Warning);
}
