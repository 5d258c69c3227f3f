/*
 * Checks the report groups file: the bytes Write produces, how Read and LoadFromFile cope with
 * cut, overlong or malformed input, and what FindByName and DeleteGroup return. The expected bytes
 * come from local helpers that build the layout by hand, so a change in the saver cannot quietly
 * change what it is checked against. A damaged file is loaded through a TableStore, which keeps a
 * copy beside it and reports that copy. The folding helpers are run against a small
 * ReportGroupInstallation; they merge single buttons into a whole POD or button group once every
 * member is present and split them out again on removal.
 */
#include "reports/ReportGroups.h"
#include "tests/reports/TempFiles.h"
#include "store/TableStore.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Written apart from the saver: little-endian by hand, names NUL-padded to 31 bytes.
std::string Le32(int32_t v)
{
    // Casting to unsigned makes the shifts well defined for negative counts, so -3 is written as
    // FD FF FF FF.
    const uint32_t u = uint32_t(v);
    // Low byte first: 0x01020304 becomes 04 03 02 01.
    return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

std::string Name31(const std::string& n)
{
    // At most 30 characters are kept, so the 31-byte field always ends with at least one NUL;
    // "Main Bar" (8 characters) gets 23 NULs.
    std::string s = n.substr(0, 30);
    s.resize(31, '\0');
    return s;
}

// One group in the file layout.
std::string GroupBytes(const std::string& name, std::vector<int32_t> bgs, std::vector<std::pair<int32_t, int32_t>> pods,
                       std::vector<std::array<int32_t, 3>> buttons)
{
    // Each group is a 31-byte name, a zero reserved word, and then the counts of button groups,
    // PODs and buttons, followed by the members in that same order. For g1 below that is 31 + 16 +
    // 2×4 + 12 = 67 bytes.
    std::string s = Name31(name) + Le32(0) + Le32(int32_t(bgs.size())) + Le32(int32_t(pods.size())) +
                    Le32(int32_t(buttons.size()));
    for (auto id : bgs)
        s += Le32(id);
    // A POD is written as two words: the system, then the POD number.
    for (auto [sys, pod] : pods)
        s += Le32(sys) + Le32(pod);
    for (auto b : buttons)
        for (auto v : b)
            s += Le32(v);
    return s;
}

// Header: version word 1, then the group count. The count is passed in separately from the groups,
// so a test can write a count that does not match them.
std::string FileBytes(int32_t count, const std::string& groups) { return Le32(1) + Le32(count) + groups; }

} // namespace

// Add returns a 1-based position, while At takes a zero-based index.
TEST(ReportGroups, FileLayoutWithThreeKindsOfMember)
{
    ReportGroups groups;
    int idx = groups.Add("Main Bar");
    ASSERT_EQ(idx, 1);
    ReportGroupRecord& g = groups.At(0);
    g.AddButtonGroup(4);
    g.AddPOD(2, 3);
    g.AddButton(1, 5, 17);
    g.AddButton(1, 5, 18);
    // A 35-character name is stored cut to 30 characters, as the expected bytes below show.
    groups.Add(std::string(35, 'x'));

    // Version 1, two groups; the PODs come before the single buttons.
    auto raw = [](std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); };
    // The second group is 30 'x', one NUL of padding, then 16 zero bytes: the reserved word and
    // three zero counts.
    const std::string expected = raw({1, 0, 0, 0, 2, 0, 0, 0}) + "Main Bar" + std::string(23, '\0') +
                                 raw({0, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  2, 0, 0, 0,   // reserved, counts
                                      4, 0, 0, 0,                                          // button group 4
                                      2, 0, 0, 0,  3, 0, 0, 0,                             // POD B3
                                      1, 0, 0, 0,  5, 0, 0, 0,  17, 0, 0, 0,               // buttons A5 17, 18
                                      1, 0, 0, 0,  5, 0, 0, 0,  18, 0, 0, 0}) +
                                 std::string(30, 'x') + std::string(1 + 16, '\0');
    EXPECT_EQ(groups.Write(), expected);

    TempDir dir;
    fs::path file = dir.path / "report_groups.db";
    // SaveToFile returns 0 on success.
    ASSERT_EQ(groups.SaveToFile(file), 0);
    ReportGroups back;
    const auto model = std::make_unique<SystemModel>();
    TableStore store(*model);
    // Loading needs a TableStore built on a SystemModel, because that store is where damaged files
    // get reported.
    ASSERT_EQ(back.LoadFromFile(store, file), 0);
    ASSERT_EQ(back.Count(), 2);
    const ReportGroupRecord& b = back.At(0);
    EXPECT_EQ(b.GetName(), "Main Bar");
    EXPECT_TRUE(b.HasButtonGroup(4));
    EXPECT_TRUE(b.HasPOD(2, 3));
    // A POD is matched by the pair in order, so (3, 2) does not match the stored (2, 3).
    EXPECT_FALSE(b.HasPOD(3, 2));
    EXPECT_TRUE(b.HasButton(1, 5, 18));
    EXPECT_EQ(back.At(1).GetName(), std::string(30, 'x'));
    // Reading and writing again gives back the same bytes, the cut name included.
    EXPECT_EQ(back.Write(), expected);
    // At checks its index against the count and throws past the end.
    EXPECT_THROW(back.At(2), std::out_of_range);
}

TEST(ReportGroups, DamagedFiles)
{
    // g1 is 67 bytes and ends with its only single button, so cutting 5 bytes lands inside that
    // button.
    std::string g1 = GroupBytes("One", {1, 2}, {}, {{1, 1, 1}});
    std::string g3 = GroupBytes("Three", {}, {{1, 2}}, {});
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        std::vector<std::string> names;
        size_t lastButtons; // single buttons of the last group kept
    };
    // The results seen here are 0 for a complete read, 4 when the groups stop early, 2 when the
    // count itself is cut, and 1 for an empty file. A group cut before its counts are complete is
    // dropped, while a group cut among its members is kept without them. A negative count reads no
    // groups and still gives 0.
    const Case cases[] = {
        {"empty name dropped", FileBytes(3, g1 + GroupBytes("", {7}, {}, {}) + g3), 0, {"One", "Three"}, 0},
        {"cut in the last group's buttons", FileBytes(2, g1 + g1.substr(0, g1.size() - 5)), 4, {"One", "One"}, 0},
        {"cut in a name: the nameless group goes", FileBytes(2, g1 + "Tw"), 4, {"One"}, 1},
        {"cut before any name", FileBytes(2, g1), 4, {"One"}, 1},
        {"count larger than the file", FileBytes(0x7FFFFFFF, g1), 4, {"One"}, 1},
        {"negative count", FileBytes(-3, g1), 0, {}, 0},
        {"short count", std::string("\1\0\0\0\2\0", 6), 2, {}, 0},
        {"empty file", std::string(), 1, {}, 0},
    };
    for (const auto& c : cases) {
        ReportGroups groups;
        // Each case reads into a fresh ReportGroups, so nothing is carried over from the case
        // before.
        EXPECT_EQ(groups.Read(c.bytes), c.result) << c.what;
        std::vector<std::string> names;
        for (const auto& g : groups.Groups())
            names.push_back(g.GetName());
        EXPECT_EQ(names, c.names) << c.what;
        // lastButtons can only be checked when at least one group was kept.
        if (!names.empty()) {
            // This is 1 when the last group's button was read whole and 0 when the cut took it.
            EXPECT_EQ(groups.Groups().back().buttons.size(), c.lastButtons) << c.what;
        }
    }

    // Saving what was read writes the count without the dropped group.
    ReportGroups groups;
    // Read skips the nameless group, so Write counts 2 groups, not 3.
    EXPECT_EQ(groups.Read(FileBytes(3, g1 + GroupBytes("", {7}, {}, {}) + g3)), 0);
    EXPECT_EQ(groups.Write(), FileBytes(2, g1 + g3));
}

// A report groups file that the next save would write shorter than it is (cut short, bytes
// after its last group, a read that fails part-way) is kept beside it and saved as it was read;
// one that loses nothing by a save is left as it is.
TEST(ReportGroups, ADamagedFileIsKeptBesideItAndSavedAsRead)
{
    const std::string g1 = GroupBytes("One", {1, 2}, {}, {{1, 1, 1}});
    const std::string g3 = GroupBytes("Three", {}, {{1, 2}}, {});
    // This is 8 + 67 + 70 bytes: the header, g1, and g3 with its one POD.
    const std::string whole = FileBytes(2, g1 + g3);
    const struct {
        const char* what;
        std::string bytes;
        int64_t failingRead; // -1: every byte reads
        bool damaged;
    } cases[] = {
        {"cut by one byte", whole.substr(0, whole.size() - 1), -1, true},
        {"a count larger than the file", FileBytes(3, g1 + g3), -1, true},
        {"a negative count before its groups", FileBytes(-3, g1), -1, true},
        {"bytes after the last group", whole + "x", -1, true},
        {"a read that fails inside the second group", whole, int64_t(8 + g1.size() + 10), true},
        {"whole", whole, -1, false},
        {"a group without a name", FileBytes(3, g1 + GroupBytes("", {7}, {}, {}) + g3), -1, false},
        {"empty", std::string(), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / "report_groups.db";
        WriteTestFile(file, c.bytes);
        const auto model = std::make_unique<SystemModel>();
        TableStore store(*model);
        // A fixed clock makes the name of the kept copy predictable; that name is built from this
        // time.
        store.currentTime = [] { return 46000.5; };
        // With -1 no read fails; otherwise reads of this file fail from that byte offset on.
        store.FailReadsFrom(file.string(), c.failingRead);
        ReportGroups groups;
        // LoadFromFile returns 0 in every one of these cases, damaged or not, so damage is seen
        // only through the repaired list.
        EXPECT_EQ(groups.LoadFromFile(store, file), 0);
        // TakeRepairedFiles hands over the record of each file that was kept as a copy and saved
        // again.
        const std::vector<TableStore::RepairedFile> repaired = store.TakeRepairedFiles();
        const fs::path copy = file.string() + ".damaged-2025-12-09_1200";
        if (c.damaged) {
            ASSERT_EQ(repaired.size(), 1u);
            EXPECT_EQ(repaired[0].path, file.string());
            EXPECT_EQ(repaired[0].keptCopy, copy.string());
            // The copy holds the bytes exactly as they were found.
            EXPECT_EQ(ReadTestFile(copy), c.bytes) << "the file as it was found";
            EXPECT_EQ(ReadTestFile(file), groups.Write()) << "saved as it was read";
        } else {
            // An undamaged file gets no copy and is not written.
            EXPECT_TRUE(repaired.empty());
            EXPECT_FALSE(fs::exists(copy));
            EXPECT_EQ(ReadTestFile(file), c.bytes);
        }
    }
}

TEST(ReportGroups, LoadAndFailedSave)
{
    TempDir dir;
    fs::path file = dir.path / "report_groups.db";
    ReportGroups groups;
    const auto model = std::make_unique<SystemModel>();
    TableStore store(*model);
    // A missing file gives 1 and leaves the groups empty.
    EXPECT_EQ(groups.LoadFromFile(store, file), 1) << "missing";
    EXPECT_EQ(groups.Count(), 0);

    groups.Add("Bar");
    ASSERT_EQ(groups.SaveToFile(file), 0);
    std::string before = ReadTestFile(file);
    // Ten more groups make the next save longer than the saved file, so a half-written save would
    // show in the bytes.
    for (int i = 0; i < 10; ++i)
        groups.Add("Another group");
    {
        // FailingSaves makes saves inside dir fail for as long as it lives; SaveToFile then
        // returns -1.
        FailingSaves failing(dir.path);
        EXPECT_EQ(groups.SaveToFile(file), -1);
    }
    // The earlier file is still there, unchanged.
    EXPECT_EQ(ReadTestFile(file), before);
}

TEST(ReportGroups, FindByNameIgnoresAsciiCase)
{
    ReportGroups groups;
    groups.Add("Patio");
    groups.Add("BAR");
    groups.Add("bar");
    // The whole name is compared without regard to ASCII case, and the first match wins: "Bar"
    // finds "BAR" at 2 before "bar" at 3. No match gives 0, and a prefix such as "Pati" does not
    // match.
    EXPECT_EQ(groups.FindByName("Bar"), 2);
    EXPECT_EQ(groups.FindByName("patio"), 1);
    EXPECT_EQ(groups.FindByName("Pati"), 0);
    groups.Add(std::string(30, 'L'));
    // The query is cut to 30 characters like a stored name, so the extra "tail" does not stop the
    // match with group 4.
    EXPECT_EQ(groups.FindByName(std::string(30, 'l') + "tail"), 4);
    // DeleteGroup takes the 1-based position and returns 0; afterwards "bar" moves up to position
    // 2.
    EXPECT_EQ(groups.DeleteGroup(2), 0);
    EXPECT_EQ(groups.FindByName("Bar"), 2);
    EXPECT_EQ(groups.At(1).GetName(), "bar");
    // A position past the end deletes nothing, so the count stays at 3.
    groups.DeleteGroup(9);
    EXPECT_EQ(groups.Count(), 3);
}

namespace {

// System 1: POD 1 with buttons in groups {5, 5, 0}, POD 2 with {5, 6}. System 2: POD 1 with {6, 5}.
ReportGroupInstallation Installation()
{
    // Each entry is a system, a POD, and the button group of each of its buttons in button order,
    // with 0 meaning no group. This puts (1,1,1), (1,1,2), (1,2,1) and (2,1,2) in group 5, and
    // (1,2,2) and (2,1,1) in group 6.
    return {{1, 1, {5, 5, 0}}, {1, 2, {5, 6}}, {2, 1, {6, 5}}};
}

// Copies the single buttons so they can be compared as one vector.
std::vector<ReportGroupButtonRecord> Buttons(const ReportGroupRecord& g) { return g.buttons; }
using B = ReportGroupButtonRecord;

} // namespace

TEST(ReportGroupFolding, SingleButtonsFoldIntoPodAndUnfold)
{
    auto inst = Installation();
    ReportGroupRecord g("G");
    AddSingleButtonMember(g, 1, 1, 1, inst);
    // Buttons 1 and 3 are two of the three buttons of POD (1,1), so they stay single.
    AddSingleButtonMember(g, 1, 1, 3, inst);
    EXPECT_FALSE(g.HasPOD(1, 1));
    // The third button completes the POD, which then replaces all three singles. Group 5 is not
    // completed, because (1,2,1) and (2,1,2) are missing.
    AddSingleButtonMember(g, 1, 1, 2, inst);
    EXPECT_TRUE(g.HasPOD(1, 1));
    EXPECT_TRUE(g.buttons.empty());

    // Removing a button from a whole POD splits the POD back into its other buttons.
    RemoveSingleButtonMember(g, 1, 1, 2, inst);
    EXPECT_FALSE(g.HasPOD(1, 1));
    EXPECT_EQ(Buttons(g), (std::vector<B>{{1, 1, 1}, {1, 1, 3}}));
}

TEST(ReportGroupFolding, SingleButtonsFoldIntoButtonGroup)
{
    auto inst = Installation();
    ReportGroupRecord g("G");
    // Group 6 has (1,2,2) and (2,1,1).
    AddSingleButtonMember(g, 1, 2, 2, inst);
    EXPECT_FALSE(g.HasButtonGroup(6));
    AddSingleButtonMember(g, 2, 1, 1, inst);
    EXPECT_TRUE(g.HasButtonGroup(6));
    EXPECT_TRUE(g.buttons.empty());

    // A button without a group never adds a group, even as the last one without.
    ReportGroupRecord h("H");
    // Button 3 of POD (1,1) has group 0, and 0 is never added as a button group. The POD is not
    // complete either, so the button stays single.
    AddSingleButtonMember(h, 1, 1, 3, inst);
    EXPECT_TRUE(h.buttonGroups.empty());
    EXPECT_EQ(Buttons(h), (std::vector<B>{{1, 1, 3}}));
}

TEST(ReportGroupFolding, RemovingUnfoldsTheButtonsOwnGroup)
{
    auto inst = Installation();
    ReportGroupRecord g("G");
    AddButtonGroupMember(g, 5, inst);
    AddButtonGroupMember(g, 6, inst);
    // Button 1 of POD 1 is in group 6 on system 2 but in group 5 on system 1: removing it on
    // system 2 unfolds group 6 only.
    RemoveSingleButtonMember(g, 2, 1, 1, inst);
    EXPECT_TRUE(g.HasButtonGroup(5));
    EXPECT_FALSE(g.HasButtonGroup(6));
    EXPECT_EQ(Buttons(g), (std::vector<B>{{1, 2, 2}}));
}

TEST(ReportGroupFolding, AddingWholeMembersRemovesCoveredSingles)
{
    auto inst = Installation();
    ReportGroupRecord g("G");
    g.AddButton(1, 1, 1);
    // AddButton keeps repeated entries as they are.
    g.AddButton(1, 1, 1); // a repeated entry from a file
    g.AddButton(1, 2, 2);
    g.AddButton(2, 1, 2);
    // Adding group 5 removes every single it covers, both copies of (1,1,1) and (2,1,2) included;
    // (1,2,2) belongs to group 6 and stays.
    AddButtonGroupMember(g, 5, inst);
    EXPECT_EQ(Buttons(g), (std::vector<B>{{1, 2, 2}}));
    // POD (1,2) covers the remaining (1,2,2).
    AddPodMember(g, 1, 2, inst);
    EXPECT_TRUE(g.buttons.empty());
    // Removing a whole POD or group takes no installation: only that entry is dropped, and no
    // single buttons come back.
    RemovePodMember(g, 1, 2);
    RemoveButtonGroupMember(g, 5);
    EXPECT_TRUE(g.pods.empty());
    EXPECT_TRUE(g.buttonGroups.empty());
}

TEST(ReportGroupFolding, UnfoldingPodAndGroupListsEachButtonOnce)
{
    auto inst = Installation();
    ReportGroupRecord g("G");
    g.AddPOD(1, 1);
    g.AddButtonGroup(5);
    RemoveSingleButtonMember(g, 1, 1, 1, inst);
    // POD (1,1) unfolds to buttons 2 and 3; group 5 unfolds to (1,1,2), (1,2,1), (2,1,2).
    EXPECT_EQ(Buttons(g), (std::vector<B>{{1, 1, 2}, {1, 1, 3}, {1, 2, 1}, {2, 1, 2}}));
    // A button that came out of the split can then be removed like any other single button.
    RemoveSingleButtonMember(g, 1, 1, 2, inst);
    EXPECT_FALSE(g.HasButton(1, 1, 2));
}
