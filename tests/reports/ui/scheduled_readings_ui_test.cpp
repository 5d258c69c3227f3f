// Scheduled readings from the main window (saving a setup with its automatic reading on and off,
// the schedule list), and the dispatcher program starting the real program for a due job.
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/UsernamePasswordUnit.h"
#include "../SchedulerFakes.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using scheduler_fakes::FakeCrontab;

namespace {

// Each test gets a new main form whose folders all lie in a temporary directory, a fake crontab
// program, and a dispatcher script that only exits 0. Every dialog and message box is answered
// through the dialog seam, so nothing waits for a user.
class ScheduledReadingsPage : public ::testing::Test {
protected:
    // Holds the program, data and tasks folders and the fake crontab; it is removed when the
    // fixture is destroyed.
    QTemporaryDir dir;
    // Owned by the fixture and deleted in TearDown; the global MainForm points at it for as long
    // as a test runs.
    TMainForm* form = nullptr;
    std::unique_ptr<FakeCrontab> crontab;
    // The name the dialog handler types into the save dialog; while it is empty, the save dialog
    // is rejected too.
    QString saveAs;

    void SetUp() override
    {
        // The global form pointers are set because the page code reaches these forms through them;
        // TearDown sets them back to null after deleting the form.
        form = new TMainForm;
        MainForm = form;
        SaveDialogForm = new TSaveDialogForm(form);
        UsernamePasswordForm = new TUsernamePasswordForm(form);
        // Only exeDir ends in a slash: the data folder is joined with "/" + name wherever a path
        // is built from it, as in ReadSetup.
        form->workspace().exeDir = dir.path() + "/";
        form->workspace().dataDir = dir.path();
        form->workspace().tasksFolder = dir.path() + "/tasks";
        crontab = std::make_unique<FakeCrontab>(dir.path());
        // The scheduler runs the fake's program in place of the system crontab, so the tests can
        // read and change the crontab text through the fake.
        form->readingScheduler().crontabProgram = crontab->program;
        form->readingScheduler().dispatcherProgram = dir.filePath("corvane-dispatch");
        // The dispatcher is a script that only exits 0; the expected crontab line is built from
        // this same path with CrontabLine.
        scheduler_fakes::WriteScript(form->readingScheduler().dispatcherProgram, "exit 0\n");
        form->tables().RegisterTables();
        // The tests expect 0 from loading the price levels before any page is used.
        EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
        form->model().numberOfCCPs = 1;
        DialogSeam::Activate();
        // Only the save dialog with a name set is accepted, with the name written into its combo
        // box's edit text; every other modal dialog, the account dialog among them, is rejected.
        DialogSeam::SetDialogHandler([this](QDialog* d) {
            if (d != SaveDialogForm || saveAs.isEmpty())
                return int(QDialog::Rejected);
            SaveDialogForm->ComboBoxName->setEditText(saveAs);
            return int(QDialog::Accepted);
        });
        // Yes/No boxes, such as "Overwrite?", get Yes and all other boxes get OK; each box shown
        // is still recorded for Captions.
        DialogSeam::SetBoxHandler(
            [](const DialogSeam::ShownBox& b) { return b.buttons == MessageButtons::YesNo ? mrYes : mrOk; });
    }
    void TearDown() override
    {
        // The seam is turned off before the form is deleted, so handlers that capture this test
        // are not left in place.
        DialogSeam::Deactivate();
        delete form;
        MainForm = nullptr;
        SaveDialogForm = nullptr;
        UsernamePasswordForm = nullptr;
    }
    Grid* Names() { return form->readingSetupPage().StringGridReportsAdvancedReadingSetupNames; }
    int RowOf(const QString& name)
    {
        // Row 0 is the grid's header, so the search starts at row 1; -1 means no setup of that
        // name is listed.
        for (int r = 1; r < Names()->RowCount(); ++r)
            if (Names()->Cells(0, r) == name)
                return r;
        return -1;
    }
    // Saves the page under `name` with its automatic reading on or off (a first save makes the
    // row that carries the choice).
    void SaveWithAutomatic(const QString& name, bool automatic)
    {
        saveAs = name;
        // The first save of a new name makes its row. Every path then ends in a save over an
        // existing row, so each call shows exactly one "Overwrite?" box.
        if (RowOf(name) < 0)
            form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
        bool can = true;
        // Selecting the row loads that setup into the page before its automatic cell is set; the
        // flag is passed by reference and is not read afterwards.
        form->readingSetupPage().StringGridReportsAdvancedReadingSetupNamesSelectCell(0, RowOf(name), can);
        Names()->SetCells(1, RowOf(name), automatic ? "Enabled" : "Disabled");
        form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    }
    ReadingSetupRecord ReadSetup(const QString& name)
    {
        ReadingSetupRecord r;
        // The setup is read back from dataDir/name.red, and a result above 0 is expected.
        EXPECT_GT(ReadReadingSetupFile(form->tables(), form->workspace().dataDir + "/" + name + ".red", r), 0);
        return r;
    }
    QString JobPath(const QString& name) { return form->workspace().tasksFolder + "/" + JobFileName(name); }
    std::vector<QString> Captions()
    {
        std::vector<QString> out;
        // Returns the captions in the order shown since the last ClearShown, so tests compare the
        // whole sequence of boxes.
        for (const auto& b : DialogSeam::Shown())
            out.push_back(b.caption);
        return out;
    }
};

} // namespace

// Monday is ticked and the time set to 4:30 so that the schedule list below can show "04:30 every
// Mon"; the first save then makes the job, and the second save, with automatic off, takes it away
// again.
TEST_F(ScheduledReadingsPage, SavingWithAutomaticOnSchedulesAndOffRemoves)
{
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true); // Monday
    form->readingSetupPage().EditReportsAdvancedReadingTimeHH->setText("4");
    form->readingSetupPage().EditReportsAdvancedReadingTimeMM->setText("30");
    SaveWithAutomatic("Nightly", true);
    // A successful schedule shows only the overwrite confirmation and no error box.
    EXPECT_EQ(Captions(), std::vector<QString>{"Overwrite?"});
    EXPECT_EQ(ReadSetup("Nightly").automatic, 1);
    ASSERT_TRUE(QFileInfo::exists(JobPath("Nightly")));
    // The crontab holds a single line, the one that starts the dispatcher; the job itself lives in
    // its file in the tasks folder.
    EXPECT_EQ(crontab->Bytes(), CrontabLine(form->readingScheduler().dispatcherProgram) + "\n");
    // The account is the user's own name, by way of the never-shown account dialog.
    EXPECT_EQ(UsernamePasswordForm->UsernameEdit->text(), CurrentUserName());
    EXPECT_FALSE(UsernamePasswordForm->UsernameEdit->text().isEmpty());
    // The account form has one line edit, the username, so no password is ever asked for.
    EXPECT_TRUE(UsernamePasswordForm->findChildren<QLineEdit*>().size() == 1) << "no password field";

    form->schedulePage().PanelScheduleEnter();
    // One header row plus the single job.
    ASSERT_EQ(form->schedulePage().AdvStringGridSchedule->RowCount(), 2);
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->Cells(0, 1), "Nightly");
    // The start date is today because the trigger is made from a setup saved today.
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->Cells(1, 1),
              "At 04:30 every Mon of every week, starting " + QDate::currentDate().toString("MM/dd/yyyy"));

    // Clears the boxes from the first save so that Captions shows only what follows.
    DialogSeam::ClearShown();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    SaveWithAutomatic("Nightly", false);
    EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    // With the last job gone, the dispatcher's crontab line is removed as well, leaving the text
    // empty.
    EXPECT_EQ(crontab->Text(), QString());
    form->schedulePage().PanelScheduleEnter();
    // Only the header row is left.
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->RowCount(), 1);
}

TEST_F(ScheduledReadingsPage, AScheduleThatFailsIsToldAndTheSetupSavedOff)
{
    form->takeReadingPage().ButtonReadingSetupPageClick();
    // No weekday and no day of the month: a trigger that can never run.
    SaveWithAutomatic("Monthly", true);
    // The trigger refusal gives its own error box after the overwrite confirmation.
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Error scheduling task!"}));
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("Error code: 8 [trigger refused]"));
    EXPECT_TRUE(DialogSeam::Shown()[1].text.endsWith(
        "\"Monthly\" is no longer scheduled: the reading setup is saved with its automatic reading disabled."));
    EXPECT_FALSE(DialogSeam::Shown()[1].text.contains("Windows"));
    // After the failure the setup file on disk has automatic set to 0, not 1.
    EXPECT_EQ(ReadSetup("Monthly").automatic, 0);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Monthly")));
    EXPECT_EQ(crontab->Text(), QString());

    // A job file that cannot be written has its own box: the name leaves room for the setup
    // file's temporary file, not for the job's.
    DialogSeam::ClearShown();
    const QString longName(240, 'n');
    // Monday is ticked this time, so the trigger is valid and only the writing of the job file can
    // fail.
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic(longName, true);
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Failed to save auto-reading!"}));
    EXPECT_EQ(ReadSetup(longName).automatic, 0);
    // A failed write leaves no job file, whole or partial, in the tasks folder.
    EXPECT_TRUE(ListJobFiles(form->workspace().tasksFolder).isEmpty());
}

// A crontab that cannot be listed is not taken for none: writing ours alone would drop the user's.
TEST_F(ScheduledReadingsPage, ACrontabThatCannotBeReadIsLeftAsItWas)
{
    // The crontab starts with a line of the user's own, and listing it fails with this message.
    crontab->SetText("0 1 * * * backup\n");
    crontab->FailListing("crontab: /var/spool/cron/crontabs/alice: Input/output error");
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic("Nightly", true);
    // The listing failure is cleared before the crontab text is checked.
    crontab->FailListing({});
    EXPECT_EQ(crontab->Text(), "0 1 * * * backup\n");
    // Since the listing failed, nothing is installed at all.
    EXPECT_EQ(crontab->Installs(), 0);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Error scheduling task!"}));
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("Input/output error")) << qPrintable(DialogSeam::Shown()[1].text);
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("Error code: 1 [crontab failed]"));
}

TEST_F(ScheduledReadingsPage, AResaveThatFailsRemovesTheOldJobAndSaysTheSetupIsNoLongerScheduled)
{
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic("Nightly", true);
    ASSERT_TRUE(QFileInfo::exists(JobPath("Nightly")));
    // Round 1 has the crontab refuse the install; round 3 overwrites the saved job file with
    // content in another format. Either way the resave must fail with that code and remove the old
    // job.
    for (int code : {1, 3}) {
        SCOPED_TRACE(code);
        DialogSeam::ClearShown();
        if (code == 1) {
            crontab->Refuse(true);
        } else {
            QFile job(JobPath("Nightly"));
            ASSERT_TRUE(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
            job.write("format=7\n");
        }
        SaveWithAutomatic("Nightly", true);
        // The refusal is lifted right after the failing save, so the save at the end of the round
        // can schedule the job again.
        crontab->Refuse(false);
        ASSERT_EQ(Captions().back(), "Error scheduling task!");
        EXPECT_TRUE(DialogSeam::Shown().back().text.contains(QString("Error code: %1 [").arg(code)));
        EXPECT_TRUE(DialogSeam::Shown().back().text.contains("\"Nightly\" is no longer scheduled"));
        EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly"))) << "the old trigger would go on clearing tallies";
        EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
        // The grid row is also turned back to "Disabled", matching the setup file.
        EXPECT_EQ(Names()->Cells(1, RowOf("Nightly")), "Disabled");
        // Scheduled again for the next round.
        SaveWithAutomatic("Nightly", true);
        ASSERT_TRUE(QFileInfo::exists(JobPath("Nightly")));
    }
}

// Two customers with a reading setup of one name: the job is the first one's, runs for its data
// folder, and neither the second one's schedule nor its turning off replaces or removes it.
TEST_F(ScheduledReadingsPage, AJobNameHeldByAnotherCustomerIsRefusedNamingThatCustomer)
{
    // Two customer folders, each with a customer.ini that names its customer in CRLF lines.
    const QString alpha = dir.filePath("customers/Alpha_Bar"), beta = dir.filePath("customers/Beta_Bar");
    for (const auto& [folder, name] : {std::pair{alpha, "Alpha Bar"}, std::pair{beta, "Beta Bar"}}) {
        QDir().mkpath(folder);
        QFile ini(folder + "/customer.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Info]\r\nName=") + name + "\r\n");
    }
    form->workspace().dataDir = alpha;
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic("Nightly", true);
    ScheduledJob job;
    ASSERT_TRUE(ReadScheduledJobFile(JobPath("Nightly"), job));
    // The job records the data folder it was scheduled from.
    EXPECT_EQ(job.dataFolder, alpha);
    // A copy of the first customer's job file, compared later to show that it is left unchanged.
    const QString alphaJob = scheduler_fakes::ReadText(JobPath("Nightly"));

    form->workspace().dataDir = beta;
    DialogSeam::ClearShown();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    // A different day is ticked, so a replaced job file would differ from alphaJob.
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 3, true);
    SaveWithAutomatic("Nightly", true);
    ASSERT_EQ(Captions().back(), "Error scheduling task!");
    const QString text = DialogSeam::Shown().back().text;
    // The refusal names the customer that owns the job, as its customer.ini gives it.
    EXPECT_TRUE(text.contains("belongs to the customer \"Alpha Bar\"")) << qPrintable(text);
    EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
    EXPECT_EQ(scheduler_fakes::ReadText(JobPath("Nightly")), alphaJob) << "nothing replaced";
    SaveWithAutomatic("Nightly", false);
    EXPECT_EQ(scheduler_fakes::ReadText(JobPath("Nightly")), alphaJob) << "nothing removed";
    // The dispatcher line is still the only line in the crontab.
    EXPECT_EQ(crontab->Bytes(), CrontabLine(form->readingScheduler().dispatcherProgram) + "\n");

    form->workspace().dataDir = alpha;
    form->takeReadingPage().ButtonReadingSetupPageClick();
    // Back in the owner's data folder, turning automatic off does remove the job.
    SaveWithAutomatic("Nightly", false);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
}

// Under the test seam a test that set no crontab program has none: the user's own is never run.
TEST_F(ScheduledReadingsPage, WithoutACrontabProgramOfTheTestsNoCrontabIsRun)
{
    // A recorder placed first on PATH under the name crontab would log any run of a crontab found
    // through PATH.
    scheduler_fakes::Recorder machines(dir.path(), "crontab-on-path");
    QDir().mkpath(dir.filePath("bin"));
    ASSERT_TRUE(QFile::link(machines.program, dir.filePath("bin/crontab")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + path);
    // No crontab program is set for this test.
    form->readingScheduler().crontabProgram.clear();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic("Nightly", true);
    SaveWithAutomatic("Nightly", false);
    // PATH is put back before the assertions, so that an early ASSERT return cannot leave it
    // changed.
    qputenv("PATH", path);
    EXPECT_TRUE(machines.Lines().isEmpty()) << qPrintable(machines.Lines().join("\n"));
    // The save with automatic off shows only its confirmation, with no second error box.
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Error scheduling task!", "Overwrite?"}));
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("No crontab program is set"));
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
}

TEST_F(ScheduledReadingsPage, TheListShowsEveryCvEntryAndTellsWhenTheSchedulerLastRan)
{
    form->schedulePage().PanelScheduleEnter();
    // With no tasks folder yet, the list is only its header, and the stale-scheduler warning is
    // hidden.
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->RowCount(), 1) << "no tasks folder: an empty list";
    EXPECT_TRUE(form->schedulePage().StaticTextScheduleWarning->isHidden());

    ASSERT_TRUE(PrepareTasksFolder(form->workspace().tasksFolder));
    // Each file holds the same job, named "Nightly", with a weekly trigger whose start date is
    // fixed.
    JobTrigger t = TriggerFromSetup(ReadingSetupRecord{}, QDate(2007, 3, 5));
    t.kind = JobTrigger::Kind::Weekly;
    t.daysOfWeek = 0x2;
    // The listed names come from the file names, not from the job inside each file. Going by the
    // expected rows, only files with the lowercase prefix are listed, and "cv_Test.job.bak" shows
    // as "Test.bak".
    for (const char* file : {"cv_Test.job.bak", "CV_Test.job", "cv_Nightly.job"}) {
        QFile f(form->workspace().tasksFolder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FormatScheduledJob(ScheduledJob{"Nightly", kScheduledJobComment, "alice", QString(), {t}}));
    }
    form->schedulePage().PanelScheduleEnter();
    QStringList rows;
    for (int r = 1; r < form->schedulePage().AdvStringGridSchedule->RowCount(); ++r)
        rows << form->schedulePage().AdvStringGridSchedule->Cells(0, r);
    // Sorted because the order in which the folder is listed is not fixed.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"Nightly", "Test.bak"}));
    // There is no state file yet, so the page says the scheduler has not checked.
    EXPECT_EQ(form->schedulePage().StaticTextScheduleLastCheck->text(), "The scheduler has not checked for due readings yet.");
    EXPECT_TRUE(form->schedulePage().StaticTextScheduleWarning->isHidden()) << "the jobs were saved a moment ago";

    // A state file older than 5 minutes: cron does not start the dispatcher.
    const QString state = form->workspace().tasksFolder + "/.dispatcher-state";
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The state file is written, then reopened so that its modification time can be set six
    // minutes back, past the 5-minute limit.
    f.write("format=1\n");
    f.close();
    const QDateTime then = QDateTime::currentDateTime().addSecs(-6 * 60);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    f.close();
    form->schedulePage().PanelScheduleEnter();
    EXPECT_FALSE(form->schedulePage().StaticTextScheduleWarning->isHidden());
    EXPECT_EQ(form->schedulePage().StaticTextScheduleWarning->text(),
              "Scheduled readings need a running cron daemon: the scheduler has not run in the last 5 minutes.");
    EXPECT_EQ(form->schedulePage().StaticTextScheduleLastCheck->text(),
              "The scheduler last checked for due readings at " + then.toString("HH:mm 'on' MM/dd/yyyy") + ".");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Setting the file's time to now brings it inside the 5-minute window, and the warning hides
    // again.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    f.close();
    form->schedulePage().PanelScheduleEnter();
    EXPECT_TRUE(form->schedulePage().StaticTextScheduleWarning->isHidden());
}

// The dispatcher program, beside a copy of the real program, starts it for a job that came due
// with the setup name, a leading '-', quotes, ';' and '%' included, as one argument: the
// unattended run writes its log under that name, its files as private as the session that
// scheduled it makes its own.
TEST(DispatcherProgram, StartsTheProgramBesideItForADueJob)
{
    // The instance folder is made private (0700) before the dispatcher writes into it.
    QTemporaryDir root;
    const QString programDir = root.filePath("program");
    const QString instanceDir = root.filePath("instance");
    QDir().mkpath(programDir);
    QDir().mkpath(instanceDir);
    ::chmod(QFile::encodeName(instanceDir).constData(), 0700);
    // Copies of the built program and dispatcher are placed side by side, since the dispatcher
    // starts the program beside it.
    ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane", programDir + "/corvane"));
    ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane-dispatch", programDir + "/corvane-dispatch"));
    const QString tasks = programDir + "/tasks";
    ASSERT_TRUE(PrepareTasksFolder(tasks));

    const QString name = "-Bar \"Main\"; 50% 'off'";
    // The job's customer is not the one the program last used.
    const QString customer = root.filePath("program/customers/Alpha_Bar");
    QDir().mkpath(customer);
    // Saved in a session whose umask is 077, while cron gives the dispatcher 022.
    scheduler_fakes::WriteDueJob(tasks, name, customer, 077);
    // The old umask is kept so that it can be put back after the first run.
    const mode_t sessionMask = ::umask(022);

    // Runs the dispatcher the way cron would: with no runtime folder, no platform setting and no
    // display, and with its instance and temporary folders inside the test root. It waits up to
    // two minutes and expects exit code 0.
    auto dispatch = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.insert("CORVANE_INSTANCE_DIR", instanceDir);
        // Without a runtime folder Qt makes one in TMPDIR: in the test's folder, not in /tmp.
        env.insert("TMPDIR", root.path());
        p.setProcessEnvironment(env);
        p.start(programDir + "/corvane-dispatch", {});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    };
    dispatch();
    // Log files are the ones named after the setup followed by "(" and ending in ").log".
    auto logs = [&](const QString& folder) {
        QStringList out;
        for (const QString& file : QDir(folder).entryList(QDir::Files))
            if (file.startsWith(name + "(") && file.endsWith(").log"))
                out << file;
        return out;
    };
    EXPECT_EQ(logs(customer).size(), 1) << qPrintable(QDir(customer).entryList().join(", "));
    // The log goes in the job's customer folder and not in programDir/data.
    EXPECT_TRUE(logs(programDir + "/data").isEmpty()) << "not taken in the data folder last used";
    ::umask(sessionMask);
    const QStringList made = QDir(customer).entryList({name + "(*"}, QDir::Files);
    EXPECT_EQ(made.size(), 2) << qPrintable(made.join(", ")); // the reading (of no setup) and its log
    for (const QString& file : made) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(customer + "/" + file).constData(), &st), 0);
        // Even under the dispatcher's 022 umask, both files are 0600, as private as the 077
        // session that saved the job.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << qPrintable(file);
    }
    dispatch();
    // A second run starts nothing new, because the job is no longer due.
    EXPECT_EQ(logs(customer).size(), 1) << "started once";
    // The program's current customer stays the one the user last chose.
    EXPECT_FALSE(scheduler_fakes::ReadText(programDir + "/corvane.ini").contains("Alpha_Bar"));
    // The dispatcher's own log records the start and the end of the run under the setup name as
    // one quoted argument.
    const QString log = scheduler_fakes::ReadText(tasks + "/dispatch.log");
    EXPECT_TRUE(log.contains("started \"" + name + "\"")) << qPrintable(log);
    EXPECT_TRUE(log.contains("\"" + name + "\" ended with exit status ")) << qPrintable(log);
}
