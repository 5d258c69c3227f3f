/*
 * Checks the report configuration file: how EncodeReportConfig lays out the fixed-size header, how
 * LoadReportConfigurationFile and SaveReportConfigurationFile handle the two name lists stored
 * after it, how ReportNameList orders and matches names, and the limits on the export directory.
 * Each test writes raw bytes with the local helpers and loads them through an OwnStore's store. It
 * then compares the record fields, the lists and the return codes: 0 for a good read, -1 for an
 * unreadable file or a failed save, and -2 for names cut short. Saves are checked by reading the
 * file back and comparing it byte for byte.
 */
#include "platform/LittleEndian.h"
#include "reports/ReportConfig.h"
#include "tests/reports/TempFiles.h"
#include "tests/store/OwnStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) { WriteTestFile(p, bytes); }
std::string ReadFile(const fs::path& p) { return ReadTestFile(p); }

// Builds one stored name entry: the name cut to kReportNameWidth bytes and padded with NULs, so an
// empty name becomes an all-NUL entry.
std::string Entry(const std::string& name)
{
    std::string e(kReportNameWidth, '\0');
    e.replace(0, std::min(name.size(), e.size()), name.substr(0, e.size()));
    return e;
}

// Copies a list in iteration order so gtest can compare it and print it.
std::vector<std::string> Names(const ReportNameList& l) { return {l.begin(), l.end()}; }

} // namespace

TEST(ReportConfig, DefaultsAndFieldOffsets)
{
    ReportConfigRecord d = DefaultReportConfig();
    uint8_t b[ReportConfigRecord::kSize];
    EncodeReportConfig(d, b);
    // The defaults encode to all zeros except bytes 4, 5 and 18, which hold 1, and byte 14, which
    // holds 2.
    for (size_t i = 0; i < sizeof b; ++i) {
        uint8_t expected = 0;
        if (i == 4 || i == 5 || i == 14 || i == 18)
            expected = i == 14 ? 2 : 1;
        EXPECT_EQ(b[i], expected) << "byte " << i;
    }

    // A field set by hand lands at its offset, little-endian.
    ReportConfigRecord r;
    // The low byte 0x04 is expected at offset 22 and the high byte 0x01 at offset 25, so printDay
    // is stored lowest byte first.
    r.printDay = 0x01020304;
    r.version = 1;
    r.buttonGroupNameCount = 3;
    r.reportGroupNameCount = -2;
    r.subtotalByPod = 1;
    r.includeAllGroups = 1;
    r.SetPodSelected(2, 3, true); // system B, node 3
    EncodeReportConfig(r, b);
    EXPECT_EQ(b[22], 4);
    EXPECT_EQ(b[25], 1);
    // The offsets checked are version at 550, the button and report group counts at 683 and 687,
    // subtotalByPod at 542 and includeAllGroups at 1081.
    EXPECT_EQ(GetLeInt32(b + 550), 1);
    EXPECT_EQ(GetLeInt32(b + 683), 3);
    EXPECT_EQ(GetLeInt32(b + 687), -2);
    EXPECT_EQ(b[542], 1);
    EXPECT_EQ(b[1081], 1);
    // Pod flags form a grid of 15 bytes per system starting at 691, so system 2, node 3 lands at
    // 691 + 15 x 1 + 2 = 708.
    EXPECT_EQ(b[691 + 15 * 1 + 2], 1);
}

TEST(ReportConfig, RoundTripKeepsReservedBytes)
{
    OwnStore own;
    // Every byte set to a different value, as a file written elsewhere might hold them.
    std::string image(ReportConfigRecord::kSize, '\0');
    // Multiplying by 7 and adding 1 gives neighbouring offsets different values, so a byte dropped
    // or taken from the wrong place shows up in the final comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 1) & 0xFF);
    image[538] = 0; // the export directory's terminator
    // Version 1 with both counts at 1 makes the loader read exactly one entry per list, and
    // clearing includeAllGroups next lets it read names at all.
    PutLeInt32(reinterpret_cast<uint8_t*>(image.data()) + 550, 1);
    PutLeInt32(reinterpret_cast<uint8_t*>(image.data()) + 683, 1);
    PutLeInt32(reinterpret_cast<uint8_t*>(image.data()) + 687, 1);
    image[1081] = 0;
    TempDir dir;
    fs::path file = dir.path / "a.rep";
    WriteFile(file, image + Entry("Wells") + Entry("Main Bar"));

    ReportConfigRecord r = DefaultReportConfig();
    ReportNameList bg, rg;
    ASSERT_EQ(LoadReportConfigurationFile(own.store, file, r, bg, rg), 0);
    // nonResetReadings is decoded from byte 13 of the header.
    EXPECT_EQ(r.nonResetReadings, image[13]);
    EXPECT_EQ(Names(bg), std::vector<std::string>{"Wells"});
    EXPECT_EQ(Names(rg), std::vector<std::string>{"Main Bar"});

    fs::path copy = dir.path / "b.rep";
    ASSERT_EQ(SaveReportConfigurationFile(own.store, copy, r, bg, rg), 0);
    // Identical files show that every header byte, field or not, survives a load followed by a
    // save.
    EXPECT_EQ(ReadFile(copy), ReadFile(file));
}

TEST(ReportConfig, LoadingNameLists)
{
    OwnStore own;
    TempDir dir;
    fs::path file = dir.path / "x.rep";
    // Encodes a default header with only the fields that steer name loading set, so the cases
    // differ only in those fields and in the bytes that follow.
    auto header = [](int32_t version, int32_t nBG, int32_t nRG, bool includeAll) {
        ReportConfigRecord r = DefaultReportConfig();
        r.version = version;
        r.buttonGroupNameCount = nBG;
        r.reportGroupNameCount = nRG;
        r.includeAllGroups = includeAll;
        std::string s(ReportConfigRecord::kSize, '\0');
        EncodeReportConfig(r, reinterpret_cast<uint8_t*>(s.data()));
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        std::vector<std::string> bg, rg;
        int32_t bgCount, rgCount;
    };
    std::string full31(31, 'N'); // no NUL at all: byte 30 is taken as the end
    // With version 1 the loader reads the counted entries, drops empty ones and lowers the count
    // to match. A short tail gives -2 with the names read so far. A negative count becomes 0.
    // Version 0 ignores the counts and reads whole entries up to the end. Setting
    // includeAllGroups, or any other version, reads no names but keeps the counts.
    const Case cases[] = {
        {"empty entry skipped, count lowered", header(1, 3, 1, false) + Entry("A") + Entry("") + Entry("B") + Entry("R"),
         0, {"A", "B"}, {"R"}, 2, 1},
        {"names cut short", header(1, 2, 1, false) + Entry("A") + std::string(10, 'x'), -2, {"A"}, {}, 1, 0},
        {"negative count reads nothing", header(1, -5, 1, false) + Entry("R"), 0, {}, {"R"}, 0, 1},
        {"version 0: entries to the end, stray bytes ignored",
         header(0, 0, 0, false) + Entry("A") + Entry("") + full31 + std::string(10, 'z'), 0,
         {"A", "", std::string(30, 'N')}, {}, 0, 0},
        {"include all reads no names", header(1, 1, 0, true) + Entry("A"), 0, {}, {}, 1, 0},
        {"other version", header(7, 1, 0, false) + Entry("A"), 0, {}, {}, 1, 0},
    };
    for (const auto& c : cases) {
        WriteFile(file, c.bytes);
        ReportConfigRecord r;
        ReportNameList bg, rg;
        // The stale "old" entry must be gone after every load, so a load replaces the lists rather
        // than adding to them.
        bg.PushFront("old");
        EXPECT_EQ(LoadReportConfigurationFile(own.store, file, r, bg, rg), c.result) << c.what;
        EXPECT_EQ(Names(bg), c.bg) << c.what;
        EXPECT_EQ(Names(rg), c.rg) << c.what;
        EXPECT_EQ(r.buttonGroupNameCount, c.bgCount) << c.what;
        EXPECT_EQ(r.reportGroupNameCount, c.rgCount) << c.what;
    }

    // A version-0 file saves as version 1 with its counts.
    WriteFile(file, header(0, 0, 0, false) + Entry("A") + Entry("B") + Entry("C") + std::string(10, 'z'));
    ReportConfigRecord r;
    ReportNameList bg, rg;
    // Version 0 leaves both counts at 0 in the record. The save must still write version 1 with a
    // button group count of 3 taken from the list, and must drop the 10 stray bytes, which the
    // size check below shows by allowing 31 bytes per entry.
    ASSERT_EQ(LoadReportConfigurationFile(own.store, file, r, bg, rg), 0);
    ASSERT_EQ(SaveReportConfigurationFile(own.store, file, r, bg, rg), 0);
    std::string saved = ReadFile(file);
    ASSERT_EQ(saved.size(), ReportConfigRecord::kSize + 3 * 31);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(saved.data());
    EXPECT_EQ(GetLeInt32(b + 550), 1);
    EXPECT_EQ(GetLeInt32(b + 683), 3);
    EXPECT_EQ(GetLeInt32(b + 687), 0);
}

TEST(ReportConfig, UnreadableFilesChangeNothing)
{
    OwnStore own;
    TempDir dir;
    ReportConfigRecord r = DefaultReportConfig();
    r.sortBy = 4;
    ReportNameList bg, rg;
    bg.PushFront("kept");
    // A missing file gives -1, and so does a file shorter than the header; neither may change the
    // record or the lists passed in.
    EXPECT_EQ(LoadReportConfigurationFile(own.store, dir.path / "missing.rep", r, bg, rg), -1);
    WriteFile(dir.path / "short.rep", std::string(100, '\1'));
    EXPECT_EQ(LoadReportConfigurationFile(own.store, dir.path / "short.rep", r, bg, rg), -1);
    EXPECT_EQ(r.sortBy, 4);
    EXPECT_EQ(Names(bg), std::vector<std::string>{"kept"});
}

// A configuration read short, as a copy that stopped early leaves it: the file as it was found
// is kept beside it once and the file is left as it is, so that the user's next save over it
// loses nothing; the next run takes the copy it finds for its own. With no room for the copy,
// nothing is saved over the file in the run.
TEST(ReportConfig, AConfigurationReadShortIsKeptBesideItOnceAndLeftAsFound)
{
    TempDir dir;
    const fs::path file = dir.path / "Weekly.rep";
    ReportConfigRecord config = DefaultReportConfig();
    config.version = 1;
    config.buttonGroupNameCount = 2;
    std::string bytes(ReportConfigRecord::kSize, '\0');
    EncodeReportConfig(config, reinterpret_cast<uint8_t*>(bytes.data()));
    // The header promises two button group names, but the second entry is cut to 30 bytes and is
    // short of a full entry, so loading returns -2 with only "Wells".
    const std::string cut = bytes + Entry("Wells") + Entry("Calls").substr(0, 30);
    WriteFile(file, cut);
    // The kept copy is named from the file name plus a suffix, and the store's currentTime is
    // pinned below so that this name is fixed.
    const std::string copy = file.string() + ".damaged-2025-12-09_1200";
    // Lists every kept copy in the directory, to show that no second copy is ever made.
    auto copies = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    };

    OwnStore run;
    run.store.currentTime = [] { return 46000.5; };
    int told = 0;
    run.store.onFileRepaired = [&told] { ++told; };
    // Two loads in one run both return -2, but the copy and the notification happen only once.
    for (int load = 0; load < 2; ++load) {
        ReportConfigRecord r;
        ReportNameList bg, rg;
        EXPECT_EQ(LoadReportConfigurationFile(run.store, file, r, bg, rg), -2);
        EXPECT_EQ(Names(bg), std::vector<std::string>{"Wells"});
    }
    EXPECT_EQ(told, 1);
    // TakeRepairedFiles reports the single copy kept, and rebuilt stays false because the file
    // itself is left as it was found.
    const std::vector<TableStore::RepairedFile> kept = run.store.TakeRepairedFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].keptCopy, copy);
    EXPECT_FALSE(kept[0].rebuilt);
    EXPECT_EQ(ReadFile(copy), cut);
    EXPECT_EQ(ReadFile(file), cut) << "left as it was found";
    EXPECT_EQ(copies(), std::vector<std::string>{copy});

    // A later run, a minute on, finds the same bytes: the copy it finds is theirs.
    OwnStore later;
    // The later run's clock reads differently, yet it reports the existing copy as its own, and
    // the directory still holds only that copy.
    later.store.currentTime = [] { return 46000.5 + 1.0 / 1440; };
    ReportConfigRecord r;
    ReportNameList bg, rg;
    EXPECT_EQ(LoadReportConfigurationFile(later.store, file, r, bg, rg), -2);
    const std::vector<TableStore::RepairedFile> again = later.store.TakeRepairedFiles();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].keptCopy, copy);
    EXPECT_EQ(copies(), std::vector<std::string>{copy});

    // Its copy kept, what was read is saved over it; the copy stays.
    ASSERT_EQ(SaveReportConfigurationFile(later.store, file, r, bg, rg), 0);
    // The save writes the loaded header with the button group count lowered to 1 at offset 683,
    // followed by the one name read.
    EXPECT_EQ(ReadFile(file), bytes.substr(0, 683) + std::string("\x01\0\0\0", 4) + bytes.substr(687) + Entry("Wells"));
    EXPECT_EQ(ReadFile(copy), cut);

    // With no room for a copy, the file is left as it was found and nothing is saved over it.
    fs::remove(copy);
    WriteFile(file, cut);
    OwnStore full;
    {
        // While in scope, FileSizeCap stops files from reaching the cut file's size, so no copy is
        // written; the repair is still reported, with an empty keptCopy.
        FileSizeCap cap(cut.size() - 1);
        EXPECT_EQ(LoadReportConfigurationFile(full.store, file, r, bg, rg), -2);
    }
    const std::vector<TableStore::RepairedFile> notKept = full.store.TakeRepairedFiles();
    ASSERT_EQ(notKept.size(), 1u);
    EXPECT_TRUE(notKept[0].keptCopy.empty());
    // With no copy kept, the save is refused even after the cap is gone, so the bytes found stay
    // in place.
    EXPECT_EQ(SaveReportConfigurationFile(full.store, file, r, bg, rg), -1);
    EXPECT_EQ(ReadFile(file), cut);
    EXPECT_TRUE(copies().empty());
}

TEST(ReportConfig, SaveReplacesLongerFileAndIncludeAll)
{
    OwnStore own;
    TempDir dir;
    fs::path file = dir.path / "s.rep";
    ReportConfigRecord r = DefaultReportConfig();
    ReportNameList bg, rg;
    for (const char* n : {"A", "B", "C", "D"})
        bg.PushFront(n);
    // Four names make this first file longer than the header alone.
    ASSERT_EQ(SaveReportConfigurationFile(own.store, file, r, bg, rg), 0);
    bg.Clear();
    r.includeAllGroups = 1;
    // With includeAllGroups set and no names, the second save must shrink the file to exactly the
    // header, leaving none of the old entries behind.
    ASSERT_EQ(SaveReportConfigurationFile(own.store, file, r, bg, rg), 0);
    EXPECT_EQ(fs::file_size(file), ReportConfigRecord::kSize);

    ReportConfigRecord back;
    bg.PushFront("x");
    // Loading this file clears the "x" already in the list and reads back both counts as 0.
    ASSERT_EQ(LoadReportConfigurationFile(own.store, file, back, bg, rg), 0);
    EXPECT_EQ(back.includeAllGroups, 1);
    EXPECT_EQ(back.buttonGroupNameCount, 0);
    EXPECT_EQ(back.reportGroupNameCount, 0);
    EXPECT_TRUE(bg.Empty());
}

TEST(ReportConfig, FailedSaveKeepsOldFile)
{
    OwnStore own;
    TempDir dir;
    fs::path file = dir.path / "k.rep";
    ReportConfigRecord r = DefaultReportConfig();
    ReportNameList bg, rg;
    bg.PushFront("Old");
    ASSERT_EQ(SaveReportConfigurationFile(own.store, file, r, bg, rg), 0);
    std::string before = ReadFile(file);
    bg.PushFront("New");
    {
        // While in scope, FailingSaves makes saves under the directory fail; the earlier file must
        // come through unchanged, with no trace of "New".
        FailingSaves failing(dir.path);
        EXPECT_EQ(SaveReportConfigurationFile(own.store, file, r, bg, rg), -1);
    }
    EXPECT_EQ(ReadFile(file), before);
}

TEST(ReportConfig, NameListOrderAndMatching)
{
    ReportNameList l;
    // PushFront puts each name first, so iteration gives the names in the reverse of the order
    // they were added.
    l.PushFront("Wells");
    l.PushFront("Calls");
    l.PushFront("Premium");
    EXPECT_EQ(Names(l), (std::vector<std::string>{"Premium", "Calls", "Wells"}));
    // Contains and RemoveFirstMatch ignore ASCII case; the second removal finds nothing and
    // returns false.
    EXPECT_TRUE(l.Contains("CALLS"));
    EXPECT_TRUE(l.RemoveFirstMatch("wells"));
    EXPECT_FALSE(l.RemoveFirstMatch("wells"));

    // Names longer than 30 characters are kept and matched on their first 30.
    std::string longName(35, 'q');
    l.PushFront(longName);
    EXPECT_EQ(l.Names().front().size(), 30u);
    EXPECT_TRUE(l.Contains(std::string(30, 'Q') + "zzz"));
    // Only ASCII letters fold: 0xE9 and 0xC9 (e acute in both cases) stay different.
    EXPECT_FALSE(ReportNamesMatch("\xE9", "\xC9"));
}

TEST(ReportConfig, ExportDirectoryCutOnCharacterBoundary)
{
    ReportConfigRecord r;
    r.SetExportDirectory(QString(600, 'd'));
    // 600 characters are cut to 512 bytes.
    EXPECT_EQ(r.ExportDirectory().size(), 512u);
    // 511 ASCII bytes then a two-byte character: it does not fit and is dropped whole.
    r.SetExportDirectory(QString(511, 'd') + QChar(0xE9));
    EXPECT_EQ(r.ExportDirectory().size(), 511u);
    r.SetExportDirectory("C:\\Reports");
    // A path with a drive letter and backslashes gives an empty usable directory, while a path
    // with slashes comes back unchanged.
    EXPECT_TRUE(UsableExportDirectory(r).isEmpty());
    r.SetExportDirectory("/srv/reports");
    EXPECT_EQ(UsableExportDirectory(r), "/srv/reports");
}
