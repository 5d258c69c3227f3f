// The serial link of the main window: opening and closing it, and the offline/online switch.
#include "app/ui/MainUnit.h"

#include "link/NodeProtocol.h"
#include "link/CommThread.h"
#include "link/ui/CommThreadRelay.h"
#include "platform/SerialPort.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

void LinkLog(const QString& text)
{
    std::fprintf(stderr, "corvane link: %s\n", text.toLocal8Bit().constData());
}

// The worker's own operations are bounded; this only keeps a broken worker from hanging exit.
constexpr int kThreadFinishLimitMs = 60000;

} // namespace

int TMainForm::OpenCommLink(int port, int baud)
{
    if (SystemModel::IsValidSystem(currentSystem)) {
        for (NodeSlotRecord& slot : liveSystems[currentSystem].nodeSlots)
            slot = NodeSlotRecord{0, {0, 0}, 0};
    }
    if (port < 1)
        return -1;
    if (linkClosing || commThread || comPortHandle)
        return 1;

    const QString device = ComPortDevice(port, workspace_.iniFileName());
    auto* serial = new SerialPort;
    std::string why;
    if (!serial->Open(device.toStdString(), why)) {
        delete serial;
        LinkLog(QString("COM%1: cannot open %2").arg(port).arg(QString::fromStdString(why)));
        SetStatusPanelText(0, "OFFLINE");
        SetStatusPanelText(1, "Error: Could not open com port!");
        return 1;
    }
    linkBaudRate = baud;
    pingEnabled = baud == 115200 ? 1 : 0;
    if (pingEnabled)
        serial->SetLine(baud, 8, 'N', 1);
    else
        serial->SetLine(baud, 7, 'O', 1);
    // Whatever the line held before we came is thrown away: up to 10 bytes, at most a second.
    unsigned char junk;
    for (int i = 0; i < 10 && serial->ReadByte(junk, 100) == CommLink::kByteRead; ++i) {
    }

    RealClock clock;
    NodeProtocol protocol(*serial, clock, *this);
    protocol.systemIndex = currentSystem;
    protocol.pingEnabled = pingEnabled;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt)
        answered = protocol.PingInterface() == commResultDone;
    if (!answered) {
        serial->Close();
        delete serial;
        LinkLog(QString("COM%1 (%2): no system found").arg(port).arg(device));
        SetStatusPanelText(0, "OFFLINE");
        SetStatusPanelText(1, "Error: No system found!");
        return 20;
    }

    comPortHandle = serial;
    commThreadFinished.store(0, std::memory_order_release);
    commThread = CreateCommThread(*comPortHandle);
    commThread->request.systemIndex = currentSystem;
    commThread->Start();
    QElapsedTimer waited;
    waited.start();
    while (!commThread->ready.load(std::memory_order_acquire) && !commThread->finished.load()
           && waited.elapsed() < 5000)
        QThread::yieldCurrentThread();

    // A link opened while online (a retry, the link check's reopen) shows the live copy again.
    if (!offlineMode)
        activeSystems = viewType == viewTypeCustomerSupport ? systems : liveSystems;
    TimerCheckCommThread->start();
    return 0;
}

void TMainForm::CloseCommLink()
{
    // Closing pumps events, which can run handlers that close the link again.
    if (linkClosing)
        return;
    linkClosing = true;
    QString unsent; // a live change that did not reach its POD
    if (commThread) {
        QElapsedTimer waited;
        waited.start();
        // A single write of the Online page is sent without a prompt: each one still set is
        // given all the time its exchange can take on this line.
        const bool pending = commThread->SingleWriteInFlight();
        const int64_t limit = commThread->SingleWritesLimitMs(linkBaudRate);
        const int pod = commThread->request.nodeCursor.load();
        const int system = commThread->request.systemIndex.load();
        while (commThread->SingleWriteInFlight() && !commThread->finished.load() && waited.elapsed() < limit) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            QThread::msleep(1);
        }
        commThread->Terminate();
        waited.restart();
        bool noted = false;
        // The thread's own flag is its last act: commThreadFinished is set just before it, and a
        // thread seen between the two is ending, not stuck.
        while (commThread->Started() && !commThread->finished.load(std::memory_order_acquire)
               && waited.elapsed() < kThreadFinishLimitMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            QThread::msleep(1);
            if (!noted && waited.elapsed() > 3000) {
                noted = true;
                LinkLog("waiting for the worker thread to finish its current exchange");
            }
        }
        // Told once the thread has ended: a write that failed, or that the end of the thread cut
        // off, has left its error by then. The link check shows the error it closes for itself.
        if (pending && !commCheckBusy &&
            (commThread->SingleWriteInFlight() || commThread->errorCode.load() == commErrorSingleWrite)) {
            unsent = QStringLiteral("A change made in Live Data Mode could not be sent to POD #%1 of System %2 "
                                    "before the link was closed: the POD keeps its old value.")
                         .arg(pod + 1)
                         .arg(QChar('A' + (IsValidSystem(system) ? system : 0)));
            if (!commThread->errorText.isEmpty())
                unsent += "\r\n\r\n" + commThread->errorText;
        }
        if (!commThread->Started() || commThread->finished.load()) {
            QThread::msleep(250);
            delete commThread;
        } else {
            // Joining a running thread would hang the program; the port stays with it.
            LinkLog("the worker thread did not end; its port is left open");
            comPortHandle = nullptr;
        }
        commThread = nullptr;
    }
    if (comPortHandle) {
        comPortHandle->Close();
        delete comPortHandle;
        comPortHandle = nullptr;
    }
    SetStatusPanelText(0, "OFFLINE");
    if (StatusPanelText(1).startsWith("Viewing"))
        SetStatusPanelText(1, QString());
    linkClosing = false;
    if (!unsent.isEmpty())
        ShowMessageBox(unsent, "Change not sent", MessageButtons::Ok, MessageIcon::Warning);
}

void TMainForm::SetOfflineMode(int offline)
{
    const bool goOffline = offline != 0;
    // Online without a link (a failed switch) tries again; otherwise an unchanged mode is left.
    if (goOffline == offlineMode && (goOffline || commThread || comPortHandle))
        return;
    offlineMode = goOffline;
    if (goOffline) {
        activeSystems = systems;
        CloseCommLink();
        return;
    }
    activeSystems = viewType == viewTypeCustomerSupport ? systems : liveSystems;
    CloseCommLink();
    const SystemRecord& system = systems[SystemModel::IsValidSystem(currentSystem) ? currentSystem : 0];
    if (OpenCommLink(system.comPort, system.baudRate) != 0) {
        CloseCommLink();
        ShowSetupConnectError();
        {
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentWidget(Setup);
        }
        PageControl1Change();
        // Entering the systems panel must not count as going offline: the mode stays online
        // (leaving the panel retries the link), while the pages show the stored setup.
        offlineMode = false;
        activeSystems = systems;
        return;
    }
    StaticTextSetupErrorMessageTitle->setVisible(false);
    StaticTextSetupErrorMessage->setVisible(false);
}
