#include "platform/SafeSave.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(int fd)>& write)
{
    std::string tmpl = target.string() + ".tmpXXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    // Keep the old file's permissions where there is one; mkstemp creates 0600.
    struct stat st{};
    mode_t mode = (::stat(target.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    bool ok = write(fd) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(tmpl.c_str());
    return false;
}

bool SaveFileAtomically(const std::filesystem::path& target, const std::string& content)
{
    return SaveFileAtomically(target, [&](int fd) { return WriteAll(fd, content.data(), content.size()); });
}

bool SyncToDisk(int fd, const std::filesystem::path& folder)
{
    if (fd < 0 || ::fsync(fd) != 0)
        return false;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}
