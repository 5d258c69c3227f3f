#pragma once
// Temporary directories and a way to make saves in them fail, for the report file tests.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/cv_reportsXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        chmod(path.c_str(), 0755);
        std::filesystem::remove_all(path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline void WriteTestFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadTestFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Caps the size of every file this process writes, like a full disk, until the guard ends: a
// write that would reach past the cap is cut short there.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t maxBytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        cap.rlim_cur = maxBytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Makes the directory read-only. Root ignores that, so the size of any file written is also
// capped (like a full disk) until the guard ends.
class FailingSaves {
public:
    explicit FailingSaves(const std::filesystem::path& dir, rlim_t maxBytes = 64) : dir_(dir)
    {
        chmod(dir_.c_str(), 0555);
        if (geteuid() == 0)
            cap_.emplace(maxBytes);
    }
    ~FailingSaves()
    {
        cap_.reset();
        chmod(dir_.c_str(), 0755);
    }
    FailingSaves(const FailingSaves&) = delete;
    FailingSaves& operator=(const FailingSaves&) = delete;

private:
    std::filesystem::path dir_;
    std::optional<FileSizeCap> cap_;
};
