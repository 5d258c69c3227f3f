#pragma once
// The user-interface end of the worker's synchronised calls: a long-lived object on the
// user-interface thread (not the main window, which may be closing while a call is queued).
#include "link/CommThread.h"

#include <QObject>

class CommThreadRelay : public QObject, public CommThreadHost {
    Q_OBJECT
public:
    void Synchronise(const std::function<void()>& call) override;
    void SetStatusPanel(int panel, const QString& text) override;
};

// Made on first use, on the user-interface thread, and kept for the life of the process.
CommThreadRelay& MainCommRelay();

// A worker for the main window's model over an opened port, not yet started.
TCommThread* CreateCommThread(CommLink& port);
