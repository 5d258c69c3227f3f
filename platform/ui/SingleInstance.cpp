#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Placeholder until the local socket lands: the lock alone.
SingleInstance::SingleInstance(const QString& mutexName, QObject* parent) : QObject(parent), name_(mutexName)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    folder_ = !runtime.isEmpty() ? runtime : QString("/tmp/corvane-%1").arg(getuid());
    QDir().mkpath(folder_);
}

SingleInstance::~SingleInstance()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool SingleInstance::TryLock()
{
    QString path = folder_ + "/" + name_ + ".lock";
    lockFd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return false;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::RequestRaise(int) { return false; }
bool SingleInstance::RequestCloseAndTakeOver(int) { return TryLock(); }
bool SingleInstance::Listen() { return lockFd_ >= 0; }
