#include "link/ui/CommThreadRelay.h"

#include "link/ui/RequestGateway.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace {
// The blocking queued call orders the worker's writes before the call, and the call before the
// worker goes on, through Qt's own semaphore, which the thread sanitizer cannot see. The call
// is therefore handed over under a lock of ours: the queued functor carries nothing, and the
// user-interface side takes the call, and gives it back, under gCallLock.
std::mutex gOneWorker;  // one worker's call at a time
std::mutex gCallLock;
const std::function<void()>* gCall = nullptr;
} // namespace

void CommThreadRelay::Synchronise(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    const std::lock_guard<std::mutex> one(gOneWorker);
    {
        const std::lock_guard<std::mutex> lock(gCallLock);
        gCall = &call;
    }
    QMetaObject::invokeMethod(
        this,
        [] {
            const std::function<void()>* handed;
            {
                const std::lock_guard<std::mutex> lock(gCallLock);
                handed = gCall;
            }
            if (handed)
                (*handed)();
            const std::lock_guard<std::mutex> lock(gCallLock);
            gCall = nullptr;
        },
        Qt::BlockingQueuedConnection);
    const std::lock_guard<std::mutex> lock(gCallLock);
    gCall = nullptr;
}

void CommThreadRelay::SetStatusPanel(int panel, const QString& text)
{
    if (navigator)
        navigator->SetStatusPanelText(panel, text);
}

CommThreadRelay& MainCommRelay()
{
    // Never destroyed: a worker may still be queued on it while the program shuts down.
    static CommThreadRelay* relay = [] {
        auto* r = new CommThreadRelay;
        if (QCoreApplication::instance())
            r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return *relay;
}

void UseCommRelayNavigator(Navigator* nav) { MainCommRelay().navigator = nav; }

void ForgetCommRelayNavigator(Navigator* nav)
{
    CommThreadRelay& relay = MainCommRelay();
    if (relay.navigator == nav)
        relay.navigator = nullptr;
}

TCommThread* CreateCommThread(CommLink& port, RequestGateway& gateway)
{
    static RealClock clock;
    // The ping is the opener's: the worker's pass never sends ">C".
    gateway.pingEnabled = 0;
    UseCommRelayNavigator(&gateway.navigator());
    return new TCommThread(port, clock, gateway.workspace().model, MainCommRelay(),
                           CommThreadShared{gateway.commThreadFinished, gateway.onlineWriteValue});
}
