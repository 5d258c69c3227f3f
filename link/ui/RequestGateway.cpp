#include "link/ui/RequestGateway.h"

#include "link/CommGateway.h"
#include "link/CommThread.h"
#include "link/NodeProtocol.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/CommThreadRelay.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/DateTime.h"
#include "platform/SerialPort.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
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

struct BusyFlag {
    explicit BusyFlag(bool& f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
    bool& flag;
};

} // namespace

RequestGateway::RequestGateway(Workspace& workspace, Navigator& nav, QObject* parent)
    : QObject(parent), workspace_(workspace), model_(workspace.model), nav_(nav)
{
    TimerCheckCommThread = new QTimer(this);
    TimerCheckCommThread->setObjectName("TimerCheckCommThread");
    TimerCheckCommThread->setInterval(500);
    connect(TimerCheckCommThread, &QTimer::timeout, this, [this] { TimerCheckCommThreadTimer(); });
    UseCommRelayNavigator(&nav_);
}

RequestGateway::~RequestGateway() { ForgetCommRelayNavigator(&nav_); }

int RequestGateway::OpenCommLink(int port, int baud)
{
    if (SystemModel::IsValidSystem(model_.currentSystem)) {
        for (NodeSlotRecord& slot : model_.liveSystems[model_.currentSystem].nodeSlots)
            slot = NodeSlotRecord{0, {0, 0}, 0};
    }
    portOpenCause_.clear();
    if (port < 1)
        return -1;
    if (linkClosing || commThread || comPortHandle)
        return 1;

    const QString device = ComPortDevice(port, workspace_.iniFileName());
    auto* serial = new SerialPort;
    std::string why;
    if (!serial->Open(device.toStdString(), why)) {
        portOpenCause_ = ComPortOpenCause(port, device.toStdString(), serial->OpenError(), workspace_.iniFileName());
        delete serial;
        LinkLog(QString("COM%1: %2").arg(port).arg(portOpenCause_));
        nav_.SetStatusPanelText(0, "OFFLINE");
        nav_.SetStatusPanelText(1, "Error: Could not open com port! " + portOpenCause_);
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
    NodeProtocol protocol(*serial, clock, model_);
    protocol.systemIndex = model_.currentSystem;
    protocol.pingEnabled = pingEnabled;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt)
        answered = protocol.PingInterface() == commResultDone;
    if (!answered) {
        serial->Close();
        delete serial;
        LinkLog(QString("COM%1 (%2): no system found").arg(port).arg(device));
        nav_.SetStatusPanelText(0, "OFFLINE");
        nav_.SetStatusPanelText(1, "Error: No system found!");
        return 20;
    }

    comPortHandle = serial;
    commThreadFinished.store(0, std::memory_order_release);
    commThread = CreateCommThread(*comPortHandle, *this);
    commThread->request.systemIndex = model_.currentSystem;
    commThread->Start();
    QElapsedTimer waited;
    waited.start();
    while (!commThread->ready.load(std::memory_order_acquire) && !commThread->finished.load()
           && waited.elapsed() < 5000)
        QThread::yieldCurrentThread();

    // A link opened while online (a retry, the link check's reopen) shows the live copy again.
    if (!model_.offlineMode)
        model_.activeSystems = model_.viewType == viewTypeCustomerSupport ? model_.systems : model_.liveSystems;
    TimerCheckCommThread->start();
    return 0;
}

void RequestGateway::CloseCommLink()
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
                         .arg(QChar('A' + (SystemModel::IsValidSystem(system) ? system : 0)));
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
    nav_.SetStatusPanelText(0, "OFFLINE");
    if (nav_.StatusPanelText(1).startsWith("Viewing"))
        nav_.SetStatusPanelText(1, QString());
    linkClosing = false;
    if (!unsent.isEmpty())
        ShowMessageBox(unsent, "Change not sent", MessageButtons::Ok, MessageIcon::Warning);
}

void RequestGateway::SetOfflineMode(int offline)
{
    const bool goOffline = offline != 0;
    // Online without a link (a failed switch) tries again; otherwise an unchanged mode is left.
    if (goOffline == model_.offlineMode && (goOffline || commThread || comPortHandle))
        return;
    model_.offlineMode = goOffline;
    if (goOffline) {
        model_.activeSystems = model_.systems;
        CloseCommLink();
        return;
    }
    model_.activeSystems = model_.viewType == viewTypeCustomerSupport ? model_.systems : model_.liveSystems;
    CloseCommLink();
    const int current = SystemModel::IsValidSystem(model_.currentSystem) ? model_.currentSystem : 0;
    const SystemRecord& system = model_.systems[current];
    if (OpenCommLink(system.comPort, system.baudRate) != 0) {
        CloseCommLink();
        ShowSetupConnectError();
        nav_.SwitchToTab(MainTab::Setup);
        // Entering the model_.systems panel must not count as going offline: the mode stays online
        // (leaving the panel retries the link), while the pages show the stored setup.
        model_.offlineMode = false;
        model_.activeSystems = model_.systems;
        return;
    }
    HideSetupConnectError();
}

// ---- The link check ---------------------------------------------------------------------------

void RequestGateway::ShowSetupConnectError()
{
    setupConnectErrorShown_ = true;
    emit setupConnectErrorChanged(true);
}

void RequestGateway::HideSetupConnectError()
{
    setupConnectErrorShown_ = false;
    emit setupConnectErrorChanged(false);
}

void RequestGateway::GoToSystemSetup()
{
    model_.goToSystemSetup = true;
    // A reading or a bulk command goes on with its other systems; it opens the systems panel
    // when it ends.
    if (batchDepth_ > 0)
        return;
    nav_.ActivatePage(MainTab::Setup);
    nav_.PageControl1Change();
}

void RequestGateway::TimerCheckCommThreadTimer()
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
    if (!SystemModel::IsValidSystem(failedSystem))
        failedSystem = model_.currentSystem;
    CommErrorForm->StaticTextErrorMessage->setText(thread->errorText);
    CommErrorForm->StaticTextErrorCode->setText(CommErrorCodeText(code));
    CloseCommLink();
    if (commandLineRun || CommErrorForm->isVisible())
        return;
    if (ShowModalDialog(CommErrorForm) != QDialog::Accepted) {
        GoToSystemSetup();
        return;
    }
    if (OpenCommLink(model_.systems[failedSystem].comPort, model_.systems[failedSystem].baudRate) != 0) {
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

bool RequestGateway::WaitForLinkReady()
{
    QElapsedTimer waited;
    waited.start();
    while (commThread && !commThread->ready.load() && !commThreadFinished.load() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return commThread && commThread->ready.load();
}

// ---- Device work through the wait prompt ------------------------------------------------------

namespace {
char gHeldSlotTypes[kNodesPerSystem] = {};
bool gSlotTypesHeld = false;

// The node types the window shows, taken before the order is handed over and kept until every
// step of it is done (or the link has closed).
class HeldSlotTypes {
public:
    explicit HeldSlotTypes(const SystemModel& model) : wasHeld_(gSlotTypesHeld)
    {
        if (wasHeld_ || !SystemModel::IsValidSystem(model.currentSystem))
            return;
        const SystemRecord& shown = model.activeSystems[model.currentSystem];
        for (int i = 0; i < kNodesPerSystem; ++i)
            gHeldSlotTypes[i] = shown.nodeSlots[i].type;
        gSlotTypesHeld = true;
    }
    ~HeldSlotTypes() { gSlotTypesHeld = wasHeld_; }
    HeldSlotTypes(const HeldSlotTypes&) = delete;
    HeldSlotTypes& operator=(const HeldSlotTypes&) = delete;

private:
    bool wasHeld_;
};
} // namespace

char ShownSlotType(const SystemModel& model, int node)
{
    if (gSlotTypesHeld)
        return gHeldSlotTypes[node];
    return model.activeSystems[model.currentSystem].nodeSlots[node].type;
}

int32_t RequestGateway::RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount,
                                         uint32_t ops, uint8_t wordSelect, const uint8_t* skipMap)
{
    if (!commThread && model_.viewType != viewTypeCustomerSupport)
        return -1;
    if (!SystemModel::IsValidSystem(system))
        return -1;
    TWaitPromptForm& prompt = *WaitPromptForm;
    prompt.link = this;
    CommRequestPlan plan =
        BuildCommRequest(model_, prompt.request, system, node, firstRecord, recordCount, ops, wordSelect, skipMap);
    if (!plan.message.isEmpty())
        prompt.LabelMessage->setText(plan.message);
    if (plan.stampsOnlineWrite) {
        model_.lastOnlineWrite = NowDateTime();
        nav_.ShowDataFileInformation();
    }
    prompt.result = 0;
    {
        // A close asked for while the prompt is up is carried out once it has returned.
        ModalOperation modal(&nav_);
        HeldSlotTypes held(model_);
        // The user goes on where they were: the window and its control that had the focus take
        // the keys back when the prompt goes.
        ShowModalDialog(&prompt);
    }
    // The user's own Cancel is no error of the link.
    if (prompt.result == commWaitCancelled)
        nav_.SetStatusPanelText(1, "Cancelled");
    return prompt.result;
}
