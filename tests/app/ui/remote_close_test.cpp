// The main window's life: shown once, closed by the user, by an unattended run and by a newly
// started instance, each in a program folder of its own.
#include "app/ui/MainUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "reports/ReadingFiles.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/TakeReadingPage.h"
#include "platform/ui/Grid.h"
#include "tests/platform/NoModeOverride.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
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

TEST_F(MainWindowLife, WaitsForTheModalOperationThenClosesAndAnswers)
{
    form->show();
    int answers = 0;
    {
        ModalOperation reading(form);
        form->RemoteClose([&] { ++answers; });
        QTest::qWait(400);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 3000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->remoteClose);

    // A second request after the close is answered at once.
    form->RemoteClose([&] { ++answers; });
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
    ASSERT_TRUE(SaveReadingSetupFile(Data("A.red"), setup));
    const QByteArray before = Bytes(Data("A.red"));
    DialogSeam::Activate();
    form->show();
    form->takeReadingPage().ButtonReadingSetupPageClick();
    ASSERT_EQ(form->readingSetupPage().readingSetupRow, 1);
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(0); // "Yes"

    bool answered = false;
    form->RemoteClose([&] { answered = true; });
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
    ASSERT_EQ(ReadReadingSetupFile(keptPath, read), int(ReadingSetupRecord::kSize));
    uint8_t a[ReadingSetupRecord::kSize], b[ReadingSetupRecord::kSize];
    read.Encode(a);
    expected.Encode(b);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(a), sizeof a), QByteArray(reinterpret_cast<char*>(b), sizeof b))
        << "the page as typed, with the file's times";
    EXPECT_EQ(ListReadingSetupNames(form->workspace().defaultDataDir), QStringList{"A"});

    // The next interactive start says which setup was kept and where, once.
    DialogSeam::ClearShown();
    StartAgain();
    DialogSeam::QueueAnswer(mrOk);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DialogSeam::Shown().empty(); }, 3000));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Reading setup changes kept");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("\"A\"")) << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains(keptPath)) << DialogSeam::Shown()[0].text.toStdString();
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
