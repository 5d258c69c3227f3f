#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one safe-save routine: the content is written to a temporary file beside the target,
// flushed, and renamed over the target only when every write succeeded, so that a failed save
// leaves the old file whole. Returns false on any failure (the target is then unchanged), also
// for a target that is there and that this user may not write, which is never replaced.
// A new file gets mode 0666 less the umask; a file replaced keeps its mode.
[[nodiscard]] bool SaveFileAtomically(const std::filesystem::path& target, const std::string& content);

// Same, for writers that produce their content piece by piece: `write` gets the open
// descriptor of the temporary file and returns false on a failed or short write.
[[nodiscard]] bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(int fd)>& write);

// The content of `source` saved as `target` the same way: a new target gets the user's mode for
// a new file, not the source's, so that a copy of a read-only file can be written. False when the
// source cannot be read or the target not written; the target is then unchanged.
[[nodiscard]] bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// Several files that belong together: every temporary file is written and flushed before any
// is renamed, so that a failed write leaves all the targets as they were. `beforeRenames`, when
// set, is then given the temporary file of each target, in their order, before the first rename,
// so that a caller can note what a stop between the renames leaves to finish; false from it
// leaves every target as it was.
struct AtomicFileSave {
    std::filesystem::path target;
    std::function<bool(int fd)> write;
};
using BeforeRenames = std::function<bool(const std::vector<std::string>& temporaries)>;
[[nodiscard]] bool SaveFilesAtomically(const std::vector<AtomicFileSave>& files,
                                       const BeforeRenames& beforeRenames = {});

// Test seam for interrupted saves: when a hook is set, it is called at every step of every
// safe save, where a test may end the process. The content then goes out in pieces of at most
// kSafeSavePieceBytes, so that steps fall inside it too. Never set in the program.
enum class SafeSaveStep {
    temporaryMade, // a temporary file was created beside its target
    pieceWritten,  // a piece of a temporary file's content was written
    flushed,       // a temporary file was written whole, flushed and closed
    renamed,       // a temporary file replaced its target
};
using SafeSaveHook = void (*)(SafeSaveStep step);
void SetSafeSaveHook(SafeSaveHook hook);
constexpr size_t kSafeSavePieceBytes = 512;

// Test seam for the sync of each temporary file before its rename, which no stopped save can
// show: when set, it is called in place of fsync. Never set in the program.
using SafeSaveSync = int (*)(int fd);
void SetSafeSaveSync(SafeSaveSync sync);

// The name of the file that a temporary file of the safe save, named `fileName`, was to replace,
// or nothing when the name is not one the safe save gives: for what a stopped save left.
std::optional<std::string> TargetOfTemporary(const std::string& fileName);

// Writes the whole buffer, retrying on EINTR and partial writes. False on failure.
[[nodiscard]] bool WriteAll(int fd, const void* data, size_t size);

// Reads the open file from where it stands to its end into `data`, retrying on EINTR. False on a
// failed read (a folder, a failing disk), which a stream would take for an empty file.
[[nodiscard]] bool ReadAll(int fd, std::string& data);

// The same into the front of `buffer`, which grows as needed and never shrinks, so that one
// buffer serves a run of files without being cleared for each; `size` receives the bytes read,
// also those before a failed read. At most `limit` bytes are read.
[[nodiscard]] bool ReadAll(int fd, std::vector<uint8_t>& buffer, size_t& size, size_t limit = SIZE_MAX);

// Waits until the open file's data, and the folder entry of a file just created in `folder`,
// are on the disk. False when the system says they may not be.
[[nodiscard]] bool SyncToDisk(int fd, const std::filesystem::path& folder);
