// The stored readings without a window: the list's names, order and hints, and the range
// dialog's From and To lists.
#include "reports/StoredReadings.h"

#include "ReadingFileGen.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using readinggen::Reading;

namespace {

const TDateTime kMar5 = EncodeDate(2007, 3, 5);
TDateTime At(int h, int m, int s, int ms = 0) { return kMar5 + EncodeTime(h, m, s, ms); }

StoredReading Stored(const QString& file, const std::string& setup, TDateTime time, TDateTime last)
{
    StoredReading r;
    r.fileName = file;
    r.readable = true;
    r.header.readingTime = time;
    r.header.SetSetupName(setup);
    r.header.setup.lastReadingTime = last;
    return r;
}

QStringList Texts(const std::vector<ReadingRangeLists::Item>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.text;
    return out;
}

} // namespace

TEST(StoredReadings, NamesLogsAndHintsComeFromTheFile)
{
    struct Case {
        QString file, name;
        bool dated;
    };
    const Case cases[] = {
        {"Nightly(2007-03-05_0400).cvd", "Nightly", true},
        {"Nightly.cvd", "Nightly", false},
        {"Bar (main)(2007-03-05_0400).cvd", "Bar (2007-03-05_0400)", true}, // the first part goes
        {"Odd(.CVD", "Odd(", false},
        {"X(1).CVD", "X", true},
    };
    for (const Case& c : cases) {
        bool dated = !c.dated;
        EXPECT_EQ(ListedReadingName(c.file, &dated), c.name) << qPrintable(c.file);
        EXPECT_EQ(dated, c.dated) << qPrintable(c.file);
    }
    EXPECT_EQ(ReadingLogName("Nightly(2007-03-05_0400).cvd"), "Nightly(2007-03-05_0400).log");
    EXPECT_EQ(ReadingLogName("X(1).CVD"), "X(1).log");
    EXPECT_EQ(ReadingErrorHint(0), QString());
    EXPECT_EQ(ReadingErrorHint(10), "This reading had an error (Error code: 10).  Right click on this reading and "
                                    "select 'View log...' for details.");
    EXPECT_TRUE(ReadingErrorHint(kUnreadableReadingStatus).contains("(Error code: -100)"));
}

TEST(StoredReadings, EveryReadingFileIsListedNewestFirstAndUnreadableLast)
{
    QTemporaryDir dir;
    Reading r;
    r.readingTime = EncodeDate(2006, 12, 1) + 0.5;
    readinggen::Write(dir.path(), r);
    r.readingTime = EncodeDate(2007, 3, 5) + 0.5;
    readinggen::Write(dir.path(), r);
    readinggen::Write(dir.path(), "Cut(2007-03-06_0400).cvd", QByteArray(100, 'x'));
    readinggen::Write(dir.path(), "Upper.CVD", readinggen::Bytes(r));
    readinggen::Write(dir.path(), "corvane_sample_data.cvd", readinggen::Bytes(r));
    readinggen::Write(dir.path(), "notes.txt", "x");

    std::vector<StoredReading> list = ReadStoredReadings(dir.path());
    SortForReadingsList(list);
    ASSERT_EQ(list.size(), 4u);
    // By the stored time: the "mm/dd/yyyy" texts would put 12/01/2006 first.
    EXPECT_EQ(list[0].fileName, "Nightly(2007-03-05_1200).cvd");
    EXPECT_EQ(list[1].fileName, "Upper.CVD");
    EXPECT_EQ(list[2].fileName, "Nightly(2006-12-01_1200).cvd");
    EXPECT_EQ(list[3].fileName, "Cut(2007-03-06_0400).cvd");
    EXPECT_FALSE(list[3].readable);
    EXPECT_EQ(ReadingTypes(list), (QStringList{"All", "Nightly"}));
}

// Readings of one setup at 08:00:05, 12:00:05 and 16:00:05, each the successor of the one before.
TEST(ReadingRange, FromStartsAMinuteAfterThePredecessorAndToEndsAtTheReading)
{
    const std::vector<StoredReading> readings = {
        Stored("c.cvd", "Nightly", At(16, 0, 5), At(12, 0, 5)),
        Stored("a.cvd", "Nightly", At(8, 0, 5), 0),
        Stored("b.cvd", "Nightly", At(12, 0, 5), At(8, 0, 5)),
        Stored("other.cvd", "Weekly", At(12, 0, 5), At(8, 0, 0)),
    };
    ReadingRangeLists lists;
    lists.Build(readings, "Nightly");
    const auto from = lists.FromItems(), to = lists.ToItems();
    EXPECT_EQ(Texts(from), (QStringList{"Start of data", "03/05/2007 08:01 - Monday", "03/05/2007 12:01 - Monday"}));
    EXPECT_EQ(Texts(to), (QStringList{"03/05/2007 08:00 - Monday", "03/05/2007 12:00 - Monday",
                                      "03/05/2007 16:00 - Monday"}));
    EXPECT_EQ(lists.FilesInRange(from[1].node, to[2].node), (QStringList{"b.cvd", "c.cvd"}));
    EXPECT_EQ(lists.FilesInRange(from[0].node, to[0].node), QStringList{"a.cvd"});
    EXPECT_TRUE(lists.FilesInRange(-1, 0).isEmpty());

    // A predecessor at exactly 08:00:00.000 gives the From text 08:00; "All" takes every setup.
    lists.Build(readings, "All");
    EXPECT_EQ(Texts(lists.FromItems()), (QStringList{"Start of data", "03/05/2007 08:00 - Monday",
                                                     "03/05/2007 08:01 - Monday", "03/05/2007 12:01 - Monday"}));
    EXPECT_EQ(lists.ToList().size(), 4u);
    lists.Build(readings, "Weekly");
    EXPECT_EQ(lists.FromList().size(), 1u);
}

TEST(ReadingRange, EqualKeysAndReadingsWithoutATime)
{
    // Equal keys: the reading met last goes first, and the combo keeps that first node, from
    // which the list runs over all of them.
    const std::vector<StoredReading> readings = {
        Stored("x.cvd", "A", At(9, 0, 0), 0),
        Stored("y.cvd", "B", At(9, 0, 30), 0),
        Stored("z.cvd", "A", At(9, 1, 0), At(9, 0, 0)),
        Stored("zero.cvd", "A", 0, 0),
    };
    ReadingRangeLists lists;
    lists.Build(readings, "All");
    ASSERT_EQ(lists.FromList().size(), 4u);
    EXPECT_EQ(lists.FromList()[0].fileName, "zero.cvd");
    EXPECT_EQ(lists.FromList()[2].fileName, "x.cvd");
    const auto from = lists.FromItems(), to = lists.ToItems();
    EXPECT_EQ(from[0].node, 0);
    // The reading without a time is first in To, so it stays; two readings in one minute give
    // one item, one minute apart two.
    EXPECT_EQ(Texts(to), (QStringList{"12/30/1899 00:00 - Saturday", "03/05/2007 09:00 - Monday",
                                      "03/05/2007 09:01 - Monday"}));
    // To "09:00" is the first reading of that minute: the later one of the minute is past it.
    EXPECT_EQ(lists.FilesInRange(from[0].node, to[1].node), (QStringList{"zero.cvd", "x.cvd"}));
}
