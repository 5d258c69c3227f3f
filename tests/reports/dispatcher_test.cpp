// The dispatcher of scheduled readings on a fake clock: which jobs it starts, once each, under
// its lock; and the real start of a program with a setup name as its one argument.
#include "reports/ScheduleDispatcher.h"

#include "reports/ScheduledReadings.h"
#include "SchedulerFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

using scheduler_fakes::Recorder;

namespace {

QDateTime At(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi, 30), Qt::UTC); }

JobTrigger Daily(int hour, int minute, QDate begin = QDate(2007, 1, 1))
{
    JobTrigger t;
    t.kind = JobTrigger::Kind::Weekly;
    t.begin = begin;
    t.hour = hour;
    t.minute = minute;
    t.daysOfWeek = 0x7F;
    return t;
}

class Dispatching : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    QDateTime now;
    std::vector<std::pair<QString, QDateTime>> runs; // name, clock at the start
    std::vector<QString> folders;                    // the data folder of each start
    std::map<QString, int> statusOf;                 // exit status by name; 0 when not set
    std::map<QString, JobEnd> endOf;                 // what each start said besides
    std::vector<QString> logs;
    std::function<void(const QString& name)> duringRun;
    DispatchEnvironment env;

    void SetUp() override
    {
        folder = dir.filePath("tasks");
        ASSERT_TRUE(PrepareTasksFolder(folder));
        env.tasksFolder = folder;
        env.program = dir.filePath("corvane");
        scheduler_fakes::WriteScript(env.program, "exit 0\n");
        env.now = [this] { return now; };
        env.run = [this](const QString& program, const ScheduledJob& job, JobEnd* end) {
            EXPECT_EQ(program, env.program);
            runs.emplace_back(job.name, now);
            folders.push_back(job.dataFolder);
            if (duringRun)
                duringRun(job.name);
            *end = endOf[job.name];
            return statusOf[job.name];
        };
        env.log = [this](const QString& line) { logs.push_back(line); };
    }
    void AddJob(const QString& name, std::vector<JobTrigger> triggers, const QString& dataFolder = QString())
    {
        ScheduledJob job;
        job.name = name;
        job.account = "alice";
        job.dataFolder = dataFolder;
        job.triggers = std::move(triggers);
        const QString path = QDir(folder).filePath(JobFileName(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(FormatScheduledJob(job));
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0600);
    }
    int Dispatch(const QDateTime& at)
    {
        now = at;
        return RunDispatcher(env);
    }
    QStringList RunNames() const
    {
        QStringList out;
        for (const auto& r : runs)
            out << r.first;
        return out;
    }
    // dispatch.log without the time at the start of each line.
    QStringList DispatchLog() const
    {
        QStringList out;
        for (const QString& line : scheduler_fakes::ReadText(QDir(folder).filePath("dispatch.log")).split('\n', Qt::SkipEmptyParts))
            out << line.mid(20);
        return out;
    }
};

} // namespace

TEST_F(Dispatching, ADueJobStartsOnceAndOthersWait)
{
    AddJob("Nightly", {Daily(4, 30)});
    AddJob("Later", {Daily(5, 0)});
    EXPECT_EQ(Dispatch(At(2007, 3, 5, 4, 29)), 0);
    EXPECT_TRUE(runs.empty());
    Dispatch(At(2007, 3, 5, 4, 30));
    Dispatch(At(2007, 3, 5, 4, 30)); // a second start in the same minute
    Dispatch(At(2007, 3, 5, 4, 31));
    EXPECT_EQ(RunNames(), QStringList{"Nightly"});
    Dispatch(At(2007, 3, 5, 5, 0));
    Dispatch(At(2007, 3, 6, 4, 30));
    EXPECT_EQ(RunNames(), (QStringList{"Nightly", "Later", "Nightly"}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(Dispatching, MissedMinutesAreCaughtUpWithinTheLookBack)
{
    AddJob("Early", {Daily(3, 30)});
    AddJob("Nightly", {Daily(4, 30)});
    AddJob("Twice", {Daily(4, 40), Daily(4, 50)});
    Dispatch(At(2007, 3, 5, 2, 0));
    // The machine was off from 02:00 to 04:55: only the last 60 minutes are looked back on.
    Dispatch(At(2007, 3, 5, 4, 55));
    EXPECT_EQ(RunNames(), (QStringList{"Nightly", "Twice", "Twice"}));
    // Nothing runs before its begin date.
    AddJob("Future", {Daily(5, 0, QDate(2007, 3, 7))});
    Dispatch(At(2007, 3, 6, 5, 0));
    EXPECT_FALSE(RunNames().contains("Future"));
    Dispatch(At(2007, 3, 7, 5, 0));
    EXPECT_EQ(RunNames().count("Future"), 1);
}

TEST_F(Dispatching, JobsDueWhileAReadingHeldTheLockRunAfterItOnce)
{
    AddJob("Long", {Daily(4, 0)});
    AddJob("Next", {Daily(4, 2)});
    Dispatch(At(2007, 3, 5, 3, 59));
    int nested = 0;
    duringRun = [&](const QString& name) {
        if (name != "Long")
            return;
        // The reading takes five minutes; cron starts a dispatcher every minute meanwhile.
        for (int m = 1; m <= 5; ++m) {
            now = At(2007, 3, 5, 4, m);
            EXPECT_EQ(RunDispatcher(env), 0);
            ++nested;
        }
    };
    Dispatch(At(2007, 3, 5, 4, 0));
    EXPECT_EQ(nested, 5);
    ASSERT_EQ(RunNames(), (QStringList{"Long", "Next"}));
    EXPECT_EQ(runs[1].second, At(2007, 3, 5, 4, 5)); // started by the holder after the reading
    duringRun = nullptr;
    Dispatch(At(2007, 3, 5, 4, 6));
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(Dispatching, ClockChangesNeitherSkipNorRepeatAJob)
{
    AddJob("Spring", {Daily(2, 30)});
    AddJob("Autumn", {Daily(1, 30)});
    // Spring forward: 01:59 is followed by 03:00, and 02:30 never happens.
    Dispatch(At(2007, 3, 11, 1, 59));
    Dispatch(At(2007, 3, 11, 3, 0));
    EXPECT_EQ(RunNames(), QStringList{"Spring"});
    // Fall back: 01:00 to 01:59 happen twice; the job runs the first time only.
    runs.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (int m = 0; m < 60; m += 15)
            Dispatch(At(2007, 11, 4, 1, m));
    Dispatch(At(2007, 11, 4, 2, 0));
    EXPECT_EQ(RunNames(), QStringList{"Autumn"});
    // A clock set back by a day starts afresh instead of waiting a day.
    runs.clear();
    Dispatch(At(2007, 11, 3, 1, 30));
    EXPECT_EQ(RunNames(), QStringList{"Autumn"});
}

TEST_F(Dispatching, UnsafeOrDamagedJobFilesAreSkippedAndReportedOnce)
{
    AddJob("Shared", {Daily(4, 30)});
    ::chmod(QFile::encodeName(QDir(folder).filePath("cv_Shared.job")).constData(), 0666);
    AddJob("Good", {Daily(4, 30)});
    QFile garbled(QDir(folder).filePath("cv_Garbled.job"));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("format=1\nname=Garbled\ntrigger=hourly\n");
    garbled.close();
    ASSERT_TRUE(QFile::link(QDir(folder).filePath("cv_Good.job"), QDir(folder).filePath("cv_Linked.job")));

    Dispatch(At(2007, 3, 5, 4, 29));
    EXPECT_EQ(logs.size(), 3u);
    Dispatch(At(2007, 3, 5, 4, 30));
    EXPECT_EQ(RunNames(), QStringList{"Good"});
    EXPECT_EQ(logs.size(), 3u);

    // A job removed while an earlier one runs is not started.
    runs.clear();
    AddJob("First", {Daily(6, 0)});
    AddJob("Second", {Daily(6, 0)});
    duringRun = [&](const QString& name) {
        if (name == "First")
            QFile::remove(QDir(folder).filePath("cv_Second.job"));
    };
    Dispatch(At(2007, 3, 5, 6, 0));
    EXPECT_EQ(RunNames(), QStringList{"First"});
}

TEST_F(Dispatching, AFolderOthersMayWriteOrAMissingProgramStartsNothing)
{
    AddJob("Nightly", {Daily(4, 30)});
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(Dispatch(At(2007, 3, 5, 4, 30)), 1);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    env.program = dir.filePath("missing");
    EXPECT_EQ(Dispatch(At(2007, 3, 5, 4, 30)), 1);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(logs.size(), 2u);
    // A folder that was never made is no error: nothing was scheduled.
    env.tasksFolder = dir.filePath("never");
    EXPECT_EQ(Dispatch(At(2007, 3, 5, 4, 30)), 0);
}

TEST_F(Dispatching, ADamagedStateFileIsReportedAndCheckingGoesOn)
{
    AddJob("Nightly", {Daily(4, 30)});
    QFile state(QDir(folder).filePath(".dispatcher-state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("last-check=yesterday\n");
    state.close();
    Dispatch(At(2007, 3, 5, 4, 30));
    EXPECT_EQ(RunNames(), QStringList{"Nightly"});
    EXPECT_EQ(logs.size(), 1u);

    DispatcherState s;
    s.lastCheck = LocalMinute(At(2007, 3, 5, 4, 30));
    s.lastRun["cv_Nightly.job"] = s.lastCheck;
    s.skipped = {"cv_Bad.job"};
    DispatcherState back;
    ASSERT_TRUE(ParseDispatcherState(FormatDispatcherState(s), back));
    EXPECT_EQ(back, s);
}

TEST_F(Dispatching, EachStartItsStatusAndEachSkipGoToTheLogInTheTasksFolder)
{
    AddJob("Nightly", {Daily(4, 30)}, "/srv/customers/Alpha");
    AddJob("Failing", {Daily(4, 30)});
    statusOf["Failing"] = 1;
    // A start that took no reading at all says why: there is no reading's log to see.
    AddJob("Held", {Daily(4, 30)});
    statusOf["Held"] = 1;
    endOf["Held"].cause = "Corvane was already running and did not close within 10 minutes.";
    QFile garbled(QDir(folder).filePath("cv_Garbled.job"));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("format=1\nname=Garbled\ntrigger=hourly\n");
    garbled.close();
    Dispatch(At(2007, 3, 5, 4, 29));
    Dispatch(At(2007, 3, 5, 4, 30));
    EXPECT_EQ(folders, (std::vector<QString>{"", "", "/srv/customers/Alpha"})) << "each job for its own data folder";
    const QStringList log = DispatchLog();
    ASSERT_EQ(log.size(), 7) << qPrintable(log.join("\n"));
    EXPECT_TRUE(log[0].startsWith("skipped cv_Garbled.job, which cannot be run: ")) << qPrintable(log[0]);
    EXPECT_EQ(log[1], "started \"Failing\" (due 2007-03-05 04:30) for the data folder the program last used");
    EXPECT_EQ(log[2], "\"Failing\" ended with exit status 1: see the reading's log in its data folder");
    EXPECT_EQ(log[4], "\"Held\" ended with exit status 1: no reading was taken: Corvane was already running and did "
                      "not close within 10 minutes.");
    EXPECT_EQ(log[5], "started \"Nightly\" (due 2007-03-05 04:30) for the data folder /srv/customers/Alpha");
    EXPECT_EQ(log[6], "\"Nightly\" ended with exit status 0");
    QFile::remove(QDir(folder).filePath(JobFileName("Held")));
    EXPECT_TRUE(scheduler_fakes::ReadText(QDir(folder).filePath("dispatch.log")).startsWith("2007-03-05 04:29:30 skipped"));

    // A job removed while an earlier one ran is skipped, and said so.
    AddJob("Second", {Daily(6, 0)});
    duringRun = [&](const QString& name) {
        if (name == "Failing")
            QFile::remove(QDir(folder).filePath("cv_Second.job"));
    };
    AddJob("Failing", {Daily(6, 0)});
    Dispatch(At(2007, 3, 5, 6, 0));
    EXPECT_TRUE(DispatchLog().last().startsWith("skipped cv_Second.job (due 2007-03-05 06:00): it was removed"))
        << qPrintable(DispatchLog().last());

    // Kept under its limit by starting afresh.
    QFile log2(QDir(folder).filePath("dispatch.log"));
    ASSERT_TRUE(log2.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log2.write(QByteArray(kDispatchLogLimit - 20, 'x') + "\n");
    log2.close();
    Dispatch(At(2007, 3, 6, 4, 30));
    EXPECT_LE(QFileInfo(log2.fileName()).size(), 300);
    EXPECT_EQ(DispatchLog().first(), "started \"Nightly\" (due 2007-03-06 04:30) for the data folder /srv/customers/Alpha");
}

TEST_F(Dispatching, AJobStartedBeforeTheDispatcherWasKilledIsNotStartedAgain)
{
    AddJob("Nightly", {Daily(4, 30)});
    Dispatch(At(2007, 3, 5, 4, 0));
    // Killed while the reading runs: the state of the end of the check is never written.
    const QString state = QDir(folder).filePath(".dispatcher-state");
    duringRun = [&](const QString&) { QFile::copy(state, state + ".at-start"); };
    Dispatch(At(2007, 3, 5, 4, 30));
    duringRun = nullptr;
    QFile::remove(state);
    ASSERT_TRUE(QFile::rename(state + ".at-start", state));
    Dispatch(At(2007, 3, 5, 4, 31));
    Dispatch(At(2007, 3, 5, 4, 32));
    EXPECT_EQ(RunNames(), QStringList{"Nightly"}) << "a second run would clear the tallies twice";
}

TEST_F(Dispatching, ThePanelTellsADispatcherThatHasNotRunForFiveMinutes)
{
    const QDateTime clock = QDateTime::currentDateTime();
    EXPECT_FALSE(DispatcherLastRun(folder).isValid());
    EXPECT_FALSE(DispatcherSilent(folder, clock.addSecs(3600))) << "no job, nothing to run";
    AddJob("Nightly", {Daily(4, 30)});
    EXPECT_FALSE(DispatcherSilent(folder, clock.addSecs(60))) << "a job saved a moment ago";
    EXPECT_TRUE(DispatcherSilent(folder, clock.addSecs(6 * 60))) << "never run since the job was saved";
    Dispatch(At(2007, 3, 5, 4, 0));
    const QDateTime ran = DispatcherLastRun(folder);
    ASSERT_TRUE(ran.isValid());
    EXPECT_LE(std::abs(ran.secsTo(clock)), 60);
    EXPECT_FALSE(DispatcherSilent(folder, ran.addSecs(5 * 60)));
    EXPECT_TRUE(DispatcherSilent(folder, ran.addSecs(5 * 60 + 1)));

    // A dispatcher that finds the lock held still tells that cron runs it.
    const QString state = QDir(folder).filePath(".dispatcher-state");
    struct timespec old[2] = {{ran.toSecsSinceEpoch() - 3600, 0}, {ran.toSecsSinceEpoch() - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(state).constData(), old, 0), 0);
    EXPECT_TRUE(DispatcherSilent(folder, ran));
    duringRun = [&](const QString&) {
        ::utimensat(AT_FDCWD, QFile::encodeName(state).constData(), old, 0);
        EXPECT_EQ(RunDispatcher(env), 0);
        EXPECT_FALSE(DispatcherSilent(folder, QDateTime::currentDateTime()));
    };
    Dispatch(At(2007, 3, 5, 4, 30));
    EXPECT_EQ(runs.size(), 1u);
}

ScheduledJob JobOf(const QString& name, const QString& dataFolder = QString(), int umask = -1)
{
    ScheduledJob job;
    job.name = name;
    job.dataFolder = dataFolder;
    job.umask = umask;
    return job;
}

TEST(JobProgram, TheNameArrivesAsOneUnchangedArgumentAfterTwoDashesWithoutAShell)
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath("program folder");
    QDir().mkpath(programDir);
    Recorder recorder(programDir, "corvane");
    const QString name = "Bar \"Main\"; 50% 'off' $(touch x) `id` & *";
    JobEnd end;
    EXPECT_EQ(RunJobProgram(recorder.program, JobOf(name, "/srv/customers/Caf\u00e9 Bar"), 30000, &end), 0)
        << qPrintable(end.failure);
    // "--" first, so that a name beginning with "-" is never taken for an option.
    EXPECT_EQ(recorder.Lines(), (QStringList{"argc=2", "arg=--", "arg=" + name, "qpa=offscreen", "cwd=" + programDir,
                                             "data=/srv/customers/Caf\u00e9 Bar"}));
    EXPECT_FALSE(QFileInfo::exists(programDir + "/x"));
    // No folder: a variable this process was given is not passed on.
    qputenv(kJobDataFolderVariable, "/elsewhere");
    EXPECT_EQ(RunJobProgram(recorder.program, JobOf("x"), 30000, &end), 0);
    qunsetenv(kJobDataFolderVariable);
    EXPECT_EQ(recorder.Lines().last(), "data=");

    Recorder failing(programDir, "failing", 3);
    EXPECT_EQ(RunJobProgram(failing.program, JobOf("x"), 30000), 3);
    EXPECT_EQ(RunJobProgram(dir.filePath("missing"), JobOf("x"), 30000, &end), -1);
    scheduler_fakes::WriteScript(dir.filePath("slow"), "exec sleep 30\n");
    EXPECT_EQ(RunJobProgram(dir.filePath("slow"), JobOf("x"), 200, &end), -1);
    EXPECT_EQ(end.failure, "stopped at the time limit");
}

// cron starts the dispatcher under a umask of its own: the program gets the one the job keeps, and
// a job made before jobs kept one gets the dispatcher's. What the program says on stderr is passed
// on, and its word on a reading it did not take is kept for the log.
TEST(JobProgram, TheProgramRunsUnderTheJobsUmaskAndItsCauseIsKept)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("umask.record");
    scheduler_fakes::WriteScript(dir.filePath("corvane"),
                                 "umask > '" + record + "'\n"
                                 "echo 'Error saving file!: The settings could not be saved' >&2\n"
                                 "printf 'corvane: no reading was taken: Corvane was already running.\\n' >&2\n"
                                 "echo 'a last line' >&2\n"
                                 "exit 1\n");
    const mode_t dispatcherMask = ::umask(022);
    const struct {
        int jobMask;
        const char* seen;
    } cases[] = {{077, "0077"}, {027, "0027"}, {-1, "0022"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        JobEnd end;
        EXPECT_EQ(RunJobProgram(dir.filePath("corvane"), JobOf("Nightly", QString(), c.jobMask), 30000, &end), 1);
        EXPECT_EQ(scheduler_fakes::ReadText(record).trimmed(), c.seen);
        EXPECT_EQ(end.cause, "Corvane was already running.");
        EXPECT_TRUE(end.failure.isEmpty()) << qPrintable(end.failure);
    }
    ::umask(dispatcherMask);
    EXPECT_EQ(::umask(dispatcherMask), dispatcherMask) << "the dispatcher's own umask is left as it was";
}
