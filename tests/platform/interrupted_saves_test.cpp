// Saves of the platform layer stopped dead at any step: the ini files, the saved reports and
// several files saved as one are each left whole, old or new.
#include "platform/IniFile.h"
#include "platform/PreparedReportFile.h"
#include "tests/platform/InterruptedSave.h"

#include <QFile>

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
                             file.Load();
                             file.WriteString("System", "DataDir", "/srv/lounge");
                             file.Save();
                         },
                         {ini}});

    const auto frp = root / "Nightly.frp";
    ExpectWholeOldOrNew({"saved report",
                         [&] { report::SavePreparedReport(frp, Document(3)); },
                         [&] { report::SavePreparedReport(frp, Document(5)); },
                         {frp}});
    // A file that was not there before is either still missing or whole.
    const auto fresh = root / "First.frp";
    ExpectWholeOldOrNew({"new saved report", [&] { std::filesystem::remove(fresh); },
                         [&] { report::SavePreparedReport(fresh, Document(2)); }, {fresh}});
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
             SaveFilesAtomically(saves);
         },
         files},
        24);
    // Per file made, its pieces of 512 bytes (4, 5, 5) and flushed; then the three renames.
    EXPECT_EQ(steps, (1 + 4 + 1) + (1 + 5 + 1) + (1 + 5 + 1) + 3);
}
