#pragma once
#include "store/TableLock.h"
#include "store/TableStore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

// A disk that fills up: while it lives, no file of this process grows past `maxBytes`, and a
// write that would pass it is cut short.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t maxBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        cap.rlim_cur = maxBytes;
        capped_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool Capped() const { return capped_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool capped_ = false;
};

// A file that another program has open for writing, as a read-only file is to an ordinary
// user (root is not stopped by a file's mode): it can be read, but nothing can write or replace
// it while the hold lives.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path) : fd_(OpenTableFd(path.string(), TableOpen::ReadWrite)) {}
    ~HeldFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// Every file of a folder with its bytes.
inline std::map<std::string, std::vector<uint8_t>> FolderFiles(const std::filesystem::path& dir)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Every file but the ones `mayChange` names is there with the bytes it had, and no file is new.
inline void ExpectFilesKept(const std::map<std::string, std::vector<uint8_t>>& before,
                            const std::map<std::string, std::vector<uint8_t>>& after,
                            const std::set<std::string>& mayChange)
{
    for (const auto& [name, bytes] : after)
        if (!mayChange.count(name)) {
            const auto it = before.find(name);
            EXPECT_TRUE(it != before.end() && it->second == bytes) << name << " changed";
        }
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.count(name)) << name << " is gone";
}

// A case's name for gtest out of its description: its letters and digits.
inline std::string CaseName(const char* what)
{
    std::string name;
    for (; *what; ++what)
        if (std::isalnum(static_cast<unsigned char>(*what)))
            name += *what;
    return name;
}

// A data directory of its own per test, a model on the heap and a store with its registry.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        model = std::make_unique<SystemModel>();
        store = std::make_unique<TableStore>(*model);
        store->SetDataDir(dir.string());
        store->RegisterTables();
        store->currentTime = [this] { return clockValue; };
        store->onRecordWritten = [this] { ++recordsWritten; };
    }
    void TearDown() override
    {
        store.reset();
        std::filesystem::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<uint8_t> ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    // Files of the directory other than the ones named: what a failed save must not leave.
    size_t FileCount() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
    }

    template <class R>
    static std::vector<uint8_t> Encoded(const std::vector<R>& records)
    {
        std::vector<uint8_t> bytes(records.size() * R::kSize);
        for (size_t i = 0; i < records.size(); ++i)
            EncodeRecord(records[i], bytes.data() + i * R::kSize);
        return bytes;
    }

    std::filesystem::path dir;
    std::unique_ptr<SystemModel> model;
    std::unique_ptr<TableStore> store;
    TDateTime clockValue = 46000.5;
    int recordsWritten = 0;
};
