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
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kRaise[] = "raise\n";
const char kRaised[] = "raised\n";
const char kUnattended[] = "unattended\n";
const char kClose[] = "close\n";
const char kClosed[] = "closed\n";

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
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) {
        folder_ = runtime;
        return true;
    }
    QString fallback = QString("/tmp/corvane-%1").arg(::getuid());
    if (::mkdir(fallback.toLocal8Bit().constData(), 0700) != 0 && errno != EEXIST) {
        error_ = QString("The folder %1 cannot be created: %2").arg(fallback, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A folder someone else made or can write to could hold a planted socket or lock.
    if (!IsPrivateFolder(fallback)) {
        error_ = QString("The folder %1 is not private to this user (it must be a directory owned by "
                         "this user with mode 0700).").arg(fallback);
        return false;
    }
    folder_ = fallback;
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

bool SingleInstance::SendRequest(QLocalSocket& socket, const char* request, int timeoutMs)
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

bool SingleInstance::RequestCloseAndTakeOver(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    bool answered = false;
    for (;;) {
        LockResult lock = TryLock();
        if (lock == LockResult::Acquired)
            return true;
        if (lock == LockResult::Failed || deadline.hasExpired())
            return false;
        // Until the running instance has answered, keep asking: it may still be starting and
        // not yet listening. Once it has answered, only its lock is waited for.
        if (!answered) {
            QLocalSocket socket;
            if (SendRequest(socket, kClose, Remaining(deadline, 1000))) {
                while (!deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine())
                    socket.waitForReadyRead(Remaining(deadline, 200));
                if (socket.canReadLine())
                    answered = socket.readLine() == kClosed;
            }
        }
        QThread::msleep(unsigned(Remaining(deadline, 50)));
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
    if (request == kClose) {
        QPointer<QLocalSocket> guard(socket);
        auto answer = [guard] {
            if (!guard)
                return;
            guard->write(kClosed);
            guard->waitForBytesWritten(1000);
            guard->disconnectFromServer();
        };
        if (onClose)
            onClose(answer);
        else
            answer();
        return;
    }
    socket->abort();
}
