#pragma once
// The user-interface end of the worker's synchronised calls: a long-lived object on the
// user-interface thread (not the main window, which may be closing while a call is queued).
#include "link/CommThread.h"

#include <QObject>

class Navigator;
class RequestGateway;

class CommThreadRelay : public QObject, public CommThreadHost {
    Q_OBJECT
public:
    void Synchronise(const std::function<void()>& call) override;
    void SetStatusPanel(int panel, const QString& text) override;

    // Where the worker's status texts go: the window of the gateway made or opened last; null
    // once that gateway is gone.
    Navigator* navigator = nullptr;
};

// Made on first use, on the user-interface thread, and kept for the life of the process.
CommThreadRelay& MainCommRelay();

// Points the relay at this window, and forgets it only if it is the one the relay points at.
void UseCommRelayNavigator(Navigator* nav);
void ForgetCommRelayNavigator(Navigator* nav);

// A worker for the gateway's model over an opened port, not yet started; its status texts go to
// the gateway's window.
TCommThread* CreateCommThread(CommLink& port, RequestGateway& gateway);
