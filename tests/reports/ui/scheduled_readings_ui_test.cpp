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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using scheduler_fakes::FakeCrontab;

namespace {

class ScheduledReadingsPage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TMainForm* form = nullptr;
    std::unique_ptr<FakeCrontab> crontab;
    QString saveAs;

    void SetUp() override
    {
        form = new TMainForm;
        MainForm = form;
        SaveDialogForm = new TSaveDialogForm(form);
        UsernamePasswordForm = new TUsernamePasswordForm(form);
        form->exeDir = dir.path() + "/";
        form->dataDir = dir.path();
        form->tasksFolder = dir.path() + "/tasks";
        crontab = std::make_unique<FakeCrontab>(dir.path());
        form->crontabProgram = crontab->program;
        form->dispatcherProgram = dir.filePath("corvane-dispatch");
        scheduler_fakes::WriteScript(form->dispatcherProgram, "exit 0\n");
        form->RegisterTables();
        form->LoadPriceLevels();
        form->numberOfCCPs = 1;
        DialogSeam::Activate();
        DialogSeam::SetDialogHandler([this](QDialog* d) {
            if (d != SaveDialogForm || saveAs.isEmpty())
                return int(QDialog::Rejected);
            SaveDialogForm->ComboBoxName->setEditText(saveAs);
            return int(QDialog::Accepted);
        });
        DialogSeam::SetBoxHandler(
            [](const DialogSeam::ShownBox& b) { return b.buttons == MessageButtons::YesNo ? mrYes : mrOk; });
    }
    void TearDown() override
    {
        DialogSeam::Deactivate();
        delete form;
        MainForm = nullptr;
        SaveDialogForm = nullptr;
        UsernamePasswordForm = nullptr;
    }
    Grid* Names() { return form->StringGridReportsAdvancedReadingSetupNames; }
    int RowOf(const QString& name)
    {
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
        if (RowOf(name) < 0)
            form->ButtonReportsAdvancedReadingSaveReadingClick();
        bool can = true;
        form->StringGridReportsAdvancedReadingSetupNamesSelectCell(0, RowOf(name), can);
        Names()->SetCells(1, RowOf(name), automatic ? "Enabled" : "Disabled");
        form->ButtonReportsAdvancedReadingSaveReadingClick();
    }
    ReadingSetupRecord ReadSetup(const QString& name)
    {
        ReadingSetupRecord r;
        EXPECT_GT(ReadReadingSetupFile(dir.filePath(name + ".red"), r), 0);
        return r;
    }
    QString JobPath(const QString& name) { return form->tasksFolder + "/" + JobFileName(name); }
    std::vector<QString> Captions()
    {
        std::vector<QString> out;
        for (const auto& b : DialogSeam::Shown())
            out.push_back(b.caption);
        return out;
    }
};

} // namespace

TEST_F(ScheduledReadingsPage, SavingWithAutomaticOnSchedulesAndOffRemoves)
{
    form->ButtonReadingSetupPageClick();
    form->StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true); // Monday
    form->EditReportsAdvancedReadingTimeHH->setText("4");
    form->EditReportsAdvancedReadingTimeMM->setText("30");
    SaveWithAutomatic("Nightly", true);
    EXPECT_EQ(Captions(), std::vector<QString>{"Overwrite?"});
    EXPECT_EQ(ReadSetup("Nightly").automatic, 1);
    ASSERT_TRUE(QFileInfo::exists(JobPath("Nightly")));
    EXPECT_EQ(crontab->Text(), CrontabLine(form->dispatcherProgram) + "\n");
    // The account is the user's own name, by way of the never-shown account dialog.
    EXPECT_EQ(UsernamePasswordForm->UsernameEdit->text(), CurrentUserName());
    EXPECT_FALSE(UsernamePasswordForm->UsernameEdit->text().isEmpty());
    EXPECT_TRUE(UsernamePasswordForm->findChildren<QLineEdit*>().size() == 1) << "no password field";

    form->PanelScheduleEnter();
    ASSERT_EQ(form->AdvStringGridSchedule->RowCount(), 2);
    EXPECT_EQ(form->AdvStringGridSchedule->Cells(0, 1), "Nightly");
    EXPECT_EQ(form->AdvStringGridSchedule->Cells(1, 1),
              "At 04:30 every Mon of every week, starting " + QDate::currentDate().toString("MM/dd/yyyy"));

    DialogSeam::ClearShown();
    form->ButtonReadingSetupPageClick();
    SaveWithAutomatic("Nightly", false);
    EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    EXPECT_EQ(crontab->Text(), QString());
    form->PanelScheduleEnter();
    EXPECT_EQ(form->AdvStringGridSchedule->RowCount(), 1);
}

TEST_F(ScheduledReadingsPage, AScheduleThatFailsIsToldAndTheSetupSavedOff)
{
    form->ButtonReadingSetupPageClick();
    // No weekday and no day of the month: a trigger that can never run.
    SaveWithAutomatic("Monthly", true);
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Error scheduling task!"}));
    EXPECT_TRUE(DialogSeam::Shown()[1].text.endsWith("Error code: 8 [trigger refused]"));
    EXPECT_FALSE(DialogSeam::Shown()[1].text.contains("Windows"));
    EXPECT_EQ(ReadSetup("Monthly").automatic, 0);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Monthly")));
    EXPECT_EQ(crontab->Text(), QString());

    // A job file that cannot be written has its own box: the name leaves room for the setup
    // file's temporary file, not for the job's.
    DialogSeam::ClearShown();
    const QString longName(240, 'n');
    form->StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true);
    SaveWithAutomatic(longName, true);
    ASSERT_EQ(Captions(), (std::vector<QString>{"Overwrite?", "Failed to save auto-reading!"}));
    EXPECT_EQ(ReadSetup(longName).automatic, 0);
    EXPECT_TRUE(ListJobFiles(form->tasksFolder).isEmpty());
}

// The dispatcher program, beside a copy of the real program, starts it for a job that came due
// with the setup name, quotes, ';' and '%' included, as its one argument: the unattended run
// writes its log under that name.
TEST(DispatcherProgram, StartsTheProgramBesideItForADueJob)
{
    QTemporaryDir root;
    const QString programDir = root.filePath("program");
    const QString instanceDir = root.filePath("instance");
    QDir().mkpath(programDir);
    QDir().mkpath(instanceDir);
    ::chmod(QFile::encodeName(instanceDir).constData(), 0700);
    ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane", programDir + "/corvane"));
    ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane-dispatch", programDir + "/corvane-dispatch"));
    const QString tasks = programDir + "/tasks";
    ASSERT_TRUE(PrepareTasksFolder(tasks));

    const QString name = "Bar \"Main\"; 50% 'off'";
    const QDateTime due = QDateTime::currentDateTime().addSecs(-10 * 60);
    JobTrigger t;
    t.begin = due.date().addDays(-1);
    t.hour = due.time().hour();
    t.minute = due.time().minute();
    t.daysOfWeek = 0x7F;
    ScheduledJob job{name, kScheduledJobComment, "alice", {t}};
    const QString jobPath = tasks + "/" + JobFileName(name);
    QFile f(jobPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FormatScheduledJob(job));
    f.close();
    ::chmod(QFile::encodeName(jobPath).constData(), 0600);
    DispatcherState state;
    state.lastCheck = LocalMinute(QDateTime::currentDateTime().addSecs(-30 * 60));
    QFile s(tasks + "/.dispatcher-state");
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(FormatDispatcherState(state));
    s.close();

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
    auto logs = [&] {
        QStringList out;
        for (const QString& file : QDir(programDir + "/data").entryList(QDir::Files))
            if (file.startsWith(name + "(") && file.endsWith(").log"))
                out << file;
        return out;
    };
    EXPECT_EQ(logs().size(), 1) << qPrintable(QDir(programDir + "/data").entryList().join(", "));
    dispatch();
    EXPECT_EQ(logs().size(), 1) << "started once";
}
