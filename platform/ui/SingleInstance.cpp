#include "platform/ui/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kRaise[] = "raise\n";
const char kRaised[] = "raised\n";
const char kUnattended[] = "unattended\n";
// A close request: "close", what is left of the asker's limit in ms and the setup name; then the
// answers "waiting" with what the close waits for, "closing", a "note" per box the close could not
// show, and "closed". A bare "close" line is asked without a limit.
const char kClose[] = "close";
const char kCloseLine[] = "close\n";
const char kWaiting[] = "waiting\t";
const char kClosing[] = "closing";
const char kNote[] = "note\t";
const char kClosed[] = "closed";

// Text within one line of the protocol: line breaks, tabs and '%' escaped.
QByteArray Encoded(const QString& text) { return text.toUtf8().toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~"); }

int Remaining(const QDeadlineTimer& deadline, int slice)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, slice));
}

// Requests are taken only from processes of the same user, whatever the folder allows.
bool PeerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred{};
    socklen_t len = sizeof cred;
    int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}
} // namespace

SingleInstance::SingleInstance(const QString& mutexName, QObject* parent) : QObject(parent), name_(mutexName) {}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: the next holder's listener must not lose its socket.
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool SingleInstance::IsPrivateFolder(const QString& path)
{
    struct stat st{};
    if (::lstat(path.toLocal8Bit().constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool SingleInstance::Prepare()
{
    // Chosen by the user id alone: cron gives a job no XDG_RUNTIME_DIR, and a job must still
    // find an instance started on the desktop. Tests name a folder of their own.
    const QString seam = qEnvironmentVariable("CORVANE_INSTANCE_DIR");
    if (!seam.isEmpty())
        return UsePrivateFolder(seam);
    const QString runtime = QString("/run/user/%1").arg(::getuid());
    if (IsPrivateFolder(runtime)) {
        folder_ = runtime;
        return true;
    }
    return UsePrivateFolder(QString("/tmp/corvane-%1").arg(::getuid()));
}

bool SingleInstance::UsePrivateFolder(const QString& path)
{
    if (::mkdir(path.toLocal8Bit().constData(), 0700) != 0 && errno != EEXIST) {
        error_ = QString("The folder %1 cannot be created: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A folder someone else made or can write to could hold a planted socket or lock.
    if (!IsPrivateFolder(path)) {
        error_ = QString("The folder %1 is not private to this user (it must be a directory owned by "
                         "this user with mode 0700).").arg(path);
        return false;
    }
    folder_ = path;
    return true;
}

SingleInstance::LockResult SingleInstance::TryLock()
{
    if (lockFd_ >= 0)
        return LockResult::Acquired;
    if (folder_.isEmpty() && !Prepare())
        return LockResult::Failed;
    int fd = ::open(LockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = QString("The lock file %1 cannot be opened: %2").arg(LockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return LockResult::HeldByOther;
        error_ = QString("The lock file %1 cannot be locked: %2").arg(LockPath(), QString::fromLocal8Bit(std::strerror(err)));
        return LockResult::Failed;
    }
    lockFd_ = fd;
    return LockResult::Acquired;
}

bool SingleInstance::SendRequest(QLocalSocket& socket, const QByteArray& request, int timeoutMs)
{
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    return socket.waitForBytesWritten(timeoutMs);
}

SingleInstance::RaiseAnswer SingleInstance::RequestRaise(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!SendRequest(socket, kRaise, timeoutMs))
        return RaiseAnswer::NoAnswer;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return RaiseAnswer::NoAnswer;
        socket.waitForReadyRead(Remaining(deadline, 200));
    }
    const QByteArray answer = socket.readLine();
    if (answer == kRaised)
        return RaiseAnswer::Raised;
    return answer == kUnattended ? RaiseAnswer::Unattended : RaiseAnswer::NoAnswer;
}

bool SingleInstance::RequestCloseAndTakeOver(int timeoutMs, const QString& setupName)
{
    closeNotes_.clear();
    waitedFor_.clear();
    QDeadlineTimer deadline(timeoutMs);
    // Once the running instance has begun to close, its close is waited for, not the limit.
    std::optional<QDeadlineTimer> closing;
    bool answered = false;
    // Leaving this function closes the socket, which withdraws a request still waiting.
    QLocalSocket socket;
    for (;;) {
        LockResult lock = TryLock();
        if (lock == LockResult::Acquired)
            return true;
        const QDeadlineTimer& until = closing ? *closing : deadline;
        if (lock == LockResult::Failed || until.hasExpired())
            return false;
        // Until the running instance has answered, keep asking: it may still be starting and
        // not yet listening. Once it has answered, only its lock is waited for.
        if (!answered && socket.state() != QLocalSocket::ConnectedState) {
            socket.abort();
            // What is left of the limit, so that the running instance knows when it is withdrawn.
            const QByteArray request = QByteArray(kClose) + '\t' + QByteArray::number(until.remainingTime()) + '\t' +
                                       Encoded(setupName) + '\n';
            if (closing || !SendRequest(socket, request, Remaining(until, 1000)))
                answered = closing.has_value();
        }
        if (!answered && socket.state() == QLocalSocket::ConnectedState) {
            if (!socket.canReadLine())
                socket.waitForReadyRead(Remaining(until, 200));
            while (socket.canReadLine()) {
                const QByteArray line = socket.readLine().chopped(1);
                CloseNote note;
                if (line.startsWith(kWaiting))
                    waitedFor_ = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(int(sizeof kWaiting) - 1)));
                else if (line.startsWith(kNote) && DecodeCloseNote(line.mid(int(sizeof kNote) - 1), note))
                    closeNotes_.push_back(note);
                else if (line == kClosing && !closing)
                    closing = QDeadlineTimer(kClosingGraceMs);
                else if (line == kClosed)
                    answered = true;
            }
            if (answered && !closing)
                closing = QDeadlineTimer(kClosingGraceMs);
            continue;
        }
        QThread::msleep(unsigned(Remaining(until, 50)));
    }
}

bool SingleInstance::Listen()
{
    if (lockFd_ < 0)
        return false;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    }
    // Only the holder of the lock may remove a socket left behind by an instance that died.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        error_ = QString("The socket %1 cannot be opened: %2").arg(SocketPath(), server_->errorString());
        return false;
    }
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        if (socket->canReadLine())
            OnRequest(socket);
    }
}

void SingleInstance::OnRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine())
        return;
    QByteArray request = socket->readLine();
    if (request == kRaise) {
        if (unattended) {
            socket->write(kUnattended);
            socket->flush();
            return;
        }
        if (onRaise)
            onRaise();
        socket->write(kRaised);
        socket->flush();
        return;
    }
    if (request == kCloseLine || request.startsWith(QByteArray(kClose) + '\t')) {
        OnCloseRequest(socket, request.chopped(1));
        return;
    }
    socket->abort();
}

void SingleInstance::OnCloseRequest(QLocalSocket* socket, const QByteArray& request)
{
    CloseRequest close;
    const QList<QByteArray> parts = request.split('\t');
    bool limited = false;
    if (parts.size() == 3) {
        close.limitMs = std::max(0, parts[1].toInt(&limited));
        close.setupName = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
    }
    // Given up a little before the asker gives up, so that a close never begins for nobody.
    const int margin = std::min(1000, close.limitMs / 4);
    const QDeadlineTimer until = limited ? QDeadlineTimer(close.limitMs - margin) : QDeadlineTimer(QDeadlineTimer::Forever);
    QPointer<QLocalSocket> guard(socket);
    auto send = [guard](const QByteArray& line) {
        if (!guard)
            return;
        guard->write(line);
        guard->flush();
    };
    close.stillAsked = [guard, until] {
        return guard && guard->state() == QLocalSocket::ConnectedState && !until.hasExpired();
    };
    close.tellWaiting = [send](const QString& reason) { send(QByteArray(kWaiting) + Encoded(reason) + '\n'); };
    close.tellClosing = [send] { send(QByteArray(kClosing) + '\n'); };
    close.answer = [guard, send](const std::vector<CloseNote>& notes) {
        for (const CloseNote& note : notes)
            send(QByteArray(kNote) + EncodeCloseNote(note) + '\n');
        send(QByteArray(kClosed) + '\n');
        if (!guard)
            return;
        guard->waitForBytesWritten(1000);
        guard->disconnectFromServer();
    };
    if (onClose)
        onClose(std::move(close));
    else
        close.answer({});
}

QByteArray EncodeCloseNote(const CloseNote& note) { return Encoded(note.caption) + '\t' + Encoded(note.text); }

bool DecodeCloseNote(const QByteArray& line, CloseNote& note)
{
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 2)
        return false;
    note.caption = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[0]));
    note.text = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[1]));
    return true;
}
