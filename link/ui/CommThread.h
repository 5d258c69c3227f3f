#pragma once
// Minimal worker thread of an open link: it only drains the line (an idle link) and sends "ZZ\r"
// when it ends. The full worker, with its requests and steps, replaces this class; the link
// (OpenCommLink, CloseCommLink) uses only the members declared here: the constructor taking the
// open port, request.systemIndex, ready, finished, start() and requestInterruption().
#include "link/CommLink.h"

#include <QThread>
#include <atomic>
#include <cstdint>

struct CommRequestRecord {
    int32_t systemIndex = 0;
};

class TCommThread : public QThread {
public:
    explicit TCommThread(CommLink* port);

    CommRequestRecord request;
    std::atomic<uint8_t> ready{0};
    std::atomic<uint8_t> finished{0};

protected:
    void run() override;

private:
    CommLink* port_;
};
