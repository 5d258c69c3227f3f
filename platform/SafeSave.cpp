#include "platform/SafeSave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<SafeSaveHook> stepHook{nullptr};
std::atomic<SafeSaveSync> syncSeam{nullptr};
// The temporary file being filled on this thread, whose writes are steps of its save.
thread_local int savingFd = -1;

void Step(SafeSaveStep step)
{
    if (SafeSaveHook hook = stepHook.load(std::memory_order_acquire))
        hook(step);
}

int SyncTemporary(int fd)
{
    const SafeSaveSync sync = syncSeam.load(std::memory_order_acquire);
    return sync ? sync(fd) : ::fsync(fd);
}

// A name no other file has, made the way mkstemp makes its own.
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string kTemporaryMark = ".tmp";
constexpr size_t kTemporaryLetters = 6;

std::string TemporaryName(const std::filesystem::path& target)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = target.string() + kTemporaryMark;
    for (size_t i = 0; i < kTemporaryLetters; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// The temporary file that will replace `target`. A file that replaces an existing one takes that
// file's mode; a new one is made 0666 and the system takes the umask (and a folder's default
// ACL) off it, as for any file a program makes.
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& temporary)
{
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    const mode_t made = replacing ? (S_IRUSR | S_IWUSR) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, made);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && replacing)
            ::fchmod(fd, st.st_mode & 07777);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::optional<std::string> TargetOfTemporary(const std::string& fileName)
{
    const size_t suffix = kTemporaryMark.size() + kTemporaryLetters;
    if (fileName.size() <= suffix || fileName.compare(fileName.size() - suffix, kTemporaryMark.size(), kTemporaryMark) != 0)
        return std::nullopt;
    const std::string letters = fileName.substr(fileName.size() - kTemporaryLetters);
    if (letters.find_first_not_of(kLetters) != std::string::npos)
        return std::nullopt;
    return fileName.substr(0, fileName.size() - suffix);
}

void SetSafeSaveHook(SafeSaveHook hook) { stepHook.store(hook, std::memory_order_release); }
void SetSafeSaveSync(SafeSaveSync sync) { syncSeam.store(sync, std::memory_order_release); }

namespace {

// Reads to the end, or `limit` bytes, into the front of `buffer`, which grows as needed and
// never shrinks.
template <class Bytes>
bool ReadToEnd(int fd, Bytes& buffer, size_t& size, size_t limit = SIZE_MAX)
{
    size = 0;
    // Room for the whole file and the read that finds its end, which a regular file announces.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        buffer.resize(std::max(buffer.size(), std::min(size_t(st.st_size) + 1, limit)));
    while (size < limit) {
        if (size == buffer.size())
            buffer.resize(std::min(std::max<size_t>(buffer.size() * 2, 65536), limit));
        const ssize_t n = ::read(fd, buffer.data() + size, std::min(buffer.size(), limit) - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        size += size_t(n);
    }
    return true;
}

} // namespace

bool ReadAll(int fd, std::string& data)
{
    data.clear();
    size_t size = 0;
    const bool read = ReadToEnd(fd, data, size);
    data.resize(size);
    return read;
}

bool ReadAll(int fd, std::vector<uint8_t>& buffer, size_t& size, size_t limit)
{
    return ReadToEnd(fd, buffer, size, limit);
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const bool stepped = fd == savingFd && stepHook.load(std::memory_order_acquire);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, stepped ? std::min(size, kSafeSavePieceBytes) : size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
        if (stepped)
            Step(SafeSaveStep::pieceWritten);
    }
    return true;
}

bool SaveFilesAtomically(const std::vector<AtomicFileSave>& files, const BeforeRenames& beforeRenames)
{
    // The rename needs only the folder: a file the user has made read-only would be replaced.
    for (const AtomicFileSave& file : files)
        if (::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
            return false;
    std::vector<std::string> temporaries;
    bool ok = true;
    for (const AtomicFileSave& file : files) {
        std::string temporary;
        const int fd = CreateTemporaryBeside(file.target, temporary);
        if (fd < 0) {
            ok = false;
            break;
        }
        temporaries.push_back(temporary);
        Step(SafeSaveStep::temporaryMade);
        savingFd = fd;
        bool written = file.write(fd) && SyncTemporary(fd) == 0;
        savingFd = -1;
        written = (::close(fd) == 0) && written;
        if (!written) {
            ok = false;
            break;
        }
        Step(SafeSaveStep::flushed);
    }
    if (ok && beforeRenames)
        ok = beforeRenames(temporaries);
    // A rename within one folder fails only when something other than a file stands at the
    // target; the files renamed before it then stay new.
    size_t renamed = 0;
    while (ok && renamed < files.size()) {
        ok = ::rename(temporaries[renamed].c_str(), files[renamed].target.c_str()) == 0;
        if (ok) {
            ++renamed;
            Step(SafeSaveStep::renamed);
        }
    }
    for (size_t i = renamed; i < temporaries.size(); ++i)
        ::unlink(temporaries[i].c_str());
    return ok;
}

bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(int fd)>& write)
{
    return SaveFilesAtomically({{target, write}});
}

bool SaveFileAtomically(const std::filesystem::path& target, const std::string& content)
{
    return SaveFileAtomically(target, [&](int fd) { return WriteAll(fd, content.data(), content.size()); });
}

bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool copied = SaveFileAtomically(target, [in](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            if (!WriteAll(fd, buffer, size_t(n)))
                return false;
        }
    });
    ::close(in);
    return copied;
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
