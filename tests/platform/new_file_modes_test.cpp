// The mode of what the safe save writes: a new file gets the user's mode for new files (0666 less
// the umask), a file it replaces keeps its own, and a copy is the user's to change whatever the
// mode of its source.
#include "platform/IniFile.h"
#include "platform/SafeSave.h"
#include "tests/platform/NoModeOverride.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Sets the process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

void WriteBytes(const fs::path& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(NewFileModes, ANewFileGetsTheUmasksModeAndAReplacedFileKeepsItsOwn)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path dir = QFile::encodeName(temp.path()).toStdString();
    // A read-only source: its copy must still be the user's to write.
    const fs::path source = dir / "source.db";
    WriteBytes(source, "source bytes", 0444);

    const struct {
        mode_t umask, made;
    } cases[] = {{077, 0600}, {022, 0644}, {002, 0664}, {027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask);
        const fs::path sub = dir / std::to_string(c.umask);
        fs::create_directory(sub);
        Umask mask(c.umask);

        ASSERT_TRUE(SaveFileAtomically(sub / "report_groups.db", std::string("groups")));
        EXPECT_EQ(ModeOf(sub / "report_groups.db"), c.made);

        IniFile ini(QFile::decodeName((sub / "settings.ini").c_str()));
        ini.WriteString("System", "ComPort", "1");
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(ModeOf(sub / "settings.ini"), c.made);

        ASSERT_TRUE(CopyFileAtomically(source, sub / "copy.db"));
        EXPECT_EQ(ModeOf(sub / "copy.db"), c.made);
        std::ifstream in(sub / "copy.db", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "source bytes");

        // Replaced under this umask, each keeps the mode it had, however it differs.
        for (const mode_t kept : {mode_t(0640), mode_t(0666), mode_t(0600)}) {
            WriteBytes(sub / "corvane.ini", "[System]\r\n", kept);
            IniFile replaced(QFile::decodeName((sub / "corvane.ini").c_str()));
            ASSERT_TRUE(replaced.Load());
            replaced.WriteString("System", "LastDataDir", "/srv/bar");
            ASSERT_TRUE(replaced.Save());
            EXPECT_EQ(ModeOf(sub / "corvane.ini"), kept);
        }
        // No temporary file is left beside the targets.
        for (const auto& entry : fs::directory_iterator(sub))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

std::string BytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file the user made read-only is refused by every kind of safe save, as its own rename would
// replace it; a save of several files that holds one such file replaces none of them.
TEST(NewFileModes, AFileTheUserMayNotWriteIsNotReplaced)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path dir = QFile::encodeName(temp.path()).toStdString();
    WriteBytes(dir / "source.db", "source bytes", 0644);
    const struct {
        const char* what;
        std::function<bool(const fs::path&)> save;
    } savers[] = {
        {"whole content", [](const fs::path& p) { return SaveFileAtomically(p, std::string("new")); }},
        {"ini file",
         [](const fs::path& p) {
             IniFile ini(QFile::decodeName(p.c_str()));
             EXPECT_TRUE(ini.Load());
             ini.WriteString("System", "ComPort", "2");
             return ini.Save();
         }},
        {"copy", [&](const fs::path& p) { return CopyFileAtomically(dir / "source.db", p); }},
        {"with a writable file",
         [&](const fs::path& p) {
             return SaveFilesAtomically({{dir / "writable.db", [](int fd) { return WriteAll(fd, "new", 3); }},
                                         {p, [](int fd) { return WriteAll(fd, "new", 3); }}});
         }},
    };
    NoModeOverride user;
    ASSERT_TRUE(user.Lowered());
    for (const auto& s : savers) {
        SCOPED_TRACE(s.what);
        for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0555)}) {
            WriteBytes(dir / "writable.db", "old", 0644);
            WriteBytes(dir / "settings.ini", "[System]\r\nComPort=1\r\n", mode);
            EXPECT_FALSE(s.save(dir / "settings.ini")) << std::oct << mode;
            ASSERT_EQ(::chmod((dir / "settings.ini").c_str(), 0644), 0);
            EXPECT_EQ(BytesOf(dir / "settings.ini"), "[System]\r\nComPort=1\r\n");
            EXPECT_EQ(BytesOf(dir / "writable.db"), "old");
        }
        // Once the user may write it, the same save replaces it.
        EXPECT_TRUE(s.save(dir / "settings.ini"));
        EXPECT_NE(BytesOf(dir / "settings.ini"), "[System]\r\nComPort=1\r\n");
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(NewFileModes, ACopyOfAFileThatCannotBeReadFailsAndLeavesTheTargetAsItWas)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path dir = QFile::encodeName(temp.path()).toStdString();
    WriteBytes(dir / "target.db", "old", 0644);
    EXPECT_FALSE(CopyFileAtomically(dir / "missing.db", dir / "target.db"));
    // A folder opens but gives no bytes to read.
    fs::create_directory(dir / "folder.db");
    EXPECT_FALSE(CopyFileAtomically(dir / "folder.db", dir / "target.db"));
    std::ifstream in(dir / "target.db", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

} // namespace
