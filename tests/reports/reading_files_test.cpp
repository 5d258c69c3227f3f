/*
 * Checks the fixed byte layouts of the reading setup record, the button record and the reading
 * file header against bytes placed by hand, decoding them and encoding them back to the same
 * bytes. The setup record comes in two lengths: 1303 bytes in the older layout and 1591 in the
 * current one. Reading the older one yields a current record that writes back at 1591. Helpers put
 * little-endian integers, doubles and text at chosen offsets. ReadSetup feeds bytes through a
 * QBuffer to ReadReadingSetupRecord, which returns the byte count read or a negative result for
 * short input.
 */
#include "ReadingFileGen.h"
#include "reports/ReadingFiles.h"
#include "tests/store/OwnStore.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Fixture bytes are placed by hand at their offsets, apart from the record code.
void Le32(QByteArray& b, int at, uint32_t v)
{
    // Least significant byte first, so 3004 (0x0BBC) goes in as BC, 0B, 00, 00.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Le64(QByteArray& b, int at, double d)
{
    // memcpy copies out the double's bit pattern; the low 32 bits go first, in the same order Le32
    // uses.
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    Le32(b, at, uint32_t(bits));
    Le32(b, at + 4, uint32_t(bits >> 32));
}
// Copies the characters without their terminating NUL; the zero-filled array supplies the end.
void Text(QByteArray& b, int at, const char* s) { std::memcpy(b.data() + at, s, std::strlen(s)); }
// Gives a float's raw bits so that Le32 can place them.
uint32_t F32Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

QByteArray SetupFixture()
{
    // Fields up to offset 1175, then 26 system flags and 26 × 15 POD flags: 1175 + 26 + 390 =
    // 1591.
    QByteArray b(1591, '\0');
    b[0] = 1;                     // Monday
    b[6] = 2;                     // Sunday, a flag value other than 1
    Le32(b, 7, 15);               // day of month
    Le32(b, 11, 3004);            // 4:30
    b[15] = 1;                    // automatic
    Le32(b, 16, 7);               // price level id
    Text(b, 20, "HAPPY HOUR");
    b[100] = 'x';                 // a byte behind the name's NUL, kept as stored
    b[148] = 1;                   // reset tallies
    b[149] = 0;
    Text(b, 150, "Weekly Bar");
    // The older fixture stores 0 here and reads as 1303 bytes; this one stores 1 and reads as
    // 1591.
    Le32(b, 1154, 1);
    Le64(b, 1158, 46000.25);
    Le64(b, 1166, 45999.5);
    b[1174] = 0;
    // System flags sit at 1175 + system index, so index 1 is system B.
    b[1175 + 1] = 1;              // system B
    // POD flags sit at 1201 + 15 × system index + POD index, so this one is pods[1][2].
    b[1201 + 15 * 1 + 2] = 1;     // system B, POD 3
    b[1201 + 15 * 25 + 14] = 1;   // system Z, POD 15
    return b;
}

int ReadSetup(const QByteArray& bytes, ReadingSetupRecord& out)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    return ReadReadingSetupRecord(buf, out);
}

TEST(ReadingSetupRecord, DecodesEveryFieldAtItsOffsetAndWritesTheSameBytesBack)
{
    QByteArray fixture = SetupFixture();
    ReadingSetupRecord s;
    // The result is the number of bytes consumed.
    ASSERT_EQ(ReadSetup(fixture, s), 1591);
    EXPECT_EQ(s.days[0], 1);
    EXPECT_EQ(s.days[6], 2);
    EXPECT_EQ(s.dayOfMonth, 15);
    EXPECT_EQ(s.startTime, 3004);
    EXPECT_EQ(s.automatic, 1);
    EXPECT_EQ(s.priceShiftId, 7);
    EXPECT_EQ(s.PriceShiftName(), "HAPPY HOUR");
    EXPECT_EQ(s.resetTallies, 1);
    EXPECT_EQ(s.ReportConfigName(), "Weekly Bar");
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.lastReadingTime, 46000.25);
    EXPECT_EQ(s.lastReportTime, 45999.5);
    EXPECT_EQ(s.systems[1], 1);
    EXPECT_EQ(s.pods[1][2], 1);
    EXPECT_EQ(s.pods[25][14], 1);

    // Encoding again must match every byte, including the stray 'x' after the name.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteReadingSetupRecord(out, s));
    EXPECT_EQ(out.data(), fixture);
}

TEST(ReadingSetupRecord, OlderLayoutBecomesTheCurrentOneWithSystemsAToH)
{
    // 8 system flags at 1175 and 8 × 15 POD flags from 1183: 1183 + 120 = 1303.
    QByteArray old(1303, '\0');
    Le32(old, 11, 523);
    Le32(old, 1154, 0);
    old[1175 + 0] = 1;             // system A
    old[1175 + 7] = 1;             // system H
    old[1183 + 15 * 7 + 14] = 1;   // system H, POD 15
    old[1183 + 3] = 1;             // system A, POD 4
    ReadingSetupRecord s;
    ASSERT_EQ(ReadSetup(old, s), 1303);
    // Version comes back as 1 although 0 was stored, since the record is now in the current
    // layout.
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.startTime, 523);
    EXPECT_EQ(s.systems[0], 1);
    EXPECT_EQ(s.systems[7], 1);
    EXPECT_EQ(s.pods[7][14], 1);
    EXPECT_EQ(s.pods[0][3], 1);
    int others = 0;
    for (int sys = 8; sys < 26; ++sys) {
        others += s.systems[sys];
        for (int p = 0; p < 15; ++p)
            others += s.pods[sys][p];
    }
    EXPECT_EQ(others, 0);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteReadingSetupRecord(out, s));
    // Written again at the current length.
    EXPECT_EQ(out.data().size(), 1591);
}

TEST(ReadingSetupRecord, ShortFilesGiveTheirResultAndAZeroRecord)
{
    QByteArray current = SetupFixture();
    QByteArray old(1303, '\0');
    old[0] = 1;
    // Cut before the system flags, empty, one byte short of the older length and one byte short of
    // the current length; each has its own negative result.
    struct Case {
        QByteArray bytes;
        int result;
    } cases[] = {
        {current.left(1174), -1},
        {QByteArray(), -1},
        {old.left(1302), -2},
        {current.left(1590), -3},
    };
    for (const Case& c : cases) {
        ReadingSetupRecord s;
        // Set beforehand so that the check below shows a failed read still leaves a zero record.
        s.dayOfMonth = 9;
        EXPECT_EQ(ReadSetup(c.bytes, s), c.result) << c.bytes.size();
        EXPECT_TRUE(s == ReadingSetupRecord{}) << c.bytes.size();
    }
}

TEST(ReadingSetupRecord, AnOlderFileBecomesACurrentOneWhenSavedAgain)
{
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath("Old bar.red");
    QByteArray old(1303, '\0');
    old[1175] = 1;
    readinggen::Write(dir.path(), "Old bar.red", old);
    OwnStore own;
    ReadingSetupRecord s;
    // The older file reads as 1303 bytes; saving it writes the 1591-byte layout.
    ASSERT_EQ(ReadReadingSetupFile(own.store, path, s), 1303);
    ASSERT_TRUE(SaveReadingSetupFile(own.store, path, s));
    EXPECT_EQ(QFileInfo(path).size(), 1591);
    ReadingSetupRecord again;
    ASSERT_EQ(ReadReadingSetupFile(own.store, path, again), 1591);
    EXPECT_TRUE(again == s);
    EXPECT_EQ(again.systems[0], 1);
    // A file that does not exist gives kReadingSetupFileMissing.
    EXPECT_EQ(ReadReadingSetupFile(own.store, QDir(dir.path()).filePath("none.red"), again), kReadingSetupFileMissing);
}

TEST(ReadingButtonRecord, DecodesEveryFieldAtItsOffsetAndWritesTheSameBytesBack)
{
    // A button record is 187 bytes.
    QByteArray b(187, '\0');
    Text(b, 0, "Kestrel Gin");
    Text(b, 31, "Well");
    Le32(b, 62, 2);
    Le32(b, 66, 15);
    Le32(b, 70, 256);
    Le32(b, 74, 10);
    Le32(b, 78, 20);
    Le32(b, 82, uint32_t(-3));
    Le32(b, 86, F32Bits(4.5f));
    Le32(b, 94, F32Bits(6.25f));
    Le32(b, 98, 1);
    Le32(b, 114, 9);
    Le32(b, 118, F32Bits(30.0f));
    // Each ingredient's amounts take 12 bytes, three floats, so 118 + 48 + 8 is amounts[4][2].
    Le32(b, 118 + 12 * 4 + 8, F32Bits(2.5f)); // ingredient 5, pour size 3
    b[178] = 1;
    Le32(b, 179, F32Bits(0.04f));
    Le32(b, 183, F32Bits(750.0f));

    ReadingButtonRecord r = ReadingButtonRecord::Decode(reinterpret_cast<const uint8_t*>(b.constData()));
    EXPECT_EQ(r.ItemName(), "Kestrel Gin");
    EXPECT_EQ(r.ButtonGroupName(), "Well");
    EXPECT_EQ(r.system, 2);
    EXPECT_EQ(r.pod, 15);
    EXPECT_EQ(r.button, 256);
    EXPECT_EQ(r.pours[1], 20);
    EXPECT_EQ(r.pours[2], -3);
    EXPECT_EQ(r.prices[0], 4.5f);
    EXPECT_EQ(r.prices[2], 6.25f);
    EXPECT_EQ(r.ingredientRecords[0], 1);
    EXPECT_EQ(r.ingredientRecords[4], 9);
    EXPECT_EQ(r.amounts[0][0], 30.0f);
    EXPECT_EQ(r.amounts[4][2], 2.5f);
    EXPECT_EQ(r.isCocktail, 1);
    EXPECT_EQ(r.costPerUnit, 0.04f);
    EXPECT_EQ(r.bottleSize, 750.0f);

    QByteArray again(187, '\0');
    r.Encode(reinterpret_cast<uint8_t*>(again.data()));
    EXPECT_EQ(again, b);
}

TEST(ReadingButtonRecord, NamesWithoutTerminatorAreCutAtTheirWidth)
{
    QByteArray b(187, 'A');
    ReadingButtonRecord r = ReadingButtonRecord::Decode(reinterpret_cast<const uint8_t*>(b.constData()));
    // With no NUL anywhere, all 31 bytes of each name field come out as the name.
    EXPECT_EQ(r.ItemName().size(), 31u);
    EXPECT_EQ(r.ButtonGroupName().size(), 31u);
    r.SetItemName(std::string(40, 'B'));
    // Writing keeps 30 characters, one fewer than the field's width.
    EXPECT_EQ(r.ItemName(), std::string(30, 'B'));
}

TEST(ReadingFileHeaderRecord, PinsItsOwnFieldsAndEmbedsTheSetupAt1037)
{
    ReadingFileHeaderRecord h;
    h.readingTime = 39146.1666666667;
    h.status = 40;
    h.SetSetupName("Nightly");
    ReadSetup(SetupFixture(), h.setup);
    // kSize is 2628 = 1037 + 1591, with the setup record filling the tail.
    QByteArray bytes(int(ReadingFileHeaderRecord::kSize), '\0');
    h.Encode(reinterpret_cast<uint8_t*>(bytes.data()));

    QByteArray expect(2628, '\0');
    Le64(expect, 0, 39146.1666666667);
    Le32(expect, 8, 40);
    Text(expect, 12, "Nightly");
    expect.replace(1037, 1591, SetupFixture());
    EXPECT_EQ(bytes, expect);
}

TEST(ReadingFileHeaderRecord, ReadsFilesWithEitherSetupLayoutAndReportsItsResults)
{
    QTemporaryDir dir;
    readinggen::Reading current;
    current.readingTime = EncodeDate(2007, 3, 5) + EncodeTime(4, 0, 0);
    current.status = 3;
    current.records.push_back(readinggen::Brand(1, 1, 1, "Kestrel Gin", "Well", 4, 5, 30, 0.02f));
    readinggen::Reading old = current;
    old.olderSetup = true;
    old.setupName = "Old";
    QString currentPath = readinggen::Write(dir.path(), current);
    readinggen::Write(dir.path(), old);
    EXPECT_TRUE(currentPath.endsWith("Nightly(2007-03-05_0400).cvd")) << currentPath.toStdString();

    ReadingFileHeaderRecord h;
    // With true, the bare name is looked up in the given folder; the next call passes a full path
    // with false and an empty folder.
    ASSERT_EQ(ReadReadingFileHeader("Nightly(2007-03-05_0400).cvd", h, true, dir.path()), 0);
    EXPECT_EQ(h.status, 3);
    EXPECT_EQ(h.SetupName(), "Nightly");
    EXPECT_EQ(h.setup.PriceShiftName(), "REGULAR");
    ASSERT_EQ(ReadReadingFileHeader(QDir(dir.path()).filePath("Old(2007-03-05_0400).cvd"), h, false, ""), 0);
    EXPECT_EQ(h.SetupName(), "Old");
    EXPECT_EQ(h.setup.version, 1);
    EXPECT_EQ(h.setup.systems[0], 0);
    EXPECT_EQ(h.setup.PriceShiftName(), "REGULAR");

    // The result is 1 for a missing file, 2 when the file ends before the setup record at 1037,
    // and 0 when it holds the header fields but not the whole setup, which then comes back zero.
    EXPECT_EQ(ReadReadingFileHeader("missing.cvd", h, true, dir.path()), 1);
    readinggen::Write(dir.path(), "short.cvd", readinggen::Bytes(current).left(1036));
    EXPECT_EQ(ReadReadingFileHeader("short.cvd", h, true, dir.path()), 2);
    readinggen::Write(dir.path(), "cut.cvd", readinggen::Bytes(current).left(2000));
    ASSERT_EQ(ReadReadingFileHeader("cut.cvd", h, true, dir.path()), 0);
    EXPECT_EQ(h.status, 3);
    EXPECT_TRUE(h.setup == ReadingSetupRecord{});
}

TEST(ReadingFileNames, AreFormedFromTheStartTimeAndRebuiltFromTheListCells)
{
    // Just below a whole minute: the stored double must still name 04:00.
    TDateTime t = EncodeDate(2007, 3, 5) + EncodeTime(4, 0, 0) - 1e-10;
    // 1e-10 of a day is under ten microseconds; the name must still round to 04:00 and not fall
    // back to 03:59.
    EXPECT_EQ(ReadingFileName("Bar", t), "Bar(2007-03-05_0400).cvd");
    EXPECT_EQ(ListedReadingFileName("Bar", true, "03/05/2007", "04:00"), "Bar(2007-03-05_0400).cvd");
    // With false, the date and time cells are left out and the name is only the setup name.
    EXPECT_EQ(ListedReadingFileName("Bar", false, "03/05/2007", "04:00"), "Bar.cvd");
}

} // namespace
