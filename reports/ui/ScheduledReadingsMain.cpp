// Scheduled readings from the main window: a setup's job created, updated or removed through the
// scheduler layer, and the schedule list's trigger texts.
#include "app/ui/MainUnit.h"

#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/UsernamePasswordUnit.h"

#include <QDate>
#include <QLineEdit>

SchedulerSettings TMainForm::SchedulerSetup() const
{
    SchedulerSettings s;
    s.tasksFolder = tasksFolder;
    s.dispatcherPath = dispatcherProgram.isEmpty() ? exeDir + "corvane-dispatch" : dispatcherProgram;
    if (!crontabProgram.isEmpty()) {
        s.crontabProgram = crontabProgram;
    } else {
        IniFile ini(iniFileName(), IniText::Utf8);
        ini.Load();
        s.crontabProgram = ini.ReadString("System", "CrontabProgram", "crontab");
    }
    return s;
}

int TMainForm::ScheduleReadingTask(const QString& name, const ReadingSetupRecord& setup)
{
    QLineEdit* account = UsernamePasswordForm ? UsernamePasswordForm->UsernameEdit : nullptr;
    if (const QString user = CurrentUserName(); account && !user.isEmpty())
        account->setText(user);
    QString detail;
    const int result = ScheduleReadingJob(SchedulerSetup(), name, setup, account ? account->text() : CurrentUserName(),
                                          QDate::currentDate(), &detail);
    if (result == kScheduleNotSaved)
        ShowMessageBox("Failed to save auto-reading as a scheduled task!\r\n\r\nThe job file could not be written to the "
                       "tasks folder.\r\nPlease make sure the tasks folder can be written and try again.",
                       "Failed to save auto-reading!", MessageButtons::Ok, MessageIcon::Warning);
    else if (result != kScheduled)
        ShowMessageBox(ScheduleErrorText(result, detail), "Error scheduling task!", MessageButtons::Ok,
                       MessageIcon::Warning);
    return result;
}

int TMainForm::GetScheduledTaskTriggerText(int row, const QString& name)
{
    QString text;
    if (!ScheduledJobText(SchedulerSetup(), name, text))
        return 1;
    AdvStringGridSchedule->SetCells(1, row, text);
    return 0;
}

void TMainForm::RemoveReadingTask(const QString& name)
{
    QString error;
    if (!RemoveScheduledJob(SchedulerSetup(), name, &error))
        ShowMessageBox("The scheduled reading \"" + name + "\" could not be removed, so it will still be taken at its "
                       "times.\r\n\r\n" + error,
                       "Error scheduling task!", MessageButtons::Ok, MessageIcon::Warning);
}
