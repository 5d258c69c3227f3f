#pragma once
// The controller emulator's installation on an in-memory link and virtual time, with the link
// worker driven pass by pass on the test thread: the line faults of the emulator (silence,
// refusals, short, long and garbled replies, the cut line) and those of the link (late replies,
// a line that never goes quiet) without a pseudo-terminal, in microseconds.
#include "Emulator.h"
#include "link/CommGateway.h"
#include "link/CommThread.h"
#include "link/MemoryLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

class EmulatorInMemory : public CommThreadHost {
public:
    // The line as it misbehaves: the emulator's faults plus what only the link can do.
    struct LineFaults {
        emu::Faults emulator;
        int replyDelayMs = 0;  // every reply starts this late
        bool neverQuiet = false;
    };

    EmulatorInMemory(SystemModel& model, const std::string& scenario, const LineFaults& faults)
        : model_(model)
    {
        std::string error;
        EXPECT_TRUE(installation.LoadScenario(scenario, error)) << error;
        installation.baud = 115200;
        installation.faults = faults.emulator;
        if (faults.neverQuiet)
            link.noiseIntervalMs = 50;
        link.onWrite = [this, faults](const std::string& bytes) {
            if (installation.cut)
                return;
            const std::string reply = installation.Feed(bytes);
            if (!reply.empty())
                link.Reply(reply, 2 + faults.replyDelayMs + installation.NextReplyDelayMs(), 1);
            if (installation.cut) {
                link.lineFailed = true;
                link.writeLimit = 0;
            }
        };
    }

    // The link is opened: a new worker whose first pass has run.
    bool Open()
    {
        Close();
        thread = std::make_unique<TCommThread>(link, clock, model_, *this,
                                               CommThreadShared{commThreadFinished, onlineWriteValue});
        thread->protocol.pingEnabled = 1;
        return thread->Initialise();
    }
    void Close()
    {
        if (thread && !thread->finished.load())
            thread->Finish();
        thread.reset();
    }

    // What the main window's RunCommOperation does once the prompt is up: hands the order over
    // and runs the worker until the wait ends. 0, the failed step's result, or 2000 once the
    // worker has ended. The pass limit stands for "never hangs".
    int32_t Run(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops)
    {
        if (!thread)
            return commWaitLinkLost;
        CommWait wait;
        BuildCommRequest(model_, wait.request, system, node, first, count, ops, 0, nullptr);
        wait.Begin(thread.get());
        for (int pass = 0; pass < 5000; ++pass) {
            const bool finished = thread->finished.load() != 0;
            const auto outcome = wait.Tick(finished ? nullptr : thread.get(), false, commThreadFinished.load() != 0);
            if (outcome != CommWait::Outcome::keepWaiting)
                return wait.result;
            if (!finished && !thread->RunPass())
                thread->Finish();
        }
        ADD_FAILURE() << "the request did not end";
        return -1;
    }

    // Runs the worker until it has no request left, such as the model reads that a status
    // request leaves behind it, so that a fault set next meets the request after.
    void RunUntilIdle()
    {
        for (int pass = 0; pass < 5000 && thread && !thread->finished.load() && thread->request.AnyRequestByteSet();
             ++pass)
            if (!thread->RunPass())
                thread->Finish();
    }

    void Synchronise(const std::function<void()>& call) override { call(); }
    void SetStatusPanel(int panel, const QString& text) override { panels[panel] = text; }

    VirtualClock clock;
    MemoryLink link{clock};
    emu::Installation installation;
    std::atomic<uint8_t> commThreadFinished{1};
    std::atomic<int32_t> onlineWriteValue{0};
    std::unique_ptr<TCommThread> thread;
    QString panels[2];

private:
    SystemModel& model_;
};
