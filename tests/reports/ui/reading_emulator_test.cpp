// Readings taken by the main window over the serial link to the controller emulator on a
// pseudo-terminal, unattended and silent as the scheduler starts them.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommRequest.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/DateTime.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ReadingOnEmulator : public MainWindowOnEmulator {
protected:
    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        form->workspace().tasksFolder = emu.dir.path() + "/tasks";
        QDir().mkpath(form->workspace().tasksFolder);

        // System A: a POP with two pumps in slot 1, PODs in slots 2 and 3.
        form->model().numberOfCCPs = 1;
        SystemRecord& a = form->model().systems[0];
        a.comPort = 3;
        a.baudRate = 115200;
        a.nodeSlots[0].type = kNodePop;
        a.nodes[0].outputCount = 2;
        for (int k : {1, 2}) {
            a.nodeSlots[k].type = kNodePod;
            a.nodes[k].connectedPop = 1;
            a.nodes[k].outputCount = 3;
        }
        BrandRecord brand;
        brand.id = 1;
        SetRecordText(brand.name, "Rum");
        ASSERT_EQ(form->tables().SaveBrandList(&brand, 1), 0);
        PumpRecord pumps[2];
        for (int i = 0; i < 2; ++i) {
            pumps[i].number = i + 1;
            pumps[i].brand = 1;
        }
        ASSERT_EQ(form->tables().SavePumps(0, 0, pumps, 2), 0);
        for (int k : {1, 2}) {
            ButtonRecord buttons[3];
            for (int b = 0; b < 3; ++b) {
                buttons[b].number = b + 1;
                buttons[b].pump = b % 2 + 1;
                buttons[b].pourStyle = 1;
            }
            ASSERT_EQ(form->tables().SaveButtons(0, k, buttons, 3), 0);
        }
        EXPECT_EQ(form->tables().LoadBrandList(), 0);
    }
    void WriteSetup(std::initializer_list<int> pods, bool reset, const char* reportConfig = "")
    {
        ReadingSetupRecord setup;
        setup.SetReportConfigName(reportConfig);
        setup.systems[0] = 1;
        for (int n : pods)
            setup.pods[0][n - 1] = 1;
        setup.resetTallies = reset;
        QFile f(data + "/Nightly.red");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteReadingSetupRecord(f, setup));
    }

    // The single reading file and its log of this test's data directory.
    QString Only(const char* pattern)
    {
        const QStringList files = QDir(data).entryList({pattern}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(",").toStdString();
        return files.isEmpty() ? QString() : data + "/" + files[0];
    }
    void TakeUnattendedWithTheLineCutAt(const char* command)
    {
        ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\ntally 2 1 12 0 7\n",
                              {"--baud", "115200", "--cut-at", command}));
        WriteSetup({2}, true);
        commandLineRun = true;
        commandLine = "Nightly";
        form->schedulePage().TimerSchedulerCheckTimer();
        commandLineRun = false;
    }
    int32_t HeaderStatus()
    {
        ReadingFileHeaderRecord header;
        EXPECT_EQ(ReadReadingFileHeader(Only("*.cvd"), header, false, data), 0);
        return header.status;
    }
    QStringList LogLines()
    {
        QFile f(Only("*.log"));
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
        lines.removeLast();
        return lines;
    }
};

TEST_F(ReadingOnEmulator, UnattendedRunReadsResetsAndCloses)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\n"
                          "node 2 pod outputs=3\n"
                          "node 3 pod outputs=3\n"
                          "tally 2 1 12 0 7\n"
                          "tally 2 3 5 6 9999\n"
                          "tally 3 2 40 41 42\n",
                          {"--baud", "115200", "--delay", "40"}));
    WriteSetup({2, 3}, true);
    QFile job(form->workspace().tasksFolder + "/cv_Nightly.job");
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.close();
    commandLineRun = true;
    commandLine = "Nightly";
    // In this view the wait prompt does not wait for the worker; a reading must all the same.
    form->model().viewType = viewTypeCustomerSupport;

    form->schedulePage().PanelScheduleEnter();
    ASSERT_EQ(form->schedulePage().AdvStringGridSchedule->RowCount(), 2);
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->Cells(0, 1), "Nightly");
    EXPECT_EQ(form->schedulePage().AdvStringGridSchedule->ColorsOf(0, 1).background, QColor(200, 249, 198));
    ASSERT_TRUE(form->schedulePage().TimerSchedulerCheck->isActive());
    EXPECT_EQ(form->schedulePage().TimerSchedulerCheck->interval(), 200);
    QElapsedTimer t;
    t.start();
    while ((form->schedulePage().TimerSchedulerCheck->isActive() || QDir(data).entryList({"*.cvd"}).isEmpty() ||
            form->gateway().commThread) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "no box in an unattended run";
    EXPECT_EQ(form->readingRunner().unattendedExitStatus, 0) << "status 0 and nothing failed";
    // A setup without a report configuration still ends with its last step.
    EXPECT_NE(form->model().lastReadingTaken, 0);
    EXPECT_NE(form->toolsPage().StaticTextToolsLastReadingTaken->text(), "N/A");

    QFile file(Only("*.cvd"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), qsizetype(ReadingFileHeaderRecord::kSize + 6 * ReadingButtonRecord::kSize));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    ReadingFileHeaderRecord header;
    header.DecodeOwn(p);
    EXPECT_EQ(header.status, readingComplete);
    EXPECT_EQ(header.SetupName(), "Nightly");
    EXPECT_EQ(file.fileName(), data + "/" + ReadingFileName("Nightly", header.readingTime));
    auto record = [&](int i) { return ReadingButtonRecord::Decode(p + ReadingFileHeaderRecord::kSize + i * ReadingButtonRecord::kSize); };
    EXPECT_EQ(record(0).pours[0], 12);
    EXPECT_EQ(record(0).pours[2], 7);
    EXPECT_EQ(record(2).pours[2], 9999);
    EXPECT_EQ(record(4).pod, 3);
    EXPECT_EQ(record(4).pours[1], 41);
    EXPECT_EQ(record(0).ItemName(), "Rum");

    EXPECT_EQ(LogLines(), (QStringList{"Data directory: " + data, "Reading Configuration: Nightly", "Start reading tallies...",
                                       "System A Node #2... Tallies read succesfully.",
                                       "System A Node #3... Tallies read succesfully.", "Reading of tallies finished."}));
    // Shift A to 0 and back to 1 on each POD read clears its tallies.
    EXPECT_EQ(Lines("R27,1,72,6,1"), 2);
    EXPECT_EQ(Lines("R27,2,72,6,1"), 2);
    EXPECT_TRUE(emu.Transcript().trimmed().endsWith("< ZZ\\r"));

    EXPECT_EQ(form->model().viewType, viewTypeCustomerSupport);
    form->model().viewType = viewTypeTechnician;
    commandLineRun = false;
    ASSERT_EQ(form->gateway().OpenCommLink(3, 115200), 0);
    ASSERT_EQ(form->gateway().RunCommOperation(0, 1, 0, 3, commOpReadTallies, 0, nullptr), 0);
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(form->model().liveSystems[0].nodes[1].tallies[b][s], 0);
}

TEST_F(ReadingOnEmulator, PodThatTheControllerListsAsAbsentGivesStatusThree)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\nnode 3 pod absent\n", {"--baud", "115200"}));
    WriteSetup({2, 3}, false);
    // An earlier link failure's marks go once the link opens.
    form->systemsPage().StaticTextSetupErrorMessageTitle->show();
    form->systemsPage().StaticTextSetupErrorMessage->show();
    commandLineRun = true;
    commandLine = "Nightly";
    form->schedulePage().TimerSchedulerCheckTimer();
    EXPECT_FALSE(form->readingRunner().lastReadingSucceeded);
    EXPECT_EQ(form->readingRunner().unattendedExitStatus, 1) << "a scheduler's log can tell a failed reading";
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessage->isHidden());
    EXPECT_TRUE(LogLines().contains("System A Node #3... Node offline.  Tallies NOT READ."));
    ReadingFileHeaderRecord header;
    EXPECT_EQ(ReadReadingFileHeader(Only("*.cvd"), header, false, data), 0);
    EXPECT_EQ(header.status, readingPodOffline);
}

TEST_F(ReadingOnEmulator, ListedPodThatStaysSilentFailsTheSystemsStatusRequest)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\nnode 3 pod outputs=3 silent\n",
                          {"--baud", "115200"}));
    WriteSetup({2, 3}, false);
    EXPECT_EQ(form->readingRunner().TakeReading("Nightly", true), readingSystemUnreachable);
    EXPECT_TRUE(LogLines().contains("System A was not responding/does not appear to exist on the live system!  Skipped!"));
    ReadingFileHeaderRecord header;
    EXPECT_EQ(ReadReadingFileHeader(Only("*.cvd"), header, false, data), 0);
    EXPECT_EQ(header.status, readingSystemUnreachable) << "a silent run keeps a failed reading";
}

// Two cases of the line-fault matrix over the pseudo-terminal: a line cut on the command named
// (before it is answered or carried out), and a controller that refuses every write header.
// Node 2's tallies lie at 0x7D00; its Shift A byte, set to 0 and back to clear them, at 0x4806.
TEST_F(ReadingOnEmulator, ACutLineFailsThePodAndClearsNothing)
{
    TakeUnattendedWithTheLineCutAt("R11,1,125,0,");
    EXPECT_EQ(HeaderStatus(), readingPodFailed);
    EXPECT_EQ(form->readingRunner().unattendedExitStatus, 1);
    EXPECT_TRUE(LogLines().contains(
        "System A Node #2... node was checked, but communications while reading tallies failed!  Skipped!"));
    EXPECT_EQ(QFileInfo(Only("*.cvd")).size(), qint64(ReadingFileHeaderRecord::kSize));
    EXPECT_EQ(Lines("R27,1,72,6,1"), 0);
}

TEST_F(ReadingOnEmulator, ALineCutAtTheFirstClearFailsTheUnattendedRunButNotTheReading)
{
    TakeUnattendedWithTheLineCutAt("R27,1,72,6,1");
    EXPECT_EQ(HeaderStatus(), readingComplete) << "the reset pass leaves the status as it was";
    EXPECT_EQ(form->readingRunner().unattendedExitStatus, 1) << "the dispatcher's log tells that the tallies are still there";
    EXPECT_TRUE(LogLines().contains("System A Node #2 Failed while attempting to reset tallies!  Tallies not cleared!"));
    EXPECT_EQ(QFileInfo(Only("*.cvd")).size(), qint64(ReadingFileHeaderRecord::kSize + 3 * ReadingButtonRecord::kSize));
    // The clear's header was the line's last command, never answered, and no data followed it.
    EXPECT_EQ(Lines("R27,1,72,6,1"), 1);
    EXPECT_EQ(Lines("< H00"), 0);
    EXPECT_TRUE(emu.Transcript().trimmed().endsWith("! line cut"));
}

// A reading taken from the window gives no message of its own when it worked: the status bar
// says so, and for how many PODs.
TEST_F(ReadingOnEmulator, AReadingOnDemandEndsWithAWordInTheStatusBar)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\nnode 3 pod outputs=3\ntally 2 1 12 0 7\n",
                          {"--baud", "115200"}));
    WriteSetup({2, 3}, false);
    DialogSeam::QueueAnswer(mrOk); // the setup names no report type
    EXPECT_EQ(form->readingRunner().TakeReading("Nightly", false), readingComplete);
    EXPECT_EQ(form->StatusPanelText(1), "Reading \"Nightly\" taken: the tallies of 2 PODs stored.");
}

TEST_F(ReadingOnEmulator, RefusedWritesKeepTheTalliesAndSaySo)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\ntally 2 1 12 0 7\n",
                          {"--baud", "115200", "--refuse-headers", "100"}));
    WriteSetup({2}, true, "Gone");
    EXPECT_EQ(form->readingRunner().TakeReading("Nightly", true), readingComplete);
    EXPECT_FALSE(form->readingRunner().lastReadingSucceeded) << "nothing cleared, and no report type to load";
    EXPECT_NE(form->model().lastReadingTaken, 0) << "a report type that does not load still ends with the last step";
    EXPECT_NE(form->toolsPage().StaticTextToolsLastReadingTaken->text(), "N/A");
    EXPECT_TRUE(LogLines().contains("System A Node #2 Failed while attempting to reset tallies!  Tallies not cleared!"));
    EXPECT_EQ(QFileInfo(Only("*.cvd")).size(), qint64(ReadingFileHeaderRecord::kSize + 3 * ReadingButtonRecord::kSize));
    ASSERT_EQ(form->gateway().OpenCommLink(3, 115200), 0);
    ASSERT_EQ(form->gateway().RunCommOperation(0, 1, 0, 3, commOpReadTallies, 0, nullptr), 0);
    EXPECT_EQ(form->model().liveSystems[0].nodes[1].tallies[0][0], 12);
    EXPECT_EQ(form->model().liveSystems[0].nodes[1].tallies[0][2], 7);
}

// "All systems" on, and the one system's port refused by the device (COM 4 leads to a device
// that does not exist). The box tells that the system could not be reached and why, in the words
// of the link, and so does the reading's log, which stays.
TEST_F(ReadingOnEmulator, APortThatWillNotOpenGivesItsCauseInTheBoxAndTheLog)
{
    form->model().systems[0].comPort = 4;
    ReadingSetupRecord setup;
    setup.allSystems = 1;
    QFile f(data + "/Nightly.red");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteReadingSetupRecord(f, setup));
    f.close();
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox&) { return int(mrOk); });

    EXPECT_EQ(form->readingRunner().TakeReading("Nightly", false), readingNothingRead);
    const QString device = emu.dir.path() + "/none";
    const QString cause = device + " does not exist. To use another device as COM4, change the line \"COM4=" + device +
                          "\" in section [Ports] of " + form->workspace().iniFileName() +
                          " to COM4=<device> (for instance COM4=/dev/ttyUSB0).";
    EXPECT_EQ(form->gateway().PortOpenCause(), cause) << "the systems panel's words";
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No reading stored!");
    EXPECT_EQ(DialogSeam::Shown()[0].text, "Could not communicate with system(s).\r\n\r\nNo tallies were collected and "
                                           "no reading was stored!\r\n\r\nSystem A could not open COM4!  " + cause);
    EXPECT_TRUE(LogLines().contains("System A could not open COM4!  Skipped!  " + cause)) << LogLines().join("\n").toStdString();
    EXPECT_TRUE(QDir(data).entryList({"*.cvd"}, QDir::Files).isEmpty());
}

// An unattended reading whose log cannot be written is stored whole, but its exit status tells
// the scheduler's log that something went wrong.
TEST_F(ReadingOnEmulator, AnUnattendedReadingWithoutItsLogEndsWithStatusOne)
{
    ASSERT_TRUE(emu.Start("node 1 pop outputs=2\nnode 2 pod outputs=3\ntally 2 1 12 0 7\n", {"--baud", "115200"}));
    form->model().systems[0].comPort = 3;
    WriteSetup({2}, false);
    // The reading is named after the minute it starts in: the log of this minute and the next
    // two are a full disk.
    const TDateTime now = NowDateTime();
    for (int minute = 0; minute < 3; ++minute) {
        QString log = ReadingFileName("Nightly", now + minute / 1440.0);
        log.replace(".cvd", ".log");
        ASSERT_TRUE(QFile::link("/dev/full", data + "/" + log));
    }
    commandLineRun = true;
    commandLine = "Nightly";
    form->schedulePage().TimerSchedulerCheckTimer();
    EXPECT_EQ(HeaderStatus(), readingComplete);
    EXPECT_EQ(QFileInfo(Only("*.cvd")).size(), qint64(ReadingFileHeaderRecord::kSize + 3 * ReadingButtonRecord::kSize));
    EXPECT_TRUE(form->readingRunner().readingWork.logFailed);
    EXPECT_FALSE(form->readingRunner().lastReadingSucceeded);
    EXPECT_EQ(form->readingRunner().unattendedExitStatus, 1);
}

} // namespace
