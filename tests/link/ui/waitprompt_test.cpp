// The wait prompt, RunCommOperation and the link check on the offscreen platform, with a real
// worker thread over an in-memory controller; dialogs are answered through the seam.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/CommThreadRelay.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/Dialogs.h"
#include "tests/link/FakeController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WaitPrompt : public MainWindowWithLinkDialogs {
protected:
    void SetUp() override
    {
        MainWindowWithLinkDialogs::SetUp();
        answerDialog = [this](QDialog*) {
            ++errorDialogs;
            errorMessage = CommErrorForm->StaticTextErrorMessage->text();
            errorCodeText = CommErrorForm->StaticTextErrorCode->text();
            return int(QDialog::Rejected);
        };
    }
    // A running worker on the main window's model, as an opened link has one.
    void StartThread()
    {
        // The link owns its worker: CloseCommLink ends and deletes it.
        thread = new TCommThread(link, clock, form->model(), MainCommRelay(),
                                 CommThreadShared{form->gateway().commThreadFinished, form->gateway().onlineWriteValue});
        form->gateway().commThread = thread;
        thread->Start();
        PumpUntil([this] { return thread->ready.load() != 0; });
        ASSERT_EQ(thread->ready.load(), 1);
        form->gateway().TimerCheckCommThread->start();
    }
    // Each command takes real time, so that a long table is still running when the test acts.
    void SlowLine()
    {
        link.onWrite = [this](const std::string& bytes) {
            QThread::msleep(10);
            ctl.Answer(bytes);
        };
    }

    VirtualClock clock;  // used by the worker alone
    MemoryLink link{clock};
    FakeController ctl{link};
    TCommThread* thread = nullptr;
    int errorDialogs = 0;
    QString errorMessage;
    QString errorCodeText;
};

TEST_F(WaitPrompt, NoLinkGivesMinusOneWithoutAPromptAndCustomerSupportGivesZero)
{
    EXPECT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, commOpReadStatus, 0, nullptr), -1);
    EXPECT_EQ(prompts, 0);
    form->model().viewType = viewTypeCustomerSupport;
    EXPECT_EQ(form->gateway().RunCommOperation(0, 2, 0, 10, commOpReadTallies, 0, nullptr), 0);
    EXPECT_EQ(prompts, 1);
}

TEST_F(WaitPrompt, StatusRequestFillsTheLiveCopyAndShowsOnline)
{
    form->model().systems[0].comPort = 4;
    ctl.status[3 * 1 + 2] = kNodePod;
    ctl.replies["R11,1,72,1,8"] = "0900000000000000";
    StartThread();
    EXPECT_EQ(form->gateway().RunCommOperation(0, -1, 0, 0, commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus, 0, nullptr),
              0);
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[1].type, kNodePod);
    EXPECT_EQ(form->model().liveSystems[0].nodes[1].outputCount, 10);
    EXPECT_EQ(WaitPromptForm->LabelMessage->text(), "Reading system data, please wait...");
    EXPECT_EQ(form->StatusPanelText(0), "ONLINE");
    EXPECT_EQ(form->StatusPanelText(1), "Viewing Corvane System A on Com 4");
    EXPECT_EQ(form->model().lastOnlineWrite, 0) << "a read stamps nothing";
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << "the prompt gives the busy cursor back";
}

TEST_F(WaitPrompt, FailureGivesLinkLostAndExactlyOneErrorDialog)
{
    form->model().liveSystems[0].nodeSlots[2].type = kNodePod;
    form->model().systems[0].nodes[2].outputCount = 3;
    ctl.silent.insert(2);
    StartThread();
    EXPECT_EQ(form->gateway().RunCommOperation(0, 2, 0, 3, commOpWriteValveConnects, 0, nullptr), commWaitLinkLost);
    EXPECT_NE(form->model().lastOnlineWrite, 0) << "a write stamps even when it fails";
    PumpUntil([this] { return errorDialogs > 0; });
    PumpFor(600);
    EXPECT_EQ(errorDialogs, 1);
    EXPECT_EQ(errorMessage, "Error: Failed while writing valve connects for node #3. (1)");
    EXPECT_EQ(errorCodeText, "Error Code: 40");
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form->StatusPanelText(1), "Error: Failed while writing valve connects for node #3. (1)");
    // "Go To Setup" opened the systems panel of the Setup tab.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup);
}

TEST_F(WaitPrompt, CancelAndEscapeGiveCancelled)
{
    form->model().liveSystems[0].nodeSlots[0].type = kNodePod;
    form->model().systems[0].nodes[0].outputCount = 200;
    SlowLine();
    for (bool escape : {false, true}) {
        StartThread();
        onPrompt = [escape] {
            QTimer::singleShot(300, WaitPromptForm, [escape] {
                if (escape)
                    WaitPromptForm->reject();
                else
                    WaitPromptForm->ButtonCancel->click();
            });
        };
        EXPECT_EQ(form->gateway().RunCommOperation(0, 0, 0, 200, commOpWritePourTimes, 0, nullptr), commWaitCancelled) << escape;
        EXPECT_EQ(form->gateway().commThread, nullptr) << "Cancel closes the link";
        EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << escape;
        EXPECT_EQ(form->StatusPanelText(1), "Cancelled") << "the user's own Cancel is no error of the link";
        PumpFor(600);
        EXPECT_EQ(errorDialogs, 0) << "a cancel is no communications error";
    }
}

TEST_F(WaitPrompt, AReopenedLinkNeverAnswersForTheThreadTheWorkWentTo)
{
    form->model().liveSystems[0].nodeSlots[0].type = kNodePod;
    form->model().systems[0].nodes[0].outputCount = 200;
    SlowLine();
    StartThread();
    TCommThread idle(link, clock, form->model(), MainCommRelay(),
                     CommThreadShared{form->gateway().commThreadFinished, form->gateway().onlineWriteValue});
    onPrompt = [&] {
        QTimer::singleShot(250, WaitPromptForm, [&] { form->gateway().commThread = &idle; });
    };
    EXPECT_EQ(form->gateway().RunCommOperation(0, 0, 0, 200, commOpWriteValveConnects, 0, nullptr), commWaitLinkLost);
    form->gateway().commThread = thread;
}

} // namespace

namespace {

// A worker seen between its last two flags is ending, not stuck: the close waits for it and
// gives its port back instead of leaving it with a thread that is still running.
TEST_F(WaitPrompt, CloseWaitsForTheThreadsLastFlag)
{
    link.onWrite = [this](const std::string& bytes) {
        if (bytes == "ZZ\r")
            QThread::msleep(300); // the last exchange takes its time
        ctl.Answer(bytes);
    };
    StartThread();
    // As the thread sets it, just before its own last flag.
    form->gateway().commThreadFinished.store(1);
    form->gateway().CloseCommLink();
    EXPECT_EQ(form->gateway().commThread, nullptr);
    ASSERT_FALSE(ctl.sent.empty());
    EXPECT_EQ(ctl.sent.back(), "ZZ\r") << "the close returned before the thread had ended";
}

} // namespace
