#include "link/ui/CommThreadRelay.h"

#include "app/ui/MainUnit.h"

#include <QCoreApplication>
#include <QThread>

void CommThreadRelay::Synchronise(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void CommThreadRelay::SetStatusPanel(int panel, const QString& text)
{
    if (MainForm)
        MainForm->SetStatusPanelText(panel, text);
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

TCommThread* CreateCommThread(CommLink& port)
{
    static RealClock clock;
    // The ping is the opener's: the worker's pass never sends ">C".
    MainForm->pingEnabled = 0;
    return new TCommThread(port, clock, *MainForm, MainCommRelay(),
                           CommThreadShared{MainForm->commThreadFinished, MainForm->onlineWriteValue});
}
