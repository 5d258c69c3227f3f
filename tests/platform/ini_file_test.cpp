/*
 * Tests the ini file class against files written byte by byte. It covers section and key lookup
 * without regard to case, edits in place that keep unknown lines, comments and a key's own
 * spelling, number parsing with defaults, and the exact bytes written back, always with CRLF line
 * ends. It also checks the two text modes: shared files read and write CP1252, while the program's
 * own file writes UTF-8 and reads CP1252 for bytes that are not valid UTF-8. A missing file loads
 * as empty, and a path that is a folder fails both load and save.
 */
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {
std::string ReadBytes(const QString& path)
{
    // Binary mode keeps CR bytes, so expected file contents can be compared exactly.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteBytes(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}
} // namespace

TEST(IniFile, ForeignContentSurvivesARewriteAndMatchingIgnoresCase)
{
    QTemporaryDir dir;
    QString path = dir.filePath("corvane.ini");
    // LF and CRLF mixed, a comment, a foreign key, a value with commas, quotes and '='.
    WriteBytes(path, "; kept\n[System]\r\nTasksFolder=%WINDIR%\\Tasks\r\nForeign=\"a, b\", c=d\n\r\n"
                     "[Ports]\r\nCOM1=/dev/ttyUSB0\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("SYSTEM", "tasksfolder", ""), "%WINDIR%\\Tasks");
    // The value comes back raw, quotes, commas and the later '=' included; only the first '='
    // splits key from value.
    EXPECT_EQ(ini.ReadString("system", "FOREIGN", ""), "\"a, b\", c=d");
    EXPECT_EQ(ini.ReadString("System", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadSection("ports"), std::vector<QString>{"COM1"});

    ini.WriteString("system", "TASKSFOLDER", "/srv/tasks"); // replaces in place, keeps the key's own spelling
    ini.WriteInteger("System", "NumberOfCCPs", 3);          // appended before the blank line
    ini.WriteString("New", "Key", "v");
    ASSERT_TRUE(ini.Save());
    // Every line, the LF-only comment included, is written back with CRLF; the new key lands after
    // the last key of its section, ahead of the blank line, and the new section goes at the end.
    EXPECT_EQ(ReadBytes(path), "; kept\r\n[System]\r\nTasksFolder=/srv/tasks\r\nForeign=\"a, b\", c=d\r\n"
                               "NumberOfCCPs=3\r\n\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\n[New]\r\nKey=v\r\n");
}

TEST(IniFile, NumbersDefaultsAndDeletion)
{
    QTemporaryDir dir;
    QString path = dir.filePath("settings.ini");
    WriteBytes(path, "[S]\r\nA= 12 \r\nB=x\r\nC=0x1F\r\nD=2.5\r\nE=\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    // Spaces around the value are trimmed for numbers and strings alike.
    EXPECT_EQ(ini.ReadInteger("S", "A", -1), 12);
    EXPECT_EQ(ini.ReadString("S", "A", ""), "12");
    // Text that is no number gives the default; a 0x prefix reads as hexadecimal, so 0x1F is 31.
    EXPECT_EQ(ini.ReadInteger("S", "B", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "C", -1), 31);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "D", 0), 2.5);
    EXPECT_TRUE(ini.ValueExists("S", "E"));
    // A key with an empty value exists and yields the empty string, not the default.
    EXPECT_EQ(ini.ReadString("S", "E", "dflt"), "");
    // A nonzero integer value such as 12 reads as true.
    EXPECT_TRUE(ini.ReadBool("S", "A", false));
    // Deleting matches section and key without regard to case.
    ini.DeleteKey("s", "a");
    EXPECT_FALSE(ini.ValueExists("S", "A"));
    ini.EraseSection("s");
    EXPECT_FALSE(ini.SectionExists("S"));

    double stamp = 46371.333333333336; // 15 digits, as the old files hold them: far below 1 ms
    ini.WriteFloat("Dates", "LastCalibrated", stamp);
    ASSERT_TRUE(ini.Save());
    IniFile again(path);
    ASSERT_TRUE(again.Load());
    // The float is written with 15 significant digits, so 46371.333333333336 is saved as
    // 46371.3333333333 and reads back within 1e-9 day.
    EXPECT_EQ(again.ReadString("Dates", "LastCalibrated", ""), "46371.3333333333");
    EXPECT_NEAR(again.ReadFloat("Dates", "LastCalibrated", 0), stamp, 1e-9);
}

TEST(IniFile, Cp1252TextRoundTripsByteForByte)
{
    QTemporaryDir dir;
    QString path = dir.filePath("customer.ini");
    const std::string bytes = "[Customer]\r\nName=Caf\xE9 M\xFC\xDF \x80 \x93q\x94\r\n";
    WriteBytes(path, bytes);
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    // The bytes are decoded as CP1252 into the text shown.
    EXPECT_EQ(ini.ReadString("Customer", "Name", ""), QString::fromUtf8("Café Müß € “q”"));
    ASSERT_TRUE(ini.Save());
    // Saving without changes writes exactly the bytes that were read.
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(IniFile, MissingFileIsEmptyAndUnreadableFileFails)
{
    QTemporaryDir dir;
    IniFile missing(dir.filePath("none.ini"));
    // A file that does not exist loads with success and holds no sections.
    EXPECT_TRUE(missing.Load());
    EXPECT_FALSE(missing.SectionExists("System"));
    IniFile folder(dir.path()); // exists but is no file
    // A path that exists but is a folder fails to load and to save.
    EXPECT_FALSE(folder.Load());
    EXPECT_FALSE(folder.Save());
}

// The program's own file is UTF-8; a file written as CP1252 by an older run still reads right.
TEST(IniFile, ProgramIniIsUtf8AndReadsAnOlderCp1252File)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.ini");
    const QString folder = QString::fromUtf8("/srv/customers/Łódź Bar €");
    IniFile ini(path, IniText::Utf8);
    ASSERT_TRUE(ini.Load());
    ini.WriteString("System", "LastDataDir", folder);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(path), "[System]\r\nLastDataDir=" + folder.toUtf8().toStdString() + "\r\n");
    IniFile again(path, IniText::Utf8);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ReadString("System", "LastDataDir", ""), folder);

    // Each case writes raw bytes and reads them in UTF-8 mode: bytes that are not valid UTF-8 are
    // taken as CP1252, valid UTF-8 as UTF-8, and plain ASCII reads the same either way.
    struct Case {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"Caf\xE9 \x80", "Caf\u00e9 \u20ac"},    // CP1252: not valid UTF-8
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\u00e9 \u20ac"}, // UTF-8
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        WriteBytes(path, std::string("[System]\r\nLastDataDir=") + c.bytes + "\r\n");
        IniFile older(path, IniText::Utf8);
        ASSERT_TRUE(older.Load());
        EXPECT_EQ(older.ReadString("System", "LastDataDir", ""), QString::fromUtf8(c.shown)) << c.bytes;
    }
    // The shared files stay CP1252 whatever their bytes look like.
    WriteBytes(path, "[S]\r\nK=\xC3\xA9\r\n");
    IniFile shared(path);
    ASSERT_TRUE(shared.Load());
    // Without the UTF-8 mode the same two bytes read as two CP1252 characters, not one.
    EXPECT_EQ(shared.ReadString("S", "K", ""), QString::fromUtf8("\u00c3\u00a9"));
}
