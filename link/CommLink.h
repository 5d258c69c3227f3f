#pragma once
// The two things the node protocol needs from the world: a byte link to the controller and a
// clock. The serial port, a pseudo-terminal and the in-memory link of the tests all sit behind
// CommLink; the real clock and the virtual clock of the tests behind CommClock.
#include <cstdint>

class CommLink {
public:
    virtual ~CommLink() = default;

    // Result of ReadByte.
    static constexpr int kByteRead = 1;
    static constexpr int kTimedOut = 0;
    static constexpr int kLineFailed = -1; // device gone or I/O error: no point waiting on it

    // Sends the bytes and returns how many went out; fewer than size is an incomplete write.
    // A write of n bytes may take up to n x 100 ms on a serial line, never longer.
    [[nodiscard]] virtual int Write(const char* data, int size) = 0;
    // Waits at most timeoutMs for one byte.
    virtual int ReadByte(unsigned char& byte, int timeoutMs) = 0;
};

class CommClock {
public:
    virtual ~CommClock() = default;
    // Monotonic milliseconds from an arbitrary start.
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

class RealClock : public CommClock {
public:
    int64_t NowMs() override;
    void SleepMs(int ms) override;
};

// Time that moves only when someone sleeps or a link waits on it, so that retry and time-out
// tables run in microseconds.
class VirtualClock : public CommClock {
public:
    int64_t NowMs() override { return now_; }
    void SleepMs(int ms) override { if (ms > 0) now_ += ms; }
    void AdvanceTo(int64_t t) { if (t > now_) now_ = t; }

private:
    int64_t now_ = 0;
};
