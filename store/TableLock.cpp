/*
 * Opens table files under the two-byte lock scheme the header describes, retrying every system
 * call that fails with EINTR. OpenTableFd either returns a descriptor that already holds its
 * locks, or closes the descriptor and returns -1 with the failing call's errno intact. Writable
 * openings loop between opening an existing file and creating a new one until one of the two
 * settles.
 */
#include "store/TableLock.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

constexpr off_t kWriterByte = std::numeric_limits<off_t>::max() - 1;
constexpr off_t kExclusiveByte = std::numeric_limits<off_t>::max() - 2;

bool SetLock(int fd, short type, off_t at)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    fl.l_pid = 0;
    // F_OFD_SETLK does not wait: a lock that conflicts with any other opening fails at once, so a
    // busy table is reported rather than waited for.
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool TakeLocks(int fd, bool exclusive, bool writer)
{
    if (exclusive)
        return SetLock(fd, F_WRLCK, kExclusiveByte);
    if (!SetLock(fd, F_RDLCK, kExclusiveByte))
        return false;
    if (writer && !SetLock(fd, F_WRLCK, kWriterByte))
        return false;
    // A writer reaches this holding the write lock on the same byte, so this turns that lock into
    // a read lock in place.
    return SetLock(fd, F_RDLCK, kWriterByte);
}

int OpenFd(const std::string& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Fail(int fd)
{
    // close may change errno, so it is saved and put back for the caller.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

} // namespace

int OpenTableFd(const std::string& path, TableOpen how, bool* created)
{
    if (created)
        *created = false;
    if (how == TableOpen::Read) {
        int fd = OpenFd(path, O_RDONLY);
        if (fd < 0)
            return -1;
        return TakeLocks(fd, false, false) ? fd : Fail(fd);
    }
    for (;;) {
        int fd = OpenFd(path, O_RDWR);
        if (fd >= 0) {
            bool exclusive = how != TableOpen::ReadWrite;
            if (!TakeLocks(fd, exclusive, true))
                return Fail(fd);
            if (how == TableOpen::Replace && ::ftruncate(fd, 0) != 0)
                return Fail(fd);
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        // O_EXCL lets only one of several racing callers create the file; the others get EEXIST
        // and go round the loop to open it as an existing file.
        fd = OpenFd(path, O_RDWR | O_CREAT | O_EXCL);
        if (fd >= 0) {
            // A file this opening created is nobody else's until it is closed.
            if (!TakeLocks(fd, true, true))
                return Fail(fd);
            if (created)
                *created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        // Created by someone else in between: open it as an existing file.
    }
}
