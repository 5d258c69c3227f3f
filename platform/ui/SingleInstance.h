#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// The single-instance rule: a lock file held with flock for the life of the process and a
// local socket, both named after the mutex, in a folder only the user can reach.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& mutexName = "CorvaneMutex", QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another instance holds it.
    bool TryLock();
    // Interactive second start: asks the running instance to come to the front.
    bool RequestRaise(int timeoutMs = 2000);
    // Unattended second start: asks the running instance to close, waits for its answer and
    // then for its lock to be released, at most timeoutMs in all. True when the lock is ours.
    bool RequestCloseAndTakeOver(int timeoutMs);
    // Starts listening for requests; needs the lock.
    bool Listen();

    // Called on the user-interface thread. onClose gets a function to call once the close has
    // been handled (the files are saved); the requester's answer is sent then.
    std::function<void()> onRaise;
    std::function<void(std::function<void()> handled)> onClose;

    QString Folder() const { return folder_; }

private:
    QString folder_;
    QString name_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};
