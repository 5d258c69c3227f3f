#pragma once
// The worker thread of an open link. It owns the port while the link is open and works through
// the request bytes of its CommRequestRecord, one step per pass of its loop; the first failed
// step ends it with a numbered error code. It knows nothing of windows: what it shows goes
// through a host whose synchronised calls run on the user-interface thread.
#include "link/CommErrors.h"
#include "link/CommLink.h"
#include "link/CommRequest.h"
#include "link/NodeProtocol.h"
#include "store/SystemModel.h"

#include <QString>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <thread>

class CommThreadHost {
public:
    virtual ~CommThreadHost() = default;
    // Runs the call on the user-interface thread and returns once it has run.
    virtual void Synchronise(const std::function<void()>& call) = 0;
    // Status bar panel 0 (link state) or 1 (link message); called only inside Synchronise.
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
};

// What the thread shares with the main window besides the model.
struct CommThreadShared {
    std::atomic<uint8_t>& commThreadFinished;  // 0 while the thread runs, 1 as its last act but one
    const std::atomic<int32_t>& onlineWriteValue;  // the parameter byte of writeMax and its kin
};

// "Viewing Corvane System B on Com 3": the link message once a system's status has been read.
QString OnlineStatusText(const SystemModel& model, int systemIndex);

class TCommThread {
public:
    TCommThread(CommLink& link, CommClock& clock, SystemModel& model, CommThreadHost& host,
                CommThreadShared shared);
    ~TCommThread();
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // Starts Execute on a thread of its own. The object must outlive that thread: the
    // destructor asks it to end and joins it.
    void Start();
    void Terminate() { terminate_.store(true); }
    bool Terminated() const { return terminate_.load(); }
    bool Started() const { return worker_.joinable(); }

    void Execute();
    // The parts of Execute, for callers that drive the loop themselves (tests on virtual time).
    // Initialise is false when a terminate request was already pending (the thread is then
    // finished); RunPass is false when its step failed.
    bool Initialise();
    bool RunPass();
    void Finish();

    // Unique for the life of the process: a new link's thread may reuse a freed one's address.
    const uint64_t serial;

    // A single write of the Online page whose byte is set and not yet done.
    bool SingleWriteInFlight() const;
    // How long the single writes still set may take on a line of `baud`, at the most.
    int64_t SingleWritesLimitMs(int baud) const;

    QString statusText;
    std::atomic<uint8_t> writeFromOnlineCopy{0};
    CommRequestRecord request;
    std::atomic<uint8_t> ready{0};
    std::atomic<int32_t> errorCode{0};
    QString errorText;  // written only on the user-interface thread
    std::atomic<uint8_t> finished{0};
    std::atomic<int32_t> lastResult{0};

    NodeProtocol protocol;

private:
    bool RunStep(CommStep step);
    bool Fail(CommErrorCode code, int nodeIndex, int32_t result, int button = 0,
              SingleWriteKind kind = SingleWriteKind::valveConnection);
    void Done(CommStep step) { StepByte(request, step).store(0, std::memory_order_release); }
    void ShowOnlineStatus(int systemIndex);
    void ShowCommErrorText();
    void IdleDrain();
    TableRange Range() const;
    // Reads the node's model before its tables are addressed, once per link when the read
    // succeeds, so that they are found at the right base even when no status request read it.
    // Not done: the read's result, and the node's tables must not be addressed.
    CommCommandResult EnsureModelKnown(int node);
    CommCommandResult ReadModel(int node);
    bool ModelKnown(int node) const;
    bool OneNodeResult(CommStep step, CommErrorCode code, int node, CommCommandResult r);
    bool FlagStep(CommStep step);
    bool ClearTalliesStep();
    bool ReadModelsStep();
    bool ParameterStep(CommStep step, int address, CommErrorCode code);
    bool TableStep(CommStep step, CommErrorCode code, const std::function<CommCommandResult(int)>& op);
    bool SingleWriteStep(CommStep step, SingleWriteKind kind);
    bool PLUOffsetsStep();

    SystemModel& model_;
    CommThreadHost& host_;
    CommThreadShared shared_;
    CommClock& clock_;
    std::atomic<bool> terminate_{false};
    std::bitset<kMaxSystems * kNodesPerSystem> modelRead_;
    std::thread worker_;
};
