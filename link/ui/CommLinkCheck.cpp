// The link check: finds a worker that ended on its own, closes its link and reports why.
#include "app/ui/MainUnit.h"

#include "link/CommThread.h"
#include "link/ui/CommErrorUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

namespace {
struct BusyFlag {
    explicit BusyFlag(bool& f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
    bool& flag;
};
} // namespace

void TMainForm::ShowSetupConnectError()
{
    StaticTextSetupErrorMessageTitle->setVisible(true);
    StaticTextSetupErrorMessage->setVisible(true);
}

void TMainForm::GoToSystemSetup()
{
    goToSystemSetup = true;
    // A reading or a bulk command goes on with its other systems; it opens the systems panel
    // when it ends.
    if (takingReading || onlineBulkRunning)
        return;
    ActivatePage(Setup);
    PageControl1Change();
}

void TMainForm::TimerCheckCommThreadTimer()
{
    if (commCheckBusy)
        return;
    BusyFlag busy(commCheckBusy);

    TCommThread* thread = commThread;
    // A thread asked to end is being closed by someone already; only one that ended on its own
    // while its link was meant to stay open is reported.
    if (!thread || linkClosing || !commThreadFinished.load() || thread->Terminated())
        return;
    TimerCheckCommThread->stop();
    const int32_t code = thread->errorCode.load();
    if (code == 0) {
        CloseCommLink();
        return;
    }
    // The system that was being talked to, which is not always the current one.
    int failedSystem = thread->request.systemIndex;
    if (!IsValidSystem(failedSystem))
        failedSystem = currentSystem;
    CommErrorForm->StaticTextErrorMessage->setText(thread->errorText);
    CommErrorForm->StaticTextErrorCode->setText(CommErrorCodeText(code));
    CloseCommLink();
    if (commandLineRun || CommErrorForm->isVisible())
        return;
    if (ShowModalDialog(CommErrorForm) != QDialog::Accepted) {
        GoToSystemSetup();
        return;
    }
    if (OpenCommLink(systems[failedSystem].comPort, systems[failedSystem].baudRate) != 0) {
        CloseCommLink();
        ShowSetupConnectError();
        GoToSystemSetup();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (commThread && !commThread->ready.load() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    TimerCheckCommThread->start();
}

void TMainForm::CreateLinkCheckTimer()
{
    TimerCheckCommThread = new QTimer(this);
    TimerCheckCommThread->setObjectName("TimerCheckCommThread");
    TimerCheckCommThread->setInterval(500);
    connect(TimerCheckCommThread, &QTimer::timeout, this, [this] { TimerCheckCommThreadTimer(); });
}
