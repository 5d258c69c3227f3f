#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The single-instance rule: a lock file held with flock for the life of the process and a
// local socket, both named after the mutex, in a folder only the user can reach. The running
// instance listens on the socket; a later start asks it to come forward or to close.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class LockResult { Acquired, HeldByOther, Failed };

    explicit SingleInstance(const QString& mutexName = "CorvaneMutex", QObject* parent = nullptr);
    ~SingleInstance() override;

    // Finds (or makes) the private folder. False, with Error() set, when no folder that only
    // this user can reach is to be had: then nothing else may be used.
    bool Prepare();
    LockResult TryLock();
    bool HoldsLock() const { return lockFd_ >= 0; }

    enum class RaiseAnswer {
        Raised,     // the running instance came forward
        Unattended, // it is an unattended run, whose window cannot be seen
        NoAnswer,
    };
    // Interactive second start: asks the running instance to come forward. The caller ends
    // whatever the answer.
    RaiseAnswer RequestRaise(int timeoutMs = 3000);
    // Unattended second start: asks the running instance to close, waits for its answer and
    // then for its lock to be released, at most timeoutMs in all. True when the lock is ours.
    bool RequestCloseAndTakeOver(int timeoutMs);
    // Starts listening for requests; needs the lock, so that a stale socket may be removed.
    bool Listen();

    // Called on the user-interface thread. onClose gets a function to call once the close has
    // really happened (the files are saved); the requester gets its answer then.
    std::function<void()> onRaise;
    // Set in an unattended run: a raise request is then answered Unattended and onRaise is not
    // called.
    bool unattended = false;
    std::function<void(std::function<void()> answer)> onClose;

    QString Folder() const { return folder_; }
    QString SocketPath() const { return folder_ + "/" + name_; }
    QString LockPath() const { return folder_ + "/" + name_ + ".lock"; }
    QString Error() const { return error_; }

    // A folder only this user can reach: a real directory (no symbolic link) owned by the
    // user, with no access for group or others.
    static bool IsPrivateFolder(const QString& path);

private:
    void OnNewConnection();
    void OnRequest(QLocalSocket* socket);
    bool SendRequest(QLocalSocket& socket, const char* request, int timeoutMs);

    QString name_;
    QString folder_;
    QString error_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};
