// The main window's life: shown once, closed by the user, by an unattended run and by a newly
// started instance, each in a program folder of its own.
#include "app/ui/MainUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SingleInstance.h"
#include "reports/ReadingFiles.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/TakeReadingPage.h"
#include "platform/ui/Grid.h"
#include "../../reports/SchedulerFakes.h"
#include "tests/platform/NoModeOverride.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

class MainWindowLife : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TMainForm* form = nullptr; // the model is far too big for the stack

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form = NewForm(dir.path());
    }
    // A window on the program folder `folder`, as a start of the program makes it.
    static TMainForm* NewForm(const QString& folder)
    {
        auto* made = new TMainForm;
        MainForm = made;
        made->workspace().exeDir = folder + "/";
        made->workspace().defaultDataDir = made->workspace().exeDir + "data";
        made->workspace().customersDir = made->workspace().exeDir + "customers";
        made->workspace().tasksFolder = made->workspace().exeDir + "tasks";
        QDir().mkpath(made->workspace().tasksFolder);
        made->tables().RegisterTables();
        return made;
    }
    // The window closed and a new start made on the same folder.
    void StartAgain()
    {
        delete form;
        form = NewForm(dir.path());
    }
    void TearDown() override
    {
        commandLineRun = false;
        commandLine.clear();
        DialogSeam::Deactivate();
        delete form;
        MainForm = nullptr;
    }
    QString Data(const QString& name) const { return form->workspace().defaultDataDir + "/" + name; }
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A close request of a start that waits for as long as it takes; `answered` gets what the close
// could not show.
CloseRequest Asked(std::function<void(const std::vector<CloseNote>&)> answered, const QString& setup = "Nightly")
{
    CloseRequest request;
    request.setupName = setup;
    request.limitMs = 10 * 60 * 1000;
    request.stillAsked = [] { return true; };
    request.tellWaiting = [](const QString&) {};
    request.tellClosing = [] {};
    request.answer = std::move(answered);
    return request;
}

TEST_F(MainWindowLife, WaitsForTheModalOperationThenClosesAndAnswers)
{
    form->show();
    int answers = 0;
    {
        ModalOperation reading(form);
        form->RemoteClose(Asked([&](const std::vector<CloseNote>&) { ++answers; }));
        QTest::qWait(400);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 3000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->remoteClose);

    // A second request after the close is answered at once.
    form->RemoteClose(Asked([&](const std::vector<CloseNote>&) { ++answers; }));
    EXPECT_EQ(answers, 2);
}

TEST_F(MainWindowLife, ModelIsZeroedAndShowsTheSetupCopy)
{
    EXPECT_EQ(form->model().activeSystems, form->model().systems);
    EXPECT_TRUE(form->model().offlineMode);
    EXPECT_EQ(form->model().selectedPop, -1);
    EXPECT_EQ(form->model().selectedPod, -1);
    EXPECT_EQ(form->model().systemSwitchChar, 9);
    EXPECT_EQ(form->windowTitle(), "Veltrand Software");
    EXPECT_EQ(form->PageControl1->count(), 6);
}

TEST_F(MainWindowLife, ShownAgainAfterAHideLoadsNothingAgain)
{
    form->show();
    ASSERT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    const QString elsewhere = dir.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    form->workspace().dataDir = elsewhere;
    form->ActivatePage(form->Tools);
    form->hide();
    form->show();
    EXPECT_EQ(form->workspace().dataDir, elsewhere) << "the data folder was read again";
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Tools) << "the first page was selected again";
    form->workspace().dataDir = form->workspace().defaultDataDir;
}

// What each close writes: everything when the user closes, neither the calibration base nor the
// report groups when an unattended run ends.
TEST_F(MainWindowLife, InteractiveCloseWritesTheSettingsTheIniThePourTimesAndTheReportGroups)
{
    form->show();
    const QStringList written = {Data("settings.ini"), form->workspace().iniFileName(), Data("pour_times.db"),
                                 Data("report_groups.db")};
    for (const QString& file : written)
        ASSERT_FALSE(QFile::exists(file)) << file.toStdString();
    form->close();
    for (const QString& file : written)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(Bytes(form->workspace().iniFileName()).contains("LastDataDir=" + form->workspace().defaultDataDir.toUtf8() + "\r\n"));
    EXPECT_TRUE(Bytes(Data("settings.ini")).contains("[System]\r\nComPort=1\r\n"));
    EXPECT_EQ(QFileInfo(Data("pour_times.db")).size(), 425984);
}

TEST_F(MainWindowLife, UnattendedCloseWritesNeitherThePourTimesNorTheReportGroups)
{
    DialogSeam::Activate();
    commandLineRun = true;
    commandLine = "Nightly"; // no such reading setup: the run ends at once and closes
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 20000));
    EXPECT_TRUE(QFile::exists(Data("settings.ini")));
    EXPECT_TRUE(QFile::exists(form->workspace().iniFileName()));
    EXPECT_FALSE(QFile::exists(Data("pour_times.db")));
    EXPECT_FALSE(QFile::exists(Data("report_groups.db")));
}

// An unattended run that finishes an import stopped earlier has no one to tell: it says so on
// stderr and keeps it, and the next interactive start shows it once.
TEST_F(MainWindowLife, AnImportFinishedUnattendedIsShownAtTheNextInteractiveStart)
{
    ASSERT_TRUE(QDir().mkpath(form->workspace().defaultDataDir));
    QFile journal(Data(".import.journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("Corvane import journal\nsetting ComPort 4\n");
    journal.close();
    DialogSeam::Activate();
    commandLineRun = true;
    commandLine = "Nightly"; // no such reading setup: the run ends at once and closes
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 20000));
    ASSERT_FALSE(QFile::exists(Data(".import.journal"))) << "finished";
    EXPECT_TRUE(DialogSeam::Shown().empty());

    commandLineRun = false;
    commandLine.clear();
    StartAgain();
    DialogSeam::QueueAnswer(mrOk);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogSeam::Shown().empty(); }, 3000));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Messages from a scheduled reading");
    EXPECT_EQ(DialogSeam::Shown()[0].text.toStdString(),
              "During a scheduled reading, Corvane could not show you this message:\r\n\r\nImport complete!\r\nAn "
              "import of Dravik data into this customer was stopped while it put the new tables in place. It has now "
              "been finished: the customer holds the imported data.");

    DialogSeam::ClearShown();
    StartAgain();
    form->show();
    QTest::qWait(100);
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "told a second time";
}

// A close asked for by a newly started instance has no one to answer its questions. The reading
// about to run must not use a setup half typed, and the typing must not be lost: the page's setup
// is kept beside the setups, never taken for one, and the next interactive start says where.
TEST_F(MainWindowLife, RemoteCloseKeepsAnUnsavedReadingSetupAsideAndTheNextStartSaysWhere)
{
    QDir().mkpath(form->workspace().defaultDataDir);
    ReadingSetupRecord setup;
    setup.resetTallies = 0;
    setup.priceShiftId = 1; // the level every customer has, which the page chooses
    setup.SetPriceShiftName("REGULAR");
    setup.lastReadingTime = 45000.5;
    ASSERT_TRUE(SaveReadingSetupFile(form->tables(), Data("A.red"), setup));
    const QByteArray before = Bytes(Data("A.red"));
    DialogSeam::Activate();
    form->show();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    ASSERT_EQ(form->readingSetupPage().readingSetupRow, 1);
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(0); // "Yes"

    bool answered = false;
    std::vector<CloseNote> notes;
    form->RemoteClose(Asked([&](const std::vector<CloseNote>& told) {
        answered = true;
        notes = told;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 3000));
    EXPECT_TRUE(DialogSeam::Shown().empty()) << DialogSeam::Shown()[0].caption.toStdString();
    EXPECT_EQ(Bytes(Data("A.red")), before) << "the setup the reading runs is the one saved";
    EXPECT_TRUE(QFile::exists(Data("settings.ini"))) << "the close itself still saves the settings";

    const QStringList kept = QDir(form->workspace().defaultDataDir).entryList({"A.red.unsaved-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^A\.red\.unsaved-\d{4}-\d\d-\d\d_\d{4}$)").match(kept[0]).hasMatch()) << kept[0].toStdString();
    const QString keptPath = Data(kept[0]);
    ReadingSetupRecord expected = setup;
    expected.resetTallies = 1;
    expected.version = 1;
    ReadingSetupRecord read;
    ASSERT_EQ(ReadReadingSetupFile(form->tables(), keptPath, read), int(ReadingSetupRecord::kSize));
    uint8_t a[ReadingSetupRecord::kSize], b[ReadingSetupRecord::kSize];
    read.Encode(a);
    expected.Encode(b);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(a), sizeof a), QByteArray(reinterpret_cast<char*>(b), sizeof b))
        << "the page as typed, with the file's times";
    EXPECT_EQ(ListReadingSetupNames(form->workspace().defaultDataDir), QStringList{"A"});
    // The asking run is told too, for its log.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].caption, "Reading setup changes kept");
    EXPECT_TRUE(notes[0].text.contains(keptPath)) << notes[0].text.toStdString();

    // The next interactive start says which setup was kept and where, and how to take the
    // changes back, once.
    DialogSeam::ClearShown();
    StartAgain();
    DialogSeam::QueueAnswer(mrOk);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogSeam::Shown().empty(); }, 3000));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Reading setup changes kept");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("\"A\"")) << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains(keptPath)) << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_TRUE(DialogSeam::Shown()[0].text.endsWith(
        "To take the changes back, close Corvane and rename the kept file to A.red, which replaces the setup as it "
        "was saved."))
        << DialogSeam::Shown()[0].text.toStdString();
    // Neither list of setups takes the kept file for one.
    form->takeReadingPage().PanelTakeReadingEnter();
    EXPECT_EQ(form->takeReadingPage().ComboBoxReadingName->count(), 1);
    form->takeReadingPage().ButtonReadingSetupPageClick();
    EXPECT_EQ(form->readingSetupPage().StringGridReportsAdvancedReadingSetupNames->RowCount(), 2);
    form->close();

    DialogSeam::ClearShown();
    StartAgain();
    form->show();
    QTest::qWait(100);
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "told a second time";
    EXPECT_TRUE(QFile::exists(keptPath));
}

// Two scheduled starts within a minute, each closing a window with unsaved changes to the same
// setup: the second kept file goes beside the first, which keeps the first typing.
TEST_F(MainWindowLife, TwoRemoteClosesInOneMinuteKeepBothUnsavedReadingSetups)
{
    QDir().mkpath(form->workspace().defaultDataDir);
    ReadingSetupRecord setup;
    setup.priceShiftId = 1; // the level every customer has, which the page chooses
    setup.SetPriceShiftName("REGULAR");
    ASSERT_TRUE(SaveReadingSetupFile(form->tables(), Data("A.red"), setup));
    DialogSeam::Activate();
    // Both closes fall in one minute: the kept file is named by the minute.
    while (QTime::currentTime().second() >= 55)
        QTest::qWait(200);
    auto closeWith = [&](QComboBox* ReadingSetupPage::*changed) {
        form->show();
        form->takeReadingPage().ButtonReadingSetupPageClick();
        ASSERT_EQ(form->readingSetupPage().readingSetupRow, 1);
        (form->readingSetupPage().*changed)->setCurrentIndex(0); // "Yes"
        bool answered = false;
        form->RemoteClose(Asked([&](const std::vector<CloseNote>&) { answered = true; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 3000));
    };
    closeWith(&ReadingSetupPage::ComboBoxReportsAdvancedReadingResetTally);
    StartAgain();
    DialogSeam::QueueAnswer(mrOk); // "Reading setup changes kept"
    closeWith(&ReadingSetupPage::ComboBoxReportsAdvancedReadingAutoPrint);

    QStringList kept = QDir(form->workspace().defaultDataDir).entryList({"A.red.unsaved-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 2) << kept.join(", ").toStdString();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept[1], kept[0] + "-2");
    ReadingSetupRecord first, second;
    ASSERT_EQ(ReadReadingSetupFile(form->tables(), Data(kept[0]), first), int(ReadingSetupRecord::kSize));
    ASSERT_EQ(ReadReadingSetupFile(form->tables(), Data(kept[1]), second), int(ReadingSetupRecord::kSize));
    EXPECT_EQ(first.resetTallies, 1);
    EXPECT_EQ(first.autoPrint, 0);
    EXPECT_EQ(second.resetTallies, 0);
    EXPECT_EQ(second.autoPrint, 1);
}

// The settings files at the close: a folder where the file should be, which no save can replace.
// The user closing the window is told in a box; an unattended run says so in its log.
TEST_F(MainWindowLife, SettingsThatCannotBeWrittenAtTheCloseAreTold)
{
    const struct {
        const char* name;
        bool settings, ini;
    } cases[] = {{"settings.ini", true, false}, {"program ini file", false, true}, {"both", true, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.path() + "/" + QString::number(++n);
        delete form;
        form = NewForm(folder);
        if (c.settings) {
            ASSERT_TRUE(QDir().mkpath(Data("settings.ini")));
        }
        if (c.ini) {
            ASSERT_TRUE(QDir().mkpath(form->workspace().iniFileName()));
        }
        DialogSeam::Activate();
        DialogSeam::ClearShown();
        form->show();
        DialogSeam::QueueAnswer(mrOk);
        form->close();
        ASSERT_EQ(DialogSeam::Shown().size(), 1u);
        const DialogSeam::ShownBox& box = DialogSeam::Shown()[0];
        EXPECT_EQ(box.caption, "Error saving file!");
        EXPECT_EQ(box.text.contains(Data("settings.ini")), c.settings) << box.text.toStdString();
        EXPECT_EQ(box.text.contains(form->workspace().iniFileName()), c.ini) << box.text.toStdString();
        EXPECT_TRUE(QFileInfo(Data("settings.ini")).isDir() == c.settings);
        // What the close writes besides is written all the same.
        EXPECT_TRUE(QFile::exists(Data("pour_times.db")));
    }

    delete form;
    form = NewForm(dir.path() + "/unattended");
    ASSERT_TRUE(QDir().mkpath(Data("settings.ini")));
    DialogSeam::ClearShown();
    commandLineRun = true;
    commandLine = "Nightly"; // no such reading setup: the run ends at once and closes
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 20000));
    for (const DialogSeam::ShownBox& box : DialogSeam::Shown())
        EXPECT_NE(box.caption, "Error saving file!");
    const QStringList logs = QDir(form->workspace().defaultDataDir).entryList({"Nightly(*).log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QByteArray log = Bytes(Data(logs[0]));
    EXPECT_TRUE(log.contains("ERROR: The settings could not be saved to " + Data("settings.ini").toUtf8() + "!"))
        << log.toStdString();
}

// The window of this test as the running instance of a program folder of its own, and the real
// dispatcher and program beside each other in another, started as cron starts them for a job of
// the setup "Nightly" that came due: the two meet through the single-instance socket.
class ClosedForAScheduledReading : public MainWindowLife {
protected:
    QTemporaryDir root;
    QString programDir, instanceDir;
    std::unique_ptr<SingleInstance> running;
    QProcess dispatcher;

    void SetUp() override
    {
        MainWindowLife::SetUp();
        ASSERT_TRUE(root.isValid());
        programDir = root.filePath("program");
        instanceDir = root.filePath("instance");
        ASSERT_TRUE(QDir().mkpath(programDir));
        ASSERT_TRUE(QDir().mkpath(instanceDir));
        ::chmod(QFile::encodeName(instanceDir).constData(), 0700);
        for (const char* file : {"corvane", "corvane-dispatch"})
            ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/" + QString(file), programDir + "/" + file));
        const QByteArray savedSeam = qgetenv("CORVANE_INSTANCE_DIR");
        qputenv("CORVANE_INSTANCE_DIR", instanceDir.toLocal8Bit());
        running = std::make_unique<SingleInstance>();
        ASSERT_TRUE(running->Prepare());
        qputenv("CORVANE_INSTANCE_DIR", savedSeam);
        ASSERT_EQ(running->TryLock(), SingleInstance::LockResult::Acquired);
        running->onClose = [this](CloseRequest request) {
            auto answer = request.answer;
            request.answer = [this, answer](const std::vector<CloseNote>& notes) {
                answer(notes);
                // The process of a closed window ends, and lets go of its lock.
                QTimer::singleShot(0, [this] { running.reset(); });
            };
            form->RemoteClose(std::move(request));
        };
        ASSERT_TRUE(running->Listen());
    }
    void TearDown() override
    {
        if (dispatcher.state() != QProcess::NotRunning) {
            dispatcher.kill();
            dispatcher.waitForFinished(5000);
        }
        running.reset();
        MainWindowLife::TearDown();
        ForgetDialogs();
    }
    // The job of "Nightly" for the data folder `data`, due ten minutes ago, and the dispatcher
    // started for it, with the program's wait for the window cut to `limitMs`.
    void StartDispatcher(const QString& data, int limitMs)
    {
        const QString tasks = programDir + "/tasks";
        ASSERT_TRUE(PrepareTasksFolder(tasks));
        scheduler_fakes::WriteDueJob(tasks, "Nightly", data);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY"})
            env.remove(name);
        env.insert("CORVANE_INSTANCE_DIR", instanceDir);
        env.insert("CORVANE_TAKEOVER_LIMIT_MS", QString::number(limitMs));
        env.insert("TMPDIR", root.path());
        dispatcher.setProcessEnvironment(env);
        dispatcher.start(programDir + "/corvane-dispatch", {});
        ASSERT_TRUE(dispatcher.waitForStarted(5000));
    }
    // Keeps this test's event loop running: the window answers on it.
    bool DispatcherEnded(int ms)
    {
        return QTest::qWaitFor([this] { return dispatcher.state() == QProcess::NotRunning; }, ms);
    }
    // The one reading log of "Nightly" in `folder`.
    QString NightlyLog(const QString& folder) const
    {
        const QStringList logs = QDir(folder).entryList({"Nightly(*).log"}, QDir::Files);
        return logs.size() == 1 ? QString::fromLatin1(Bytes(folder + "/" + logs[0])) : "(" + logs.join(", ") + ")";
    }
    QString DispatchLog() const { return QString::fromUtf8(Bytes(programDir + "/tasks/dispatch.log")); }
};

// What a close for a scheduled reading could not show (here: settings.ini, which cannot be written)
// is told twice: to the reading that asked, in its log, and once to the next interactive start, in
// one box with the reading setup the close kept aside.
TEST_F(ClosedForAScheduledReading, WhatTheCloseCouldNotShowIsInTheReadingsLogAndToldAtTheNextStart)
{
    ASSERT_TRUE(QDir().mkpath(Data("settings.ini")));
    ReadingSetupRecord setup;
    setup.priceShiftId = 1;
    setup.SetPriceShiftName("REGULAR");
    ASSERT_TRUE(SaveReadingSetupFile(form->tables(), Data("A.red"), setup));
    DialogSeam::Activate();
    form->show();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(0);
    const QString customer = root.filePath("customer");
    ASSERT_TRUE(QDir().mkpath(customer));
    StartDispatcher(customer, 60000);
    ASSERT_TRUE(DispatcherEnded(60000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(DialogSeam::Shown().empty()) << DialogSeam::Shown()[0].caption.toStdString();

    const QString told = "The settings could not be saved to: " + Data("settings.ini") +
                         " Your computer is either out of disk space or you do not have proper permissions.";
    EXPECT_TRUE(NightlyLog(customer).contains(
        "WARNING: The Corvane window that was open was closed for this reading and could not show the box \"Error "
        "saving file!\": " + told + "\r\n"))
        << NightlyLog(customer).toStdString();

    StartAgain();
    DialogSeam::QueueAnswer(mrOk);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogSeam::Shown().empty(); }, 3000));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    const DialogSeam::ShownBox box = DialogSeam::Shown()[0];
    EXPECT_EQ(box.caption, "Messages from a scheduled reading");
    EXPECT_TRUE(box.text.startsWith("During a scheduled reading, Corvane could not show you these messages:\r\n\r\n"
                                    "Reading setup changes kept\r\nCorvane was closed for an unattended reading while "
                                    "the reading setup \"A\" had changes"))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("Error saving file!\r\nThe settings could not be saved to:\r\n" + Data("settings.ini")))
        << box.text.toStdString();

    DialogSeam::ClearShown();
    StartAgain();
    form->show();
    QTest::qWait(100);
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "told a second time";
}

// A dialog left open in the window when a reading is due: the window says what waits for it; the
// reading that gives up writes a log that says why nothing was read, the dispatcher's log gives
// that cause, and the request is withdrawn, so that closing the dialog afterwards closes nothing.
TEST_F(ClosedForAScheduledReading, AReadingThatGivesUpOnAnOpenDialogSaysWhyAndWithdrawsItsRequest)
{
    DialogSeam::Activate();
    CreateDialogs(form);
    form->show();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    QString notice, caption;
    bool withdrawn = false;
    DialogSeam::SetDialogHandler([&](QDialog* dialog) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        StartDispatcher(form->workspace().defaultDataDir, 3000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->LabelScheduledReadingWaiting->isVisible(); }, 30000));
        notice = form->LabelScheduledReadingWaiting->text();
        caption = dialog->windowTitle();
        EXPECT_TRUE(DispatcherEnded(60000));
        withdrawn = QTest::qWaitFor([&] { return !form->LabelScheduledReadingWaiting->isVisible(); }, 3000) &&
                    dialog->windowTitle() == "Save";
        dialog->hide();
        return int(QDialog::Rejected);
    });
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReading->click();
    EXPECT_TRUE(notice.startsWith("A scheduled reading of \"Nightly\" is waiting for the dialog \"Save\" to be closed. "
                                  "If it is still open at "))
        << notice.toStdString();
    EXPECT_EQ(caption, "Save - a scheduled reading is waiting for this dialog to close");
    EXPECT_TRUE(withdrawn) << "the notice stayed after the reading gave up";
    QTest::qWait(600);
    EXPECT_TRUE(form->isVisible()) << "closed for a request that was given up";
    EXPECT_FALSE(form->remoteClose);

    const QString cause = "Corvane was already running and did not close within 3 seconds: the dialog \"Save\" was "
                          "left open in its window, which was left as it was.";
    const QString log = NightlyLog(form->workspace().defaultDataDir);
    EXPECT_TRUE(log.startsWith("Data directory: " + form->workspace().defaultDataDir +
                               "\r\nReading Configuration: Nightly\r\nERROR: No reading was taken. " + cause + "\r\n"))
        << log.toStdString();
    EXPECT_TRUE(DispatchLog().contains("\"Nightly\" ended with exit status 1: no reading was taken: " + cause + " See "))
        << DispatchLog().toStdString();
    EXPECT_FALSE(DispatchLog().contains("see the reading's log")) << DispatchLog().toStdString();
}

// Files the user made read-only are kept as they are at the close, and the user is told of each,
// as of a table that cannot be written.
TEST_F(MainWindowLife, ReadOnlySettingsAndReportGroupsAreNotReplacedAtTheCloseAndTold)
{
    form->show();
    form->close();
    StartAgain();
    const QStringList readOnly = {Data("settings.ini"), form->workspace().iniFileName(), Data("report_groups.db")};
    std::map<QString, QByteArray> before;
    for (const QString& file : readOnly) {
        before[file] = Bytes(file);
        ASSERT_FALSE(before[file].isEmpty()) << file.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    }
    DialogSeam::Activate();
    form->show();
    form->model().comPort = 7; // a setting that the close would write
    NoModeOverride user;
    ASSERT_TRUE(user.Lowered());
    DialogSeam::QueueAnswer(mrOk);
    DialogSeam::QueueAnswer(mrOk);
    form->close();
    QStringList captions, texts;
    for (const DialogSeam::ShownBox& box : DialogSeam::Shown()) {
        captions << box.caption;
        texts << box.text;
    }
    EXPECT_EQ(captions, (QStringList{"Error saving file!", "Error saving file!"}));
    const QString all = texts.join("\n");
    EXPECT_TRUE(all.contains(Data("settings.ini"))) << all.toStdString();
    EXPECT_TRUE(all.contains(form->workspace().iniFileName())) << all.toStdString();
    EXPECT_TRUE(all.contains("The report groups could not be saved!")) << all.toStdString();
    for (const QString& file : readOnly) {
        EXPECT_EQ(Bytes(file), before[file]) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::WriteOwner, 0) << file.toStdString();
    }
    EXPECT_TRUE(QDir(form->workspace().defaultDataDir).entryList({"*.tmp*"}, QDir::Files).isEmpty());
}

// A name on the command line that could reach outside the data folder ends the run with status 1
// before anything is written.
TEST(CommandLine, ANameThatFailsTheCheckEndsWithStatusOneAndWritesNothing)
{
    QTemporaryDir root;
    const QString program = root.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane", program + "/corvane"));
    const QString runtime = root.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& name : {QString("../escape"), QString("a/b"), QString("..")}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        p.setProcessEnvironment(env);
        p.start(program + "/corvane", {name});
        ASSERT_TRUE(p.waitForFinished(20000)) << name.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << name.toStdString();
        EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"corvane"})
            << name.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{"program", "runtime"}))
            << name.toStdString();
    }
}

} // namespace
