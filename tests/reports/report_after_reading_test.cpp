/*
 * Checks when a report is due after a reading, how the walk back from a reading collects the
 * earlier readings of the same setup, and where a report's CSV goes and what it is called.
 * ReportIsDue takes a period, a day choice, the reading time and the last report time.
 * WalkBackReadings follows each header's last reading time to the file named for that time, newest
 * first. WalkTest writes headers into a temporary folder under the names ReadingFileName gives, so
 * a header's last reading time points at the file written for that time.
 */
#include "reports/ReportAfterReading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One minute as a fraction of a TDateTime day.
const TDateTime kMinute = 1.0 / 1440.0;

TEST(ReportPeriod, DueByThePeriodRules)
{
    const TDateTime feb28 = EncodeDate(2007, 2, 28) + 4.0 / 24;
    // 4 Mar 2007 is a Sunday and 3 Mar a Saturday, both at 04:00.
    const TDateTime sunday = EncodeDate(2007, 3, 4) + 4.0 / 24, saturday = EncodeDate(2007, 3, 3) + 4.0 / 24;
    // As the case labels show, period 0 is every reading, 1 daily, 2 weekly and 3 monthly, and any
    // other period is never due. day picks the weekday (0 Sunday, 6 Saturday) or the day of the
    // month (0 first, 1 the 15th, 2 last, 7 any). Daily is due 23 h 50 min after the last report
    // but not after 23 h 40 min, and a last report of 0 counts as never.
    struct Case {
        const char* what;
        int32_t period, day;
        TDateTime t, lastReport;
        bool due;
    } cases[] = {
        {"every reading", 0, 0, sunday, sunday - kMinute, true},
        {"daily, 23 h 50 min", 1, 0, sunday, sunday - 1 + 10 * kMinute, true},
        {"daily, 23 h 40 min", 1, 0, sunday, sunday - 1 + 20 * kMinute, false},
        {"daily, never reported", 1, 0, sunday, 0, true},
        {"weekly on Sunday", 2, 0, sunday, sunday - 7, true},
        {"weekly on Saturday", 2, 0, saturday, saturday - 7, false},
        {"weekly, too soon", 2, 0, sunday, sunday - 6.98, false},
        {"weekly Saturday", 2, 6, saturday, 0, true},
        {"monthly last day, 28 Feb 2007", 3, 2, feb28, feb28 - 25, true},
        {"monthly last day, 31 Mar", 3, 2, EncodeDate(2007, 3, 31) + 0.1, feb28, true},
        {"monthly last day, 30 Mar", 3, 2, EncodeDate(2007, 3, 30) + 0.1, feb28, false},
        {"monthly last day, 29 Feb 2008", 3, 2, EncodeDate(2008, 2, 29) + 0.1, 0, true},
        {"monthly last day, 28 Feb 2008", 3, 2, EncodeDate(2008, 2, 28) + 0.1, 0, false},
        {"monthly 15th, too soon", 3, 1, EncodeDate(2007, 3, 15) + 0.1, EncodeDate(2007, 2, 20), false},
        {"monthly 15th", 3, 1, EncodeDate(2007, 3, 15) + 0.1, EncodeDate(2007, 2, 15), true},
        {"monthly 15th on the 16th", 3, 1, EncodeDate(2007, 3, 16) + 0.1, 0, false},
        {"monthly first day", 3, 0, EncodeDate(2007, 4, 1) + 0.1, 0, true},
        {"monthly any day", 3, 7, EncodeDate(2007, 4, 9) + 0.1, 0, true},
        {"unknown period", 4, 0, sunday, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportIsDue(c.period, c.day, c.t, c.lastReport), c.due) << c.what;
}

class WalkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString setup = "Nightly";
    const TDateTime base = EncodeDate(2007, 3, 5) + 4.0 / 24;

    // Sets only the fields the walk reads: the reading time, the setup name, and the setup's last
    // reading and last report times.
    ReadingFileHeaderRecord Header(TDateTime t, TDateTime lastReading, TDateTime lastReport)
    {
        ReadingFileHeaderRecord h;
        h.readingTime = t;
        h.SetSetupName(setup.toStdString());
        h.setup.version = 1;
        h.setup.lastReadingTime = lastReading;
        h.setup.lastReportTime = lastReport;
        return h;
    }
    // A keepBytes of 0 or more cuts the written header to that length; the name comes from the
    // reading time, so a later write for the same minute replaces the file.
    QString Write(const ReadingFileHeaderRecord& h, int keepBytes = -1)
    {
        QByteArray bytes(int(ReadingFileHeaderRecord::kSize), '\0');
        h.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
        if (keepBytes >= 0)
            bytes.truncate(keepBytes);
        QString path = QDir(dir.path()).filePath(ReadingFileName(setup, h.readingTime));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Readings a day apart from `base`, each naming the one before; returns their paths.
    std::vector<QString> Chain(int n, TDateTime lastReport)
    {
        std::vector<QString> paths;
        for (int i = 0; i < n; ++i)
            paths.push_back(Write(Header(base + i, i ? base + i - 1 : lastReport, lastReport)));
        return paths;
    }
    std::vector<QString> Walk(const ReadingFileHeaderRecord& h, const QString& path)
    {
        // The same header serves as the reading and, through h.setup, as its setup.
        return WalkBackReadings(dir.path(), setup, path, h, h.setup);
    }
};

TEST_F(WalkTest, CollectsTheChainNewestFirstBackToTheLastReport)
{
    const TDateTime lastReport = base - 1;
    Write(Header(lastReport, lastReport - 1, lastReport - 8)); // the reported one, of an earlier report
    auto paths = Chain(4, lastReport);
    auto h = Header(base + 4, base + 3, lastReport);
    // The walk starts with the reading before h and stops on reaching lastReport, so the reported
    // reading itself is not listed.
    EXPECT_EQ(Walk(h, Write(h)), (std::vector<QString>{paths[3], paths[2], paths[1], paths[0]}));
}

TEST_F(WalkTest, EndsAtAGapAShortHeaderAndAFileMetBefore)
{
    auto paths = Chain(4, 0);
    auto h = Header(base + 4, base + 3, 0);
    const QString self = Write(h);

    QFile::remove(paths[1]);
    // With paths[1] gone, the walk stops after paths[2], whose last reading names the missing
    // file.
    EXPECT_EQ(Walk(h, self), (std::vector<QString>{paths[3], paths[2]}));

    // 2211 = 1037 + 1174, so the setup's times, which end at 1174, are present; the header is
    // still short and ends the walk after paths[3].
    Write(Header(base + 2, base + 1, 0), 2211); // the times read, the rest cut
    EXPECT_EQ(Walk(h, self), (std::vector<QString>{paths[3]}));

    // Two readings in one minute: the earlier one's name is this reading's own.
    auto same = Header(base + 5 + 30.0 / 86400, base + 5, 0);
    auto first = Header(base + 5, base + 5 + 20.0 / 86400, 0);
    const QString shared = Write(first);
    EXPECT_TRUE(Walk(same, shared).empty());

    // An older reading that names a later one of the chain adds nothing twice.
    Write(Header(base + 1, base + 3, 0));
    Write(Header(base + 2, base + 1, 0));
    auto loop = Walk(h, self);
    std::set<QString> unique(loop.begin(), loop.end());
    EXPECT_EQ(unique.size(), loop.size());
    EXPECT_EQ(loop.size(), 3u);
}

TEST_F(WalkTest, AReadingListedWithAnUpperCaseExtensionIsFoundByItsName)
{
    auto paths = Chain(2, 0);
    const QString upper = paths[0].chopped(4) + ".CVD";
    ASSERT_TRUE(QFile::rename(paths[0], upper));
    auto h = Header(base + 2, base + 1, 0);
    // Found although the name formed from the time ends in ".cvd".
    EXPECT_EQ(Walk(h, Write(h)), (std::vector<QString>{paths[1], upper}));
}

TEST_F(WalkTest, NoWalkForTheFirstReadingOfASetup)
{
    auto h = Header(base, 0, 0);
    EXPECT_TRUE(Walk(h, Write(h)).empty());
}

TEST(ReportExport, FolderAndFileName)
{
    ReportConfigRecord c;
    bool fell = false;
    // An empty export directory falls back to the given folder and sets fell; so do a drive-letter
    // path and a relative one, while /srv/exports is used as is.
    EXPECT_EQ(ReportExportFolder(c, "/data/x", &fell), "/data/x");
    EXPECT_TRUE(fell);
    c.SetExportDirectory("C:\\Reports");
    EXPECT_EQ(ReportExportFolder(c, "/data/x", &fell), "/data/x");
    EXPECT_TRUE(fell);
    c.SetExportDirectory("exports"); // relative: to what, in a scheduled run?
    EXPECT_EQ(ReportExportFolder(c, "/data/x", &fell), "/data/x");
    EXPECT_TRUE(fell);
    c.SetExportDirectory("/srv/exports");
    EXPECT_EQ(ReportExportFolder(c, "/data/x", &fell), "/srv/exports");
    EXPECT_FALSE(fell);
    // The CSV name carries seconds, 040017, where reading file names stop at minutes.
    EXPECT_EQ(ReportCsvFileName("Bar Weekly", EncodeDate(2007, 3, 5) + EncodeTime(4, 0, 17)),
              "Bar Weekly(2007-03-05_040017).csv");
}

} // namespace
