#pragma once
// The window-free half of the request gateway: a work order built from the caller's operation
// bits, and the wait that hands it to the worker and watches its bytes until the work is done.
// The wait prompt is a thin window around CommWait.
#include "link/CommRequest.h"
#include "store/SystemModel.h"

#include <QString>
#include <cstdint>

class TCommThread;

constexpr int32_t commWaitCancelled = 1000;
constexpr int32_t commWaitLinkLost = 2000;

struct CommRequestPlan {
    QString message;        // text of the prompt's LabelMessage; empty keeps the previous one
    bool stampsOnlineWrite = false;
};

// Fills a cleared order from RunCommOperation's arguments. skipMap is null or 256 bytes.
CommRequestPlan BuildCommRequest(const SystemModel& model, CommRequestRecord& request, int32_t system,
                                 int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops,
                                 uint8_t wordSelect, const uint8_t* skipMap);

// "System A" while a system-wide step is pending, "System A, Node# 3" otherwise; empty without
// a thread.
QString CurrentNodeText(const TCommThread* thread);

class CommWait {
public:
    enum class Outcome {
        keepWaiting,
        done,      // close with OK; result holds the outcome
        linkLost,  // the thread handed the work has ended or is gone: result 2000, Cancel path
    };

    CommRequestRecord request;
    int32_t result = 0;

    // The prompt is shown: the order goes to the thread now when it is idle, else on a later
    // tick. The thread is remembered, so that a link reopened meanwhile never answers for it.
    void Begin(TCommThread* thread);
    // One 100 ms poll. current is the link's thread now (null without a link).
    Outcome Tick(TCommThread* current, bool customerSupportView, bool commThreadFinished);

    bool handOverPending() const { return pending_; }

private:
    bool TryHandOver(TCommThread& thread);
    // False while the thread's byte is set; else takes the thread's lastResult when requested.
    bool StepDone(const TCommThread& thread, CommStep step);

    // The thread is known by its serial only: once its link has closed it is gone.
    uint64_t serial_ = 0;
    bool pending_ = false;
};
