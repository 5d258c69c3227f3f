// The link of the main window, in real time against the emulator on a pseudo-terminal.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "platform/SerialPort.h"

#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace {

class CommLinkWindow : public MainWindowOnEmulator {
protected:
    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        form->model().systems[0].comPort = 3;
        form->model().systems[0].baudRate = 2400;
    }
    void Start(const QStringList& args = {}) { MainWindowOnEmulator::Start("node 1 pod outputs=4\n", args); }
    speed_t LinkSpeed()
    {
        const int fd = ::open(emu.link().toUtf8().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios t {};
        tcgetattr(fd, &t);
        ::close(fd);
        return cfgetospeed(&t);
    }
};

} // namespace

TEST_F(CommLinkWindow, OpensAt2400AndClosesCleanly)
{
    Start();
    const speed_t before = LinkSpeed();
    form->model().liveSystems[0].nodeSlots[2].type = kNodePod;
    EXPECT_EQ(form->gateway().OpenCommLink(3, 2400), 0);
    ASSERT_NE(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->gateway().commThread->ready.load(), 1);
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[2].type, 0);
    EXPECT_EQ(LinkSpeed(), speed_t(B2400));
    EXPECT_EQ(form->gateway().pingEnabled, 0);
    EXPECT_TRUE(form->gateway().TimerCheckCommThread->isActive());
    EXPECT_EQ(form->gateway().OpenCommLink(3, 2400), 1); // never a second link on top of the first

    form->SetStatusPanelText(1, "Viewing Corvane System A on Com 3");
    form->gateway().CloseCommLink();
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->gateway().comPortHandle, nullptr);
    EXPECT_EQ(form->StatusPanelText(0), "OFFLINE");
    EXPECT_EQ(form->StatusPanelText(1), "");
    EXPECT_EQ(LinkSpeed(), before);
    // The worker's "ZZ\r" is the last thing on the line; nothing follows once it is gone. The
    // emulator notes it in its own time.
    PumpUntil([this] { return emu.Transcript().trimmed().endsWith("< ZZ\\r"); });
    const QString transcript = emu.Transcript().trimmed();
    EXPECT_TRUE(transcript.endsWith("< ZZ\\r")) << transcript.toStdString();
    EXPECT_EQ(transcript.count(">C"), 0);
}

TEST_F(CommLinkWindow, PingAt115200)
{
    Start({"--baud", "115200"});
    EXPECT_EQ(form->gateway().OpenCommLink(3, 115200), 0);
    EXPECT_EQ(LinkSpeed(), speed_t(B115200));
    EXPECT_EQ(form->gateway().pingEnabled, 0); // the worker never pings
    form->gateway().CloseCommLink();
    EXPECT_EQ(emu.Transcript().count("< >C"), 1);
}

TEST_F(CommLinkWindow, NoControllerPortZeroAndMissingPort)
{
    Start({"--silent"});
    form->SetStatusPanelText(1, "earlier");
    form->model().liveSystems[0].nodeSlots[0].type = kNodePod;
    EXPECT_EQ(form->gateway().OpenCommLink(0, 2400), -1);
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[0].type, 0);
    EXPECT_EQ(form->StatusPanelText(1), "earlier");

    // The status bar says why, and how COM4 is given a device that is there.
    EXPECT_EQ(form->gateway().OpenCommLink(4, 2400), 1);
    EXPECT_EQ(form->StatusPanelText(0), "OFFLINE");
    const QString missing = emu.dir.path() + "/none";
    // The ini file's line that names the missing device is the one to change.
    EXPECT_EQ(form->StatusPanelText(1), "Error: Could not open com port! " + missing + " does not exist. To use "
              "another device as COM4, change the line \"COM4=" + missing + "\" in section [Ports] of " +
              form->workspace().iniFileName() + " to COM4=<device> (for instance COM4=/dev/ttyUSB0).");

    EXPECT_EQ(form->gateway().OpenCommLink(3, 115200), 20);
    EXPECT_EQ(form->StatusPanelText(1), "Error: No system found!");
    EXPECT_EQ(form->gateway().comPortHandle, nullptr);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(emu.Transcript().count("< >C"), 3);
    // The port was given back: it opens again.
    SerialPort port;
    std::string error;
    EXPECT_TRUE(port.Open(emu.link().toStdString(), error)) << error;
}

TEST_F(CommLinkWindow, FailedOnlineSwitchAndRetry)
{
    Start({"--silent"});
    form->model().systems[0].baudRate = 115200;
    // As when the Online tab was entered: the systems panel that the failure opens is a page
    // outside the Online range.
    form->model().currentPage = 61;
    form->gateway().SetOfflineMode(0);
    EXPECT_EQ(form->model().currentPage, 90);
    EXPECT_FALSE(form->model().offlineMode);
    EXPECT_EQ(form->model().activeSystems, form->model().systems);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->gateway().comPortHandle, nullptr);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup);
    EXPECT_FALSE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
    EXPECT_FALSE(form->systemsPage().StaticTextSetupErrorMessage->isHidden());
    EXPECT_EQ(form->StatusPanelText(1), "Error: No system found!");
    // The port opened: the panel's text has no cause to add.
    EXPECT_EQ(form->systemsPage().StaticTextSetupErrorMessage->text(),
              "Please make sure the unit is connected and you have selected the correct CCP Baud Rate and Serial Port above.");

    // Entering the Online pages again tries the link again; at 2400 it opens.
    form->model().systems[0].baudRate = 2400;
    form->gateway().SetOfflineMode(0);
    EXPECT_FALSE(form->model().offlineMode);
    EXPECT_EQ(form->model().activeSystems, form->model().liveSystems);
    EXPECT_NE(form->gateway().commThread, nullptr);
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
    // Online again while online: no reopen.
    TCommThread* thread = form->gateway().commThread;
    form->gateway().SetOfflineMode(0);
    EXPECT_EQ(form->gateway().commThread, thread);

    form->gateway().SetOfflineMode(1);
    EXPECT_TRUE(form->model().offlineMode);
    EXPECT_EQ(form->model().activeSystems, form->model().systems);
    EXPECT_EQ(form->gateway().commThread, nullptr);
}
