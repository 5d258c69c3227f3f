// Saves of the platform layer stopped dead at any step: the ini files, the saved reports and
// several files saved as one are each left whole, old or new. And what no stop shows: each file
// is synced whole before any is renamed, and keeps its mode.
#include "platform/IniFile.h"
#include "platform/PreparedReportFile.h"
#include "tests/platform/InterruptedSave.h"

#include <QFile>
#include <sys/stat.h>

namespace {

using interrupted::ExpectWholeOldOrNew;
using interrupted::SaveCase;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

report::PreparedDocument Document(int pages)
{
    report::PreparedDocument doc;
    doc.reports.push_back({"Pouring Detail & Pour Cost", 7});
    for (int p = 0; p < pages; ++p) {
        report::PreparedPage page;
        for (int line = 0; line < 40; ++line) {
            report::PreparedItem item;
            item.y = 10 + 5 * line;
            item.w = 80;
            item.h = 4;
            item.text = QString("Kestrel Gin %1 | 4 | 0 | 0 | 20.00").arg(p * 40 + line);
            page.items.push_back(item);
        }
        doc.pages.push_back(page);
    }
    return doc;
}

// What the sync seam saw at each sync of a save: the size of the file synced, and whether every
// target still held its old bytes.
struct SyncSeen {
    off_t size;
    bool targetsOld;
};
std::vector<SyncSeen> syncsSeen;
std::vector<std::filesystem::path> syncTargets;
std::string targetsHeld;

int CountingSync(int fd)
{
    struct stat st{};
    ::fstat(fd, &st);
    bool old = true;
    for (const auto& target : syncTargets)
        old = old && interrupted::FileBytes(target) == targetsHeld;
    syncsSeen.push_back({st.st_size, old});
    return ::fsync(fd);
}

} // namespace

TEST(InterruptedSaves, IniFilesAndSavedReportsAreLeftOldOrNew)
{
    interrupted::Folder folder;
    const std::filesystem::path root = folder.path;
    const auto ini = root / "corvane.ini";
    std::string oldIni = "[System]\r\nDataDir=/srv/bar\r\n";
    for (int k = 0; k < 60; ++k)
        oldIni += "[Customer" + std::to_string(k) + "]\r\nName=Harbour Lights\r\n";
    ExpectWholeOldOrNew({"ini file",
                         [&] { WriteBytes(ini, oldIni); },
                         [&] {
                             IniFile file(QFile::decodeName(ini.c_str()));
                             EXPECT_TRUE(file.Load());
                             file.WriteString("System", "DataDir", "/srv/lounge");
                             EXPECT_TRUE(file.Save());
                         },
                         {ini}});

    const auto frp = root / "Nightly.frp";
    ExpectWholeOldOrNew({"saved report",
                         [&] { EXPECT_TRUE(report::SavePreparedReport(frp, Document(3))); },
                         [&] { EXPECT_TRUE(report::SavePreparedReport(frp, Document(5))); },
                         {frp}});
    // A file that was not there before is either still missing or whole.
    const auto fresh = root / "First.frp";
    ExpectWholeOldOrNew({"new saved report", [&] { std::filesystem::remove(fresh); },
                         [&] { EXPECT_TRUE(report::SavePreparedReport(fresh, Document(2))); }, {fresh}});
}

TEST(InterruptedSaves, FilesSavedAsOneAreEachLeftOldOrNew)
{
    interrupted::Folder folder;
    const std::filesystem::path root = folder.path;
    const std::vector<std::filesystem::path> files = {root / "a.db", root / "b.db", root / "c.db"};
    const int steps = ExpectWholeOldOrNew(
        {"three files",
         [&] {
             for (const auto& f : files)
                 WriteBytes(f, std::string(1500, 'o'));
         },
         [&] {
             std::vector<AtomicFileSave> saves;
             for (size_t i = 0; i < files.size(); ++i)
                 saves.push_back({files[i], [i](int fd) {
                                      const std::string content(2000 + 100 * i, char('A' + i));
                                      return WriteAll(fd, content.data(), content.size());
                                  }});
             EXPECT_TRUE(SaveFilesAtomically(saves));
         },
         files},
        24);
    // Per file made, its pieces of 512 bytes (4, 5, 5) and flushed; then the three renames.
    EXPECT_EQ(steps, (1 + 4 + 1) + (1 + 5 + 1) + (1 + 5 + 1) + 3);
}

TEST(InterruptedSaves, EachFileIsSyncedWholeBeforeAnyRenameAndKeepsItsMode)
{
    interrupted::Folder folder;
    const std::filesystem::path a = folder.path / "a.db", b = folder.path / "b.db";
    targetsHeld = "old";
    syncTargets = {a, b};
    for (const auto& [file, mode] : {std::pair{a, 0664}, std::pair{b, 0640}}) {
        WriteBytes(file, targetsHeld);
        ASSERT_EQ(::chmod(file.c_str(), mode_t(mode)), 0);
    }
    std::vector<AtomicFileSave> saves;
    for (const auto& [file, size] : {std::pair{a, size_t(2000)}, std::pair{b, size_t(3000)}})
        saves.push_back({file, [size](int fd) {
                             const std::string content(size, 'n');
                             return WriteAll(fd, content.data(), content.size());
                         }});
    SetSafeSaveSync(CountingSync);
    const bool saved = SaveFilesAtomically(saves);
    SetSafeSaveSync(nullptr);
    EXPECT_TRUE(saved);
    ASSERT_EQ(syncsSeen.size(), 2u) << "one sync for each file";
    EXPECT_EQ(syncsSeen[0].size, 2000);
    EXPECT_EQ(syncsSeen[1].size, 3000);
    EXPECT_TRUE(syncsSeen[0].targetsOld && syncsSeen[1].targetsOld) << "a file was renamed before every file was synced";
    struct stat st{};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(interrupted::FileBytes(b), std::string(3000, 'n'));
}

TEST(InterruptedSaves, ASyncTheSystemRefusesFailsTheSaveAndKeepsTheOldFile)
{
    interrupted::Folder folder;
    const std::filesystem::path target = folder.path / "settings.ini";
    WriteBytes(target, "old");
    // The content is written whole; then a pipe stands where the temporary file was, and the
    // system refuses to sync a pipe.
    const bool saved = SaveFileAtomically(target, [](int fd) {
        const std::string content = "new";
        int pipeEnds[2];
        if (!WriteAll(fd, content.data(), content.size()) || ::pipe(pipeEnds) != 0)
            return false;
        const bool replaced = ::dup2(pipeEnds[0], fd) == fd;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return replaced;
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(interrupted::FileBytes(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()), 1)
        << "the temporary file is gone";
}
