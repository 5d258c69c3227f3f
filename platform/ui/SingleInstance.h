#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QLocalServer;
class QLocalSocket;

// What a close asked by a later start could not show: a box's caption and text.
struct CloseNote {
    QString caption;
    QString text;
    bool operator==(const CloseNote&) const = default;
};
// One line's worth of text for a note (no line break, no tab), and back; false for a line that
// is no note.
QByteArray EncodeCloseNote(const CloseNote& note);
bool DecodeCloseNote(const QByteArray& line, CloseNote& note);

// A close asked by a later (unattended) start, as the running instance is handed it.
struct CloseRequest {
    QString setupName; // the scheduled reading that asks
    int limitMs = 0;   // how long it goes on asking, from the moment the request arrived
    // False once the asker has given up or gone: the close is no longer asked, and must not happen.
    std::function<bool()> stillAsked;
    // Tells the asker what the close waits for (an open dialog, an operation under way).
    std::function<void(const QString& reason)> tellWaiting;
    // The close is about to happen: the asker waits for it now, whatever its own limit.
    std::function<void()> tellClosing;
    // The close has happened and the files are saved; `notes` is what it could not show.
    std::function<void(const std::vector<CloseNote>& notes)> answer;
};

// The single-instance rule: a lock file held with flock for the life of the process and a
// local socket, both named after the mutex, in a folder only the user can reach. The running
// instance listens on the socket; a later start asks it to come forward or to close.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class LockResult { Acquired, HeldByOther, Failed };

    explicit SingleInstance(const QString& mutexName = "CorvaneMutex", QObject* parent = nullptr);
    ~SingleInstance() override;

    // Finds (or makes) the private folder: /run/user/<uid> when it is private, else
    // /tmp/corvane-<uid>, whatever the environment says; the folder CORVANE_INSTANCE_DIR names
    // when that is set (tests). False, with Error() set, when no folder that only this user can
    // reach is to be had: then nothing else may be used.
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
    // Unattended second start for the reading `setupName`: asks the running instance to close,
    // waits at most timeoutMs for it to begin closing, then for its answer and its lock. True
    // when the lock is ours. Given up, the socket is closed, which withdraws the request.
    bool RequestCloseAndTakeOver(int timeoutMs, const QString& setupName = QString());
    // After RequestCloseAndTakeOver: what the running instance's close could not show, and the
    // last thing it said it was waiting for (empty when it never said).
    const std::vector<CloseNote>& CloseNotes() const { return closeNotes_; }
    QString WaitedFor() const { return waitedFor_; }
    // How long a close that has begun may take to answer and let go of its lock.
    static constexpr int kClosingGraceMs = 60 * 1000;
    // Starts listening for requests; needs the lock, so that a stale socket may be removed.
    bool Listen();

    // Called on the user-interface thread. onClose gets a function to call once the close has
    // really happened (the files are saved); the requester gets its answer then.
    std::function<void()> onRaise;
    // Set in an unattended run: a raise request is then answered Unattended and onRaise is not
    // called.
    bool unattended = false;
    std::function<void(CloseRequest request)> onClose;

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
    void OnCloseRequest(QLocalSocket* socket, const QByteArray& request);
    bool SendRequest(QLocalSocket& socket, const QByteArray& request, int timeoutMs);
    bool UsePrivateFolder(const QString& path);

    QString name_;
    QString folder_;
    QString error_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::vector<CloseNote> closeNotes_;
    QString waitedFor_;
};
