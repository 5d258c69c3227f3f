#pragma once
// What the fuzz targets share: a scratch folder per fuzzing process for the decoders that read a
// path, and the split of one input into several files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Made on first use and removed when the process ends normally; in memory where the system has
// a memory file system, since every save waits for the disk. The path is never destroyed: a
// static path would be destroyed before the clean-up, registered while it was being made, runs.
inline const std::filesystem::path& ScratchDir()
{
    static const std::filesystem::path* const dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ec;
        const char* base = tmp && *tmp ? tmp : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/corvane-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        auto* path = new std::filesystem::path(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return path;
    }();
    return *dir;
}

// Empties the scratch folder (sub-folders too) so that no file of an earlier input is seen.
inline void ClearScratch()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

inline std::filesystem::path WriteScratch(const std::filesystem::path& name, std::string_view bytes)
{
    const std::filesystem::path path = ScratchDir() / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// An input that holds several files: repeated [file number: 1 byte][length: 2 bytes LE][bytes].
// A length past the end takes what is left. The file number is taken modulo `files`.
struct InputFile {
    size_t number;
    std::string_view bytes;
};
inline std::vector<InputFile> SplitFiles(const uint8_t* data, size_t size, size_t files)
{
    std::vector<InputFile> out;
    size_t pos = 0;
    while (pos + 3 <= size) {
        const size_t number = data[pos] % files;
        size_t length = size_t(data[pos + 1]) | size_t(data[pos + 2]) << 8;
        pos += 3;
        if (length > size - pos)
            length = size - pos;
        out.push_back({number, std::string_view(reinterpret_cast<const char*>(data) + pos, length)});
        pos += length;
    }
    return out;
}

// The container of SplitFiles, for the seed generator.
inline void AppendFile(std::string& out, uint8_t number, std::string_view bytes)
{
    const size_t length = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
    out.push_back(char(number));
    out.push_back(char(length & 0xFF));
    out.push_back(char(length >> 8));
    out.append(bytes.substr(0, length));
}

} // namespace fuzz
