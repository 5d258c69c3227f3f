/*
 * Implements the in-memory link on the virtual clock. Reply stamps each queued byte with its
 * arrival time, Write records the bytes it sends and passes them to onWrite, and ReadByte moves
 * the clock forward to the next byte's time or to the deadline.
 */
#include "link/MemoryLink.h"

void MemoryLink::Reply(const std::string& bytes, int delayMs, int gapMs)
{
    int64_t at = clock_.NowMs() + delayMs;
    // A new reply never starts before the last byte already queued, so bytes always leave the
    // queue in the order they were added.
    if (!input_.empty() && input_.back().at > at)
        at = input_.back().at;
    for (char c : bytes) {
        input_.push_back({at, static_cast<unsigned char>(c)});
        at += gapMs;
    }
}

int MemoryLink::Write(const char* data, int size)
{
    const int sent = (writeLimit >= 0 && writeLimit < size) ? writeLimit : size;
    const std::string bytes(data, size_t(sent));
    written += bytes;
    if (onWrite)
        onWrite(bytes);
    return sent;
}

int MemoryLink::ReadByte(unsigned char& byte, int timeoutMs)
{
    if (lineFailed)
        return kLineFailed;
    const int64_t deadline = clock_.NowMs() + timeoutMs;
    if (input_.empty() && noiseIntervalMs > 0)
        input_.push_back({clock_.NowMs() + noiseIntervalMs, noiseByte});
    if (!input_.empty() && input_.front().at <= deadline) {
        clock_.AdvanceTo(input_.front().at);
        byte = input_.front().byte;
        input_.pop_front();
        return kByteRead;
    }
    clock_.AdvanceTo(deadline);
    return kTimedOut;
}
