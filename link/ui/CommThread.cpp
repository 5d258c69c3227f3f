/*
 * Runs the worker of an open link: until interruption is requested it drains the line, pausing 100
 * ms after a failed line, then sends a resync and raises both finished flags.
 */
#include "link/ui/CommThread.h"

#include "app/ui/MainUnit.h"
#include "link/NodeProtocol.h"

TCommThread::TCommThread(CommLink* port) : port_(port)
{
    MainForm->pingEnabled = 0;
}

void TCommThread::run()
{
    RealClock clock;
    NodeProtocol protocol(*port_, clock, *MainForm);
    protocol.systemIndex = request.systemIndex;
    protocol.terminateRequested = [this] { return isInterruptionRequested(); };
    MainForm->commThreadFinished.store(0, std::memory_order_release);
    // Raised only once the protocol is set up; the opener waits on it before going on.
    ready.store(1, std::memory_order_release);
    while (!isInterruptionRequested())
        if (protocol.DrainInput() == DrainOutcome::lineFailed)
            msleep(100);
    protocol.SendResync();
    MainForm->commThreadFinished.store(1, std::memory_order_release);
    finished.store(1, std::memory_order_release);
}
