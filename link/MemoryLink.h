#pragma once
// A link that lives in memory on a virtual clock: whatever is written is handed to a peer
// function, and the peer queues the bytes that arrive, each at its own virtual time. Tests of the
// protocol and of the worker run on it in microseconds.
#include "link/CommLink.h"

#include <deque>
#include <functional>
#include <string>

class MemoryLink : public CommLink {
public:
    explicit MemoryLink(VirtualClock& clock) : clock_(clock) {}

    // Called after every write with the bytes of that write.
    std::function<void(const std::string& bytes)> onWrite;
    // Everything written so far.
    std::string written;
    // When >= 0, a write sends at most this many bytes.
    int writeLimit = -1;
    // When > 0 and nothing is queued, noiseByte arrives every noiseIntervalMs.
    int noiseIntervalMs = 0;
    unsigned char noiseByte = '~';
    // Every read reports a failed line.
    bool lineFailed = false;

    // Queues bytes that begin to arrive delayMs from now, gapMs apart.
    void Reply(const std::string& bytes, int delayMs = 0, int gapMs = 0);
    void ClearInput() { input_.clear(); }
    bool InputPending() const { return !input_.empty(); }

    [[nodiscard]] int Write(const char* data, int size) override;
    int ReadByte(unsigned char& byte, int timeoutMs) override;

private:
    struct Pending {
        int64_t at;
        unsigned char byte;
    };
    VirtualClock& clock_;
    std::deque<Pending> input_;
};
