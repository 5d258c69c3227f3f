#pragma once
// Saves stopped dead in a child process: the safe-save routine's test hook kills the child with
// SIGKILL at a chosen step (a step picked from a seed, so that a failure repeats), and the test
// then reads what is left on the disk, as after a crash or a power cut of the program.
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace interrupted {

// A folder of its own, in memory where the system has a memory file system: what a stopped
// save leaves does not depend on the disk, and every save waits for the disk otherwise.
struct Folder {
    QTemporaryDir temp{QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/corvane-saves-XXXXXX")
                                                  : QDir::tempPath() + "/corvane-saves-XXXXXX"};
    std::filesystem::path path = QFile::encodeName(temp.path()).toStdString();
};

// The child's count of the steps it went through, and the step at which it is stopped (0: none).
inline int stepsSeen = 0;
inline int stopAtStep = 0;

inline void CountOrStop(SafeSaveStep)
{
    ++stepsSeen;
    if (stepsSeen == stopAtStep)
        ::raise(SIGKILL);
}

// Runs `save` in a child stopped at `stopAt` (0: let it finish). Returns the steps the child went
// through when it finished, -1 when it was killed, -2 when it ended any other way.
inline int RunChild(const std::function<void()>& save, int stopAt)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -2;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -2;
    if (pid == 0) {
        ::close(fds[0]);
        stepsSeen = 0;
        stopAtStep = stopAt;
        SetSafeSaveHook(CountOrStop);
        save();
        const int32_t steps = stepsSeen;
        const bool sent = ::write(fds[1], &steps, sizeof steps) == ssize_t(sizeof steps);
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    int32_t steps = -2;
    if (::read(fds[0], &steps, sizeof steps) != ssize_t(sizeof steps))
        steps = -2;
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? steps : -2;
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One whole-file write to interrupt: `prepare` puts the old files in place (called before every
// run), `save` writes them anew, `files` are the paths the save replaces.
struct SaveCase {
    std::string what;
    std::function<void()> prepare;
    std::function<void()> save;
    std::vector<std::filesystem::path> files;
    // A table save holds a missing table by creating it empty, which loads as the same empty
    // table: for these an empty file stands for a missing one.
    bool emptyIsMissing = false;
};

// Stops the save at its first and last step and at steps drawn from seeds 1..seeds; after each
// stop every file must hold its old bytes or its new bytes, nothing between. Returns the steps
// of a whole save.
inline int ExpectWholeOldOrNew(const SaveCase& c, int seeds = 12)
{
    SCOPED_TRACE(c.what);
    c.prepare();
    std::map<std::filesystem::path, std::string> before;
    for (const auto& f : c.files)
        before[f] = FileBytes(f);
    const int steps = RunChild(c.save, 0);
    EXPECT_GT(steps, 0) << "the save did not finish, or made no safe save";
    if (steps <= 0)
        return steps;
    std::map<std::filesystem::path, std::string> after;
    for (const auto& f : c.files) {
        after[f] = FileBytes(f);
        EXPECT_TRUE(after[f] != before[f]) << f << ": the save changed nothing, so the test proves nothing";
    }

    std::vector<std::pair<uint32_t, int>> stops = {{0, 1}, {0, steps}};
    for (uint32_t seed = 1; seed <= uint32_t(seeds); ++seed)
        stops.push_back({seed, 1 + int(std::mt19937(seed)() % uint32_t(steps))});
    for (const auto& [seed, step] : stops) {
        c.prepare();
        const int result = RunChild(c.save, step);
        EXPECT_EQ(result, -1) << "not stopped at seed " << seed << ", step " << step << " of " << steps;
        for (const auto& f : c.files) {
            const std::string now = FileBytes(f);
            const bool old = now == before[f] || (c.emptyIsMissing && now.empty() && before[f] == "<missing>");
            EXPECT_TRUE(old || now == after[f])
                << f << " is neither old nor new after a stop at step " << step << " of " << steps << " (seed "
                << seed << "): " << now.size() << " bytes";
        }
    }
    return steps;
}

} // namespace interrupted
