// The worker thread and the request gateway in real time, over the serial link to the
// controller emulator on a pseudo-terminal. Dialogs are answered through the seam.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts the emulator with its own scenario and opens system A's link on COM3 at 2400,
// so node numbers in the scenarios are the controller's 1-based numbers and the model's node
// indexes are 0-based.
class WorkerOnEmulator : public MainWindowOnEmulator {
protected:
    // Dialogs go through the answerDialog seam instead of being shown; this counts them, and
    // errorAnswer is what each one returns (Rejected unless a test chooses Accepted to take the
    // ignore-and-continue path).
    int errorDialogs = 0;
    int errorAnswer = QDialog::Rejected;

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        form->model().systems[0].comPort = 3;
        form->model().systems[0].baudRate = 2400;
        answerDialog = [this](QDialog*) {
            ++errorDialogs;
            return errorAnswer;
        };
    }
    // An ASSERT in this helper only returns from Open, so a failed open lets the calling test run
    // on and fail later at its first use of the link.
    void Open(const QString& scenario, const QStringList& args = {})
    {
        Start(scenario, args);
        ASSERT_EQ(form->gateway().OpenCommLink(3, 2400), 0);
    }
};

// The request that fills the live copy of the system; flag writes after it rely on the node types
// and values it read.
constexpr uint32_t kStatus = commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus;

TEST_F(WorkerOnEmulator, StatusRequestFillsTheLiveCopy)
{
    Open("node 1 pod model=1 outputs=12 lan=2\nnode 3 pop outputs=20 firstnull=21 delay=96\n");
    EXPECT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, kStatus, 0, nullptr), 0);
    const SystemRecord& live = form->model().liveSystems[0];
    EXPECT_EQ(live.nodeSlots[0].type, kNodePod);
    EXPECT_EQ(live.nodes[0].outputCount, 12);
    EXPECT_EQ(live.nodes[0].lanErrors, 2);
    EXPECT_EQ(live.nodeSlots[0].model, 1) << "read before the POD's valve record";
    EXPECT_EQ(live.nodeSlots[2].type, kNodePop);
    EXPECT_EQ(live.nodes[2].outputCount, 20);
    EXPECT_EQ(live.nodes[2].firstNullPump, 21);
    EXPECT_EQ(live.nodes[2].pumpDelay, 96);
    EXPECT_EQ(form->StatusPanelText(0), "ONLINE");
    EXPECT_EQ(form->StatusPanelText(1), "Viewing Corvane System A on Com 3");
}

TEST_F(WorkerOnEmulator, AllNodesFlagWriteWalksOnlyTheNodesThatQualify)
{
    Open("node 1 pod lock=1\nnode 2 pod\nnode 4 pop\nnode 6 pod\n");
    // With node 1 already locked and node 4 a POP, the lock write reaches only nodes 2 and 6, i.e.
    // the R27 lines for indexes 1 and 5.
    ASSERT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, kStatus, 0, nullptr), 0);
    EXPECT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, commOpSetPODLock, 0, nullptr), 0);
    EXPECT_EQ(Lines("R27,0,72,4,1"), 0);
    EXPECT_EQ(Lines("R27,1,72,4,1"), 1);
    EXPECT_EQ(Lines("R27,3,72,4,1"), 0);
    EXPECT_EQ(Lines("R27,5,72,4,1"), 1);
    EXPECT_EQ(form->model().liveSystems[0].nodes[1].podLock, 1);
    EXPECT_EQ(form->model().liveSystems[0].nodes[5].podLock, 1);
}

TEST_F(WorkerOnEmulator, SilentNodeFailsWithItsCodeAndTheThreadEndsWithResync)
{
    Open("node 1 pod outputs=4\nnode 2 pod outputs=4 silent\n");
    // The operation returns at once with the lost-link code; the error dialog comes later from the
    // link check, hence the pump until it is counted.
    EXPECT_EQ(form->gateway().RunCommOperation(0, 1, 0, 0, commOpClearTallies, 0, nullptr), commWaitLinkLost);
    PumpUntil([this] { return errorDialogs > 0; });
    EXPECT_EQ(errorDialogs, 1);
    EXPECT_EQ(CommErrorForm->StaticTextErrorMessage->text(), "Error: Failed while clearing tallies for node #2. (1)");
    EXPECT_EQ(CommErrorForm->StaticTextErrorCode->text(), "Error Code: 46");
    EXPECT_EQ(form->gateway().commThread, nullptr) << "the link check closed the link";
    EXPECT_EQ(form->StatusPanelText(0), "OFFLINE");
    EXPECT_EQ(form->StatusPanelText(1), "Error: Failed while clearing tallies for node #2. (1)");
    // Waits up to 2000 ms for the worker's last command to show up in the emulator's transcript.
    PumpUntil([this] { return emu.Transcript().trimmed().endsWith("ZZ\\r"); }, 2000);
    EXPECT_TRUE(emu.Transcript().trimmed().endsWith("ZZ\\r")) << emu.Transcript().right(300).toStdString();
}

TEST_F(WorkerOnEmulator, CancelInTheMiddleOfATableClosesTheLink)
{
    Open("node 1 pod outputs=40\n");
    ASSERT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, kStatus, 0, nullptr), 0);
    // The stored copy must also say 40 outputs, so that the write of valve connects covers a table
    // of 40 rows.
    form->model().systems[0].nodes[0].outputCount = 40;
    // Cancel is clicked 900 ms after the wait prompt appears, while rows are still being sent; a
    // count of written rows strictly between 0 and 40 shows it landed mid-table.
    onPrompt = [] { QTimer::singleShot(900, WaitPromptForm, [] { WaitPromptForm->ButtonCancel->click(); }); };
    EXPECT_EQ(form->gateway().RunCommOperation(0, 0, 0, 40, commOpWriteValveConnects, 0, nullptr), commWaitCancelled);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->StatusPanelText(0), "OFFLINE");
    const int written = Lines("R27,0,");
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 40);
    // Gives any late error dialog time to appear before the count is checked.
    PumpFor(700);
    EXPECT_EQ(errorDialogs, 0) << "a cancel is no communications error";
}

TEST_F(WorkerOnEmulator, IgnoreAndContinueReopensThePortOfTheSystemThatFailed)
{
    // The current system's port leads nowhere; system B is the one being talked to.
    form->model().systems[0].comPort = 9;
    // The link is opened on port 3 directly, so after the failure on system B (index 1) an
    // Accepted answer must reopen B's port rather than port 9 of the current system.
    form->model().systems[1].comPort = 3;
    form->model().systems[1].baudRate = 2400;
    ASSERT_TRUE(emu.Start("node 1 pod outputs=4\nnode 2 pod outputs=4 silent\n"));
    ASSERT_EQ(form->gateway().OpenCommLink(3, 2400), 0);
    errorAnswer = QDialog::Accepted;
    EXPECT_EQ(form->gateway().RunCommOperation(1, 1, 0, 0, commOpSetPurge, 0, nullptr), commWaitLinkLost)
        << emu.Transcript().toStdString();
    PumpUntil([this] { return errorDialogs > 0; });
    EXPECT_EQ(errorDialogs, 1);
    ASSERT_NE(form->gateway().commThread, nullptr) << "reopened on system B's port";
    EXPECT_EQ(form->gateway().commThread->ready.load(), 1);
    EXPECT_TRUE(form->gateway().TimerCheckCommThread->isActive());
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
}

TEST_F(WorkerOnEmulator, UnattendedRunShowsNoDialogAndLeavesTheLinkClosed)
{
    Open("node 1 pod outputs=4\nnode 2 pod outputs=4 silent\n");
    // In an unattended run no dialog is shown; the link is closed by the periodic check, so the
    // test pumps until the thread is gone.
    commandLineRun = true;
    EXPECT_EQ(form->gateway().RunCommOperation(0, 1, 0, 0, commOpClearPurge, 0, nullptr), commWaitLinkLost);
    PumpUntil([this] { return form->gateway().commThread == nullptr; });
    EXPECT_EQ(errorDialogs, 0);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->StatusPanelText(1), "Error: Failed to clear purge for node #2. (1)");
}

} // namespace
