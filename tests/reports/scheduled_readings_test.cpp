// Scheduled readings without a window: job files and their triggers, the schedule texts, and
// scheduling and removing jobs against a crontab of our own.
#include "reports/ScheduledReadings.h"

#include "reports/ReadingFiles.h"
#include "SchedulerFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using scheduler_fakes::FakeCrontab;

namespace {

// Every trigger in these tests begins on this date, and the texts below show it as the start. The
// weekday tests rely on it being a Monday.
const QDate kMonday(2007, 3, 5);

// Day index 0 is Monday and 6 is Sunday, as the expected texts show ({0, 4} gives Mon, Fri).
ReadingSetupRecord WeeklySetup(std::initializer_list<int> days, int startTime)
{
    ReadingSetupRecord r;
    for (int d : days)
        r.days[d] = 1;
    r.startTime = startTime;
    return r;
}

// With no weekday set, TriggerFromSetup builds a monthly trigger on this day of the month.
ReadingSetupRecord MonthlySetup(int day, int startTime)
{
    ReadingSetupRecord r;
    r.dayOfMonth = day;
    r.startTime = startTime;
    return r;
}

// Returns the permission bits, including setuid, setgid and sticky. The stat result is not
// checked, so a missing path reads as 0 from the zeroed struct.
int Mode(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 07777);
}

} // namespace

TEST(JobTriggers, SetupsGiveTheirTriggersAndTexts)
{
    // Monday and Friday at 04:30 (startTime is hour + 100 x minute).
    const JobTrigger weekly = TriggerFromSetup(WeeklySetup({0, 4}, 3004), kMonday);
    EXPECT_EQ(weekly.kind, JobTrigger::Kind::Weekly);
    // Sunday is bit 0, so Monday is bit 1 and Friday is bit 5: 0x02 + 0x20 = 0x22.
    EXPECT_EQ(weekly.daysOfWeek, 0x22);
    EXPECT_EQ(weekly.weeksInterval, 1);
    EXPECT_EQ(weekly.hour, 4);
    EXPECT_EQ(weekly.minute, 30);
    EXPECT_EQ(weekly.begin, kMonday);
    EXPECT_EQ(TriggerText(weekly), "At 04:30 every Mon, Fri of every week, starting 03/05/2007");
    // Sunday is bit 0 and is listed last.
    EXPECT_EQ(TriggerFromSetup(WeeklySetup({6, 2}, 2317), kMonday).daysOfWeek, 0x09);
    // 2317 means minute 23 of hour 17, so the time shown is 17:23.
    EXPECT_EQ(TriggerText(TriggerFromSetup(WeeklySetup({6, 2}, 2317), kMonday)),
              "At 17:23 every Wed, Sun of every week, starting 03/05/2007");

    const JobTrigger monthly = TriggerFromSetup(MonthlySetup(15, 3004), kMonday);
    EXPECT_EQ(monthly.kind, JobTrigger::Kind::MonthlyDate);
    // Day 15 is bit 14, which is 0x4000.
    EXPECT_EQ(monthly.daysOfMonth, 0x4000u);
    // 0xFFF sets all twelve month bits, shown as "every month".
    EXPECT_EQ(monthly.months, 0xFFF);
    EXPECT_EQ(TriggerText(monthly), "At 04:30 on day 15 of every month, starting 03/05/2007");

    JobTrigger custom = monthly;
    custom.daysOfMonth |= DayOfMonthBit(1);
    // 0x5 is bits 0 and 2, January and March. Once the months are not all set, the text names them
    // and days are listed in order.
    custom.months = 0x5;
    EXPECT_EQ(TriggerText(custom), "At 04:30 on days 1, 15 of Jan, Mar, starting 03/05/2007");
    JobTrigger fortnightly = weekly;
    fortnightly.weeksInterval = 2;
    EXPECT_EQ(TriggerText(fortnightly), "At 04:30 every Mon, Fri of every 2 weeks, starting 03/05/2007");

    ScheduledJob job;
    // Only a job with exactly one trigger shows that trigger's text; no triggers or several
    // triggers both show "Custom".
    EXPECT_EQ(JobScheduleText(job), "Custom");
    job.triggers = {weekly};
    EXPECT_EQ(JobScheduleText(job), "At 04:30 every Mon, Fri of every week, starting 03/05/2007");
    job.triggers.push_back(monthly);
    EXPECT_EQ(JobScheduleText(job), "Custom");
}

TEST(JobTriggers, DayOfMonthBitWrapsAndImpossibleTriggersAreRefused)
{
    // The bit is (day - 1) taken modulo 32: 31 gives bit 30, 0 gives bit 31, 33 wraps to bit 0 and
    // -1 to bit 30.
    EXPECT_EQ(DayOfMonthBit(1), 1u);
    EXPECT_EQ(DayOfMonthBit(31), 1u << 30);
    EXPECT_EQ(DayOfMonthBit(0), 1u << 31);
    EXPECT_EQ(DayOfMonthBit(33), 1u);
    EXPECT_EQ(DayOfMonthBit(-1), 1u << 30);

    struct Case {
        ReadingSetupRecord setup;
        bool valid;
    };
    // 2359 decodes as minute 23 of hour 59, so only 5923 is 23:59. The days 33 and -1 would wrap
    // to a real day's bit, yet they are still refused, so validity does not rest on the bit alone.
    const Case cases[] = {
        {WeeklySetup({0}, 2359), false},   // minute 23, hour 59
        {WeeklySetup({0}, 5923), true},    // 23:59
        {WeeklySetup({0}, 24), false},     // hour 24
        {WeeklySetup({0}, 6000), false},   // minute 60
        {WeeklySetup({0}, -1), false},
        {MonthlySetup(0, 3004), false},    // no day: bit 31
        {MonthlySetup(1, 3004), true},
        {MonthlySetup(31, 3004), true},
        {MonthlySetup(32, 3004), false},
        {MonthlySetup(33, 3004), false},   // would wrap to the 1st
        {MonthlySetup(-1, 3004), false},   // would wrap to the 31st
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerIsValid(TriggerFromSetup(c.setup, kMonday)), c.valid)
            << c.setup.startTime << " day " << c.setup.dayOfMonth;
}

TEST(JobTriggers, FireOnTheirDaysFromTheirBeginDate)
{
    // This trigger begins a day after kMonday, on a Tuesday.
    const JobTrigger weekly = TriggerFromSetup(WeeklySetup({0, 4}, 3004), QDate(2007, 3, 6)); // from a Tuesday
    // Nothing fires before the begin date, even on a listed weekday.
    EXPECT_FALSE(TriggerFiresAt(weekly, QDate(2007, 3, 5), 4, 30)); // before its begin
    EXPECT_FALSE(TriggerFiresAt(weekly, QDate(2007, 3, 7), 4, 30)); // a Wednesday
    EXPECT_TRUE(TriggerFiresAt(weekly, QDate(2007, 3, 9), 4, 30));  // Friday
    // The minute must match exactly.
    EXPECT_FALSE(TriggerFiresAt(weekly, QDate(2007, 3, 9), 4, 31));
    EXPECT_TRUE(TriggerFiresAt(weekly, QDate(2007, 3, 12), 4, 30)); // Monday

    JobTrigger fortnightly = weekly;
    fortnightly.weeksInterval = 2;
    // With an interval of 2, weeks are counted from the one holding the begin date. The Friday of
    // that week fires, the next Monday does not, and the Monday two weeks on does.
    EXPECT_TRUE(TriggerFiresAt(fortnightly, QDate(2007, 3, 9), 4, 30));
    EXPECT_FALSE(TriggerFiresAt(fortnightly, QDate(2007, 3, 12), 4, 30));
    EXPECT_TRUE(TriggerFiresAt(fortnightly, QDate(2007, 3, 19), 4, 30));

    // Day 31 runs only in the months that have one.
    const JobTrigger last = TriggerFromSetup(MonthlySetup(31, 0), QDate(2007, 1, 1));
    int runs = 0;
    for (QDate d(2007, 1, 1); d.year() == 2007; d = d.addDays(1))
        runs += TriggerFiresAt(last, d, 0, 0);
    EXPECT_EQ(runs, 7);
    EXPECT_FALSE(TriggerFiresAt(last, QDate(2007, 4, 30), 0, 0));
}

TEST(JobFiles, RoundTripAndTheWrittenForm)
{
    ScheduledJob job;
    // Quotes, semicolons, percent signs and '=' in the name are written as they are after "name=",
    // and they parse back unchanged.
    job.name = "Bar \"Main\"; 50% = off";
    job.comment = kScheduledJobComment;
    job.account = "alice";
    job.dataFolder = "/srv/corvane/customers/Caf\u00e9_Bar";
    job.triggers = {TriggerFromSetup(WeeklySetup({0, 4}, 3004), kMonday),
                    TriggerFromSetup(MonthlySetup(15, 22), kMonday)};
    const QByteArray text = FormatScheduledJob(job);
    EXPECT_TRUE(text.contains("\nname=Bar \"Main\"; 50% = off\n"));
    // The data folder is written as UTF-8, as the two bytes of the accented letter show.
    EXPECT_TRUE(text.contains("\ndata=/srv/corvane/customers/Caf\xc3\xa9_Bar\n"));
    // Fields are single-space-separated key=value pairs, the time is written as two-digit HH:MM,
    // and days and months are written as names.
    EXPECT_TRUE(text.contains("\ntrigger=weekly at=04:30 begin=2007-03-05 every=1 days=Mon,Fri\n"));
    // MonthlySetup(15, 22) means minute 0 of hour 22, so the time is 22:00, and the months are all
    // twelve.
    EXPECT_TRUE(text.contains("\ntrigger=monthly at=22:00 begin=2007-03-05 days=15 "
                              "months=Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n"));
    ScheduledJob back;
    QString error;
    ASSERT_TRUE(ParseScheduledJob(text, back, &error)) << qPrintable(error);
    // Parsing the formatted text gives back a job equal to the one written.
    EXPECT_EQ(back, job);

    // CRLF line ends, comments and blank lines are read too; a job may have no trigger.
    ASSERT_TRUE(ParseScheduledJob("# hand made\r\nformat=1\r\n\r\nname=Nightly\r\n", back, &error)) << qPrintable(error);
    EXPECT_EQ(back.name, "Nightly");
    EXPECT_TRUE(back.triggers.empty());
}

TEST(JobFiles, AnythingNotUnderstoodRefusesTheWholeFile)
{
    const QByteArray head = "format=1\nname=Nightly\n";
    // A key given twice is refused, and so is a repeated key inside a trigger, a field it does not
    // use, or a double space. A name must be UTF-8 and free of '/', "..", and tabs. A time needs a
    // two-digit hour and a valid value, a begin date must exist, the interval must be at least 1,
    // and a monthly trigger needs its months. A umask must be three or four octal digits no higher
    // than 0777.
    const QByteArray refused[] = {
        "name=Nightly\n",                                  // no format
        "format=2\nname=Nightly\n",
        "format=1\n",                                      // no name
        head + "name=Other\n",
        head + "program=/bin/sh\n",                        // unknown key
        head + "data=customers/A\n",                       // a data folder relative to who knows what
        head + "data=/a\ndata=/b\n",
        "format=1\nname=../x\n",
        "format=1\nname=a/b\n",
        "format=1\nname=..\n",
        "format=1\nname=tab\there\n",
        "format=1\nname=\xff\xfe\n",                       // not UTF-8
        head + "no equals sign\n",
        head + "trigger=daily at=04:30 begin=2007-03-05\n",
        head + "trigger=weekly at=24:00 begin=2007-03-05 every=1 days=Mon\n",
        head + "trigger=weekly at=4:30 begin=2007-03-05 every=1 days=Mon\n",
        head + "trigger=weekly at=04:30 begin=2007-02-30 every=1 days=Mon\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=0 days=Mon\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=-1 days=Mon\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=1 days=\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=1 days=Mon,Funday\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 days=Mon\n",                 // no interval
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=1 days=Mon days=Fri\n",
        head + "trigger=weekly at=04:30 begin=2007-03-05 every=1 days=Mon months=Jan\n",
        head + "trigger=weekly  at=04:30 begin=2007-03-05 every=1 days=Mon\n",
        head + "trigger=monthly at=04:30 begin=2007-03-05 days=0 months=Jan\n",
        head + "trigger=monthly at=04:30 begin=2007-03-05 days=32 months=Jan\n",
        head + "trigger=monthly at=04:30 begin=2007-03-05 days=15 months=\n",
        head + "trigger=monthly at=04:30 begin=2007-03-05 days=15\n",
        head + "umask=\n",
        head + "umask=0089\n",
        head + "umask=1777\n",
        head + "umask=00077\n",
        head + "umask=-077\n",
        head + "umask= 077\n",
        head + "umask=0077\numask=0022\n",
    };
    for (const QByteArray& bytes : refused) {
        ScheduledJob job;
        QString error;
        // A refused file leaves the job's name empty, so no part of the file is taken into the
        // job.
        EXPECT_FALSE(ParseScheduledJob(bytes, job, &error)) << bytes.constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(job.name.isEmpty());
    }
}

TEST(JobFiles, UnsafeFilesAreRefusedWhenSafetyIsAsked)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("cv_A.job");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("format=1\nname=A\n");
    f.close();
    ::chmod(QFile::encodeName(good).constData(), 0600);
    ScheduledJob job;
    QString error;
    // With the safety check asked for, a file that only its owner can write (0600) is read.
    EXPECT_TRUE(ReadScheduledJobFile(good, job, &error, true)) << qPrintable(error);

    ::chmod(QFile::encodeName(good).constData(), 0666);
    // With the check on, a file that group or others can write is refused (0666, then 0620);
    // without it, the mode is not looked at.
    EXPECT_FALSE(ReadScheduledJobFile(good, job, &error, true));
    EXPECT_TRUE(ReadScheduledJobFile(good, job, &error, false));
    ::chmod(QFile::encodeName(good).constData(), 0620);
    EXPECT_FALSE(ReadScheduledJobFile(good, job, &error, true));

    const QString link = dir.filePath("cv_B.job");
    ASSERT_TRUE(QFile::link(good, link));
    // A symbolic link, a directory, and a file longer than kMaxJobFileSize are each refused even
    // with the safety check off.
    EXPECT_FALSE(ReadScheduledJobFile(link, job, &error, false));
    ASSERT_TRUE(QDir(dir.path()).mkdir("cv_C.job"));
    EXPECT_FALSE(ReadScheduledJobFile(dir.filePath("cv_C.job"), job, &error, false));
    const QString big = dir.filePath("cv_D.job");
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("format=1\nname=D\n" + QByteArray(kMaxJobFileSize, '#'));
    b.close();
    EXPECT_FALSE(ReadScheduledJobFile(big, job, &error, false));

    // Only "cv_*.job" files whose middle is a name are jobs.
    for (const char* name : {"cv_Test.job.bak", "CV_Test.job", "cv_.job", "cv_E.job"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(ListJobFiles(dir.path()), (QStringList{"cv_A.job", "cv_B.job", "cv_D.job", "cv_E.job"}));
}

TEST(JobFiles, CrontabLineNamesOnlyTheDispatcher)
{
    // The line runs every minute and quotes the dispatcher path in single quotes. The trailing
    // comment marks the line as belonging to the scheduler.
    EXPECT_EQ(CrontabLine("/opt/corvane/corvane-dispatch"),
              "* * * * * '/opt/corvane/corvane-dispatch' # Corvane scheduled readings");
    // A quote inside the path is written as '\'' and '%' as \%, because cron reads an unescaped %
    // as a newline.
    EXPECT_EQ(CrontabLine("/opt/it's 100%/corvane-dispatch"),
              "* * * * * '/opt/it'\\''s 100\\%/corvane-dispatch' # Corvane scheduled readings");

    const QByteArray line = CrontabLine("/d");
    const QByteArray user = "MAILTO=me\n# mine\n0 1 * * * backup\n";
    // Adding appends the line after the user's lines, leaves them unchanged if the line is already
    // there, and supplies a missing final newline first. Removing drops every copy of the line.
    EXPECT_EQ(CrontabWithLine(user, line, true), user + line + "\n");
    EXPECT_EQ(CrontabWithLine(user + line + "\n", line, true), user + line + "\n");
    EXPECT_EQ(CrontabWithLine(user + line + "\n" + line + "\n", line, false), user);
    EXPECT_EQ(CrontabWithLine("0 1 * * * backup", line, true), "0 1 * * * backup\n" + line + "\n");
    EXPECT_EQ(CrontabWithLine(line + "\n", line, false), QByteArray());

    // A marked line of a dispatcher that is there belongs to another installation; one whose
    // dispatcher is gone (the program has moved) is ours, replaced where it stands.
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("it's 100%/corvane-dispatch");
    QDir().mkpath(QFileInfo(elsewhere).path());
    QFile(elsewhere).open(QIODevice::WriteOnly);
    const QByteArray other = CrontabLine(elsewhere) + "\n";
    // A marked line whose dispatcher exists is left alone, whether the scheduler is adding its own
    // line or removing it.
    EXPECT_EQ(CrontabWithLine(other, line, false), other);
    EXPECT_EQ(CrontabWithLine(other, line, true), other + line + "\n");
    const QByteArray moved = CrontabLine(dir.filePath("moved away/corvane-dispatch"));
    // A marked line whose dispatcher path no longer exists is replaced where it stands, and on
    // removal every such line is dropped.
    EXPECT_EQ(CrontabWithLine(user + moved + "\n0 2 * * * mine\n", line, true), user + line + "\n0 2 * * * mine\n");
    EXPECT_EQ(CrontabWithLine(moved + "\n" + user + moved + "\n", line, false), user);
    // A marked line that does not hold a quoted path is also taken as the scheduler's own and
    // replaced in place.
    EXPECT_EQ(CrontabWithLine("* * * * * garbled # Corvane scheduled readings\n" + user, line, true), line + "\n" + user);
}

namespace {

// Each test gets a fresh temporary folder holding a fake crontab program and a dispatcher script
// that exists, since a missing dispatcher makes scheduling fail. The tasks folder is only named
// here; scheduling creates it.
class Scheduling : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<FakeCrontab> crontab;
    SchedulerSettings settings;

    void SetUp() override
    {
        crontab = std::make_unique<FakeCrontab>(dir.path());
        settings.tasksFolder = dir.filePath("tasks");
        settings.crontabProgram = crontab->program;
        settings.dispatcherPath = dir.filePath("corvane-dispatch");
        scheduler_fakes::WriteScript(settings.dispatcherPath, "exit 0\n");
    }
    QString JobPath(const QString& name) const { return settings.tasksFolder + "/" + JobFileName(name); }
    // Reads with the safety check on, so every job looked at this way must also have been written
    // private.
    ScheduledJob Job(const QString& name) const
    {
        ScheduledJob job;
        QString error;
        EXPECT_TRUE(ReadScheduledJobFile(JobPath(name), job, &error, true)) << qPrintable(error);
        return job;
    }
    int Schedule(const QString& name, const ReadingSetupRecord& setup, const QString& account = "alice")
    {
        // Every job scheduled through this helper begins on kMonday.
        return ScheduleReadingJob(settings, name, setup, account, kMonday);
    }
    // Counts the copies of the dispatcher's line in the crontab.
    int LineCount() const { return crontab->Text().count(CrontabLine(settings.dispatcherPath)); }
    QString Text(const QString& name) const
    {
        QString text;
        return ScheduledJobText(settings, name, text) ? text : "(none)";
    }
};

} // namespace

TEST_F(Scheduling, JobsAreWrittenPrivatelyAndTheLineInstalledOnce)
{
    crontab->SetText("0 1 * * * backup\n");
    // The user's existing line is kept, and the dispatcher line is appended after it.
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0, 4}, 3004)), kScheduled);
    EXPECT_EQ(Mode(settings.tasksFolder), 0700);
    EXPECT_EQ(Mode(JobPath("Nightly")), 0600);
    const ScheduledJob job = Job("Nightly");
    EXPECT_EQ(job.name, "Nightly");
    EXPECT_EQ(job.comment, "Created by Corvane.  You should use Corvane software to edit this task.");
    EXPECT_EQ(job.account, "alice");
    EXPECT_EQ(Text("Nightly"), "At 04:30 every Mon, Fri of every week, starting 03/05/2007");
    EXPECT_EQ(crontab->Text(), "0 1 * * * backup\n" + CrontabLine(settings.dispatcherPath) + "\n");

    ASSERT_EQ(Schedule("Month end", MonthlySetup(31, 2300)), kScheduled);
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({1}, 3004)), kScheduled);
    // Rescheduling a job and adding a second job add no line, so the crontab is installed only
    // once.
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(crontab->Installs(), 1);

    // The line goes with the last job only; the user's own lines stay.
    EXPECT_TRUE(RemoveScheduledJob(settings, "Nightly"));
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    EXPECT_EQ(LineCount(), 1);
    EXPECT_TRUE(RemoveScheduledJob(settings, "Month end"));
    EXPECT_TRUE(RemoveScheduledJob(settings, "Never scheduled"));
    EXPECT_EQ(crontab->Text(), "0 1 * * * backup\n");
    EXPECT_EQ(crontab->Installs(), 2);
    EXPECT_EQ(Text("Nightly"), "(none)");
}

// The files of a scheduled reading follow the umask of the session that scheduled it, kept with
// its job (cron's own is 022); a job made before keeps none, and runs as it always has.
TEST_F(Scheduling, AJobKeepsTheUmaskOfTheSessionThatScheduledIt)
{
    settings.umask = 077;
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0, 4}, 3004)), kScheduled);
    // The umask is written as four octal digits.
    EXPECT_TRUE(scheduler_fakes::ReadText(JobPath("Nightly")).contains("\numask=0077\n"));
    EXPECT_EQ(Job("Nightly").umask, 077);
    // Saved again in a session of another umask, the job takes that one.
    settings.umask = 027;
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0, 4}, 3004)), kScheduled);
    EXPECT_EQ(Job("Nightly").umask, 027);
    // -1 stands for no umask: nothing is written, and a file without a umask line parses back as
    // -1. "000" parses as 0, which is not the same as none.
    settings.umask = -1;
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0, 4}, 3004)), kScheduled);
    EXPECT_FALSE(scheduler_fakes::ReadText(JobPath("Nightly")).contains("umask="));

    ScheduledJob old;
    ASSERT_TRUE(ParseScheduledJob("format=1\nname=Nightly\n", old));
    EXPECT_EQ(old.umask, -1);
    ASSERT_TRUE(ParseScheduledJob("format=1\nname=Nightly\numask=000\n", old));
    EXPECT_EQ(old.umask, 0);

    // The session's own umask, as the window keeps it.
    const mode_t before = ::umask(077);
    EXPECT_EQ(CurrentUmask(), 077);
    ::umask(before);
    EXPECT_EQ(CurrentUmask(), int(before));
}

TEST_F(Scheduling, AnUpdateReplacesTheFirstTriggerAndKeepsTheOthers)
{
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    ScheduledJob job = Job("Nightly");
    const JobTrigger added = TriggerFromSetup(MonthlySetup(1, 0), QDate(2006, 1, 1));
    job.triggers.push_back(added);
    // The file is edited by hand to add a second trigger and another account, which makes the
    // schedule text "Custom".
    job.account = "someone";
    QFile f(JobPath("Nightly"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(FormatScheduledJob(job));
    f.close();
    EXPECT_EQ(Text("Nightly"), "Custom");

    // Scheduling again replaces only the first trigger and keeps the rest, while the account is
    // set from the one doing the scheduling.
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({2}, 1522)), kScheduled);
    job = Job("Nightly");
    ASSERT_EQ(job.triggers.size(), 2u);
    EXPECT_EQ(job.triggers[0], TriggerFromSetup(WeeklySetup({2}, 1522), kMonday));
    EXPECT_EQ(job.triggers[1], added);
    EXPECT_EQ(job.account, "alice");
}

TEST_F(Scheduling, FailuresGiveTheirCodesAndLeaveNoHalfMadeJob)
{
    // A refused trigger removes even a job that was good before, and the line with it.
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    // Once the job file is gone no job is left, so the crontab line goes too.
    EXPECT_EQ(Schedule("Nightly", MonthlySetup(0, 3004)), kScheduleTriggerRefused);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    EXPECT_EQ(LineCount(), 0);
    EXPECT_EQ(Schedule("Nightly", WeeklySetup({0}, 6004)), kScheduleTriggerRefused);
    EXPECT_EQ(Schedule("Nightly", MonthlySetup(32, 3004)), kScheduleTriggerRefused);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));

    // An empty account gives kScheduleNoAccount and writes no job.
    EXPECT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004), QString()), kScheduleNoAccount);
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));

    // An existing job that cannot be read, or one without a trigger, is removed: no setup saved
    // as not scheduled keeps a job that the dispatcher might still run.
    QDir().mkpath(settings.tasksFolder);
    QFile garbled(JobPath("Garbled"));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("not a job\n");
    garbled.close();
    // A file that does not parse gives kScheduleJobNotOpened and is deleted. A job with no trigger
    // gives kScheduleNoTrigger and is deleted as well.
    EXPECT_EQ(Schedule("Garbled", WeeklySetup({0}, 3004)), kScheduleJobNotOpened);
    EXPECT_FALSE(garbled.exists());
    EXPECT_EQ(LineCount(), 0);
    QFile bare(JobPath("Bare"));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write("format=1\nname=Bare\n");
    bare.close();
    EXPECT_EQ(Schedule("Bare", WeeklySetup({0}, 3004)), kScheduleNoTrigger);
    EXPECT_FALSE(bare.exists());

    // A job file that cannot be written (the name is too long for one): the save failure.
    const QString longName(250, 'n');
    QString detail;
    // The detail is filled with the reason, and no job file is left in the folder.
    EXPECT_EQ(ScheduleReadingJob(settings, longName, WeeklySetup({0}, 3004), "alice", kMonday, &detail),
              kScheduleNotSaved);
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_TRUE(ListJobFiles(settings.tasksFolder).isEmpty());
}

TEST_F(Scheduling, AFailedRescheduleRemovesTheJobItWouldHaveReplaced)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
        int code;
    };
    const QString dispatcher = settings.dispatcherPath;
    const Case cases[] = {
        {"the crontab refused", [&] { crontab->Refuse(true); }, [&] { crontab->Refuse(false); }, kScheduleNoCrontab},
        {"the dispatcher gone", [&] { settings.dispatcherPath = dir.filePath("gone"); },
         [&] { settings.dispatcherPath = dispatcher; }, kScheduleNoCrontab},
        {"the trigger refused", [] {}, [] {}, kScheduleTriggerRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first schedules a good job and then breaks something, so the failed reschedule
        // is one that would have replaced that job.
        ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
        c.breakIt();
        const bool refused = c.code == kScheduleTriggerRefused;
        EXPECT_EQ(Schedule("Nightly", refused ? MonthlySetup(0, 3004) : WeeklySetup({1}, 3004)), c.code);
        c.mendIt();
        // After each failure the earlier job file is gone.
        EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    }
    // The last case removes the last job, and the line goes with it.
    EXPECT_EQ(LineCount(), 0);
}

TEST_F(Scheduling, AJobRunsForItsCustomerAndAnotherCustomersJobIsLeftAlone)
{
    const QString alpha = dir.filePath("customers/Alpha"), beta = dir.filePath("customers/Beta");
    QDir().mkpath(alpha);
    QDir().mkpath(beta);
    // The job records the data folder of the settings it was scheduled from.
    settings.dataFolder = alpha;
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    EXPECT_EQ(Job("Nightly").dataFolder, alpha);
    const QByteArray alphaJob = scheduler_fakes::ReadText(JobPath("Nightly")).toUtf8();

    SchedulerSettings other = settings;
    other.dataFolder = beta;
    QString detail;
    // Settings with another data folder get kScheduleHeldByOther, with the holding folder in the
    // detail.
    EXPECT_EQ(ScheduleReadingJob(other, "Nightly", WeeklySetup({3}, 1522), "bob", kMonday, &detail),
              kScheduleHeldByOther);
    EXPECT_EQ(detail, alpha);
    // Removing through the other customer's settings returns true but leaves the job unchanged,
    // byte for byte.
    EXPECT_TRUE(RemoveScheduledJob(other, "Nightly"));
    EXPECT_EQ(scheduler_fakes::ReadText(JobPath("Nightly")).toUtf8(), alphaJob) << "nothing replaced or removed";
    EXPECT_EQ(LineCount(), 1);

    // The same folder by another path is the same customer.
    other.dataFolder = beta + "/../Alpha/";
    // The folder given through ".." resolves to the holder's own, so this counts as the same
    // customer.
    EXPECT_EQ(ScheduleReadingJob(other, "Nightly", WeeklySetup({3}, 1522), "alice", kMonday), kScheduled);
    // A customer whose folder has gone holds nothing.
    ASSERT_TRUE(QDir(alpha).removeRecursively());
    other.dataFolder = beta;
    // Once the holding folder no longer exists, another customer can take the job.
    EXPECT_EQ(ScheduleReadingJob(other, "Nightly", WeeklySetup({3}, 1522), "bob", kMonday), kScheduled);
    EXPECT_EQ(Job("Nightly").dataFolder, beta);
}

TEST_F(Scheduling, TheUsersCrontabIsKeptByteForByteAndAMovedProgramsLineReplaced)
{
    // Latin-1 bytes, no text a locale could decode: they must come back as they were.
    const QByteArray mine = "MAILTO=caf\xe9@example.org\n0 1 * * * '/opt/caf\xe9/backup' --at 5\\%\n";
    crontab->SetBytes(mine + CrontabLine(dir.filePath("old place/corvane-dispatch")) + "\n# end\n");
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    // The line of a dispatcher that no longer exists is replaced where it stands, and the bytes
    // around it are kept.
    EXPECT_EQ(crontab->Bytes(), mine + CrontabLine(settings.dispatcherPath) + "\n# end\n");
    EXPECT_TRUE(RemoveScheduledJob(settings, "Nightly"));
    EXPECT_EQ(crontab->Bytes(), mine + "# end\n");
}

TEST_F(Scheduling, ACrontabThatCannotBeUsedIsNeverOverwritten)
{
    crontab->SetText("0 1 * * * backup\n");
    crontab->Refuse(true);
    QString detail;
    // When the crontab program refuses, nothing is written: no job file, and no crontab install.
    EXPECT_EQ(ScheduleReadingJob(settings, "Nightly", WeeklySetup({0}, 3004), "alice", kMonday, &detail),
              kScheduleNoCrontab);
    // The detail carries the crontab program's own message, and ScheduleErrorText includes it and
    // ends with the code's text.
    EXPECT_TRUE(detail.contains("not allowed")) << qPrintable(detail);
    EXPECT_TRUE(ScheduleErrorText(kScheduleNoCrontab, detail).contains("not allowed"));
    EXPECT_TRUE(ScheduleErrorText(kScheduleNoCrontab, detail).endsWith("Error code: 1 [crontab failed]"));
    EXPECT_FALSE(QFileInfo::exists(JobPath("Nightly")));
    crontab->Refuse(false);
    EXPECT_EQ(crontab->Text(), "0 1 * * * backup\n");
    EXPECT_EQ(crontab->Installs(), 0);

    settings.crontabProgram = dir.filePath("no such crontab");
    // A crontab program that is not there, or a dispatcher that is not there, also gives
    // kScheduleNoCrontab without any install.
    EXPECT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduleNoCrontab);
    settings.crontabProgram = crontab->program;
    settings.dispatcherPath = dir.filePath("no such dispatcher");
    EXPECT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduleNoCrontab);
    EXPECT_EQ(crontab->Installs(), 0);
}

TEST_F(Scheduling, TheTasksFolderIsMadeAndKeptPrivate)
{
    // Missing parent folders are created, and the tasks folder is made with mode 0700.
    settings.tasksFolder = dir.filePath("deep/er/tasks");
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    EXPECT_EQ(Mode(settings.tasksFolder), 0700);
    ::chmod(QFile::encodeName(settings.tasksFolder).constData(), 0777);
    // Scheduling again sets a loosened tasks folder back to 0700.
    ASSERT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduled);
    EXPECT_EQ(Mode(settings.tasksFolder), 0700);

    const QString file = dir.filePath("a file");
    QFile(file).open(QIODevice::WriteOnly);
    settings.tasksFolder = file;
    // A regular file where the tasks folder should be gives kScheduleNoTasksFolder.
    EXPECT_EQ(Schedule("Nightly", WeeklySetup({0}, 3004)), kScheduleNoTasksFolder);
}
