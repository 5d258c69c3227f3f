#pragma once
// The serial link of the main window: opening and closing it, the offline/online switch, the
// link check, and RunCommOperation, the one way the user-interface thread asks the link's worker
// for device work. The window owns one and lends it to its pages.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>

class Navigator;
class QTimer;
class SerialPort;
class SystemModel;
class TCommThread;
class Workspace;

class RequestGateway : public QObject {
    Q_OBJECT
public:
    RequestGateway(Workspace& workspace, Navigator& nav, QObject* parent);
    // The link is closed by then (the window's close does it); the relay forgets this gateway.
    ~RequestGateway() override;
    RequestGateway(const RequestGateway&) = delete;
    RequestGateway& operator=(const RequestGateway&) = delete;

    void SetOfflineMode(int offline);
    int OpenCommLink(int32_t port, int32_t baudRate);
    void CloseCommLink();
    // Runs the operations (commOp bits) for node (-1 all) of the system and returns 0 when done,
    // commWaitCancelled, commWaitLinkLost, or -1 without a link. skipMap is null or 256 bytes.
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount,
                             uint32_t ops, uint8_t wordSelect, const uint8_t* skipMap);
    // Waits (at most 5 s) for the worker of a link just opened to be ready.
    bool WaitForLinkReady();
    bool LinkOpen() const { return commThread || comPortHandle; }
    Workspace& workspace() { return workspace_; }
    Navigator& navigator() { return nav_; }

    // The systems panel's connection error texts, kept here so that a panel not built yet shows
    // them when it is; the Setup tab's entry asks SetupConnectErrorShown().
    void ShowSetupConnectError();
    void HideSetupConnectError();
    bool SetupConnectErrorShown() const { return setupConnectErrorShown_; }
    // Why the last link could not be opened when its port could not: what the systems panel's
    // error text adds. Empty after any other outcome.
    const QString& PortOpenCause() const { return portOpenCause_; }
    // goToSystemSetup, then the Setup tab on the systems panel unless a batch runs.
    void GoToSystemSetup();
    void TimerCheckCommThreadTimer();

    // A reading or a bulk command over several systems: "Go To Setup" waits until it ends.
    class Batch {
    public:
        explicit Batch(RequestGateway& gateway) : gateway_(gateway) { ++gateway_.batchDepth_; }
        ~Batch() { --gateway_.batchDepth_; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RequestGateway& gateway_;
    };

    TCommThread* commThread = nullptr;   // the worker of the open link; null when closed
    SerialPort* comPortHandle = nullptr; // null while no port is open
    uint8_t pingEnabled = 0;
    int32_t linkBaudRate = 0; // of the link open now, or last open
    bool linkClosing = false;
    // Set by the worker as its last act but one; the link check and the wait prompt key on it.
    std::atomic<uint8_t> commThreadFinished{1};
    std::atomic<int32_t> onlineWriteValue{0}; // the parameter byte of the Online page's writes
    QTimer* TimerCheckCommThread = nullptr;   // 500 ms link check
    bool commCheckBusy = false;

signals:
    void setupConnectErrorChanged(bool shown);

private:
    Workspace& workspace_;
    SystemModel& model_;
    Navigator& nav_;
    int batchDepth_ = 0;
    bool setupConnectErrorShown_ = false;
    QString portOpenCause_;
};

// The type of a node of the current system as the window shows it. While an order is out the
// worker writes the live copy, so a repaint inside the wait shows the types held when the order
// was handed over.
char ShownSlotType(const SystemModel& model, int node);
