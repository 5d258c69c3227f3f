#pragma once
// The dispatcher that the user's crontab starts every minute: under a lock in the tasks folder it
// starts the program once for every job whose trigger came due since its last check, one after
// another, with the job's setup name as the program's one argument.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// How far back a check looks for triggers it has not seen (a machine that was off, a clock set
// forward, readings that held the lock).
constexpr int kDispatchLookBackMinutes = 60;

// A local time as a count of minutes, taken from its date and clock time alone, so that a minute
// that a clock change skips lies inside the next checked interval and a repeated one does not.
qint64 LocalMinute(const QDateTime& local);
QString LocalMinuteText(qint64 minute); // "yyyy-MM-dd hh:mm"

// What the dispatcher remembers between runs, in the tasks folder.
struct DispatcherState {
    qint64 lastCheck = -1;                // the minute checked last; -1 none
    std::map<QString, qint64> lastRun;    // job file name -> the minute it was last started for
    QStringList skipped;                  // job files already reported as unusable

    bool operator==(const DispatcherState&) const = default;
};
QByteArray FormatDispatcherState(const DispatcherState& state);
// False for text that is not a state file; state is then empty.
[[nodiscard]] bool ParseDispatcherState(const QByteArray& bytes, DispatcherState& state);

struct ScheduledJob;

// What a job's start said beyond its exit status.
struct JobEnd {
    QString failure; // why it has no exit status: not started, crashed, stopped at the time limit
    QString cause;   // the program's own words on why it took no reading at all
};

struct DispatchEnvironment {
    QString tasksFolder;
    QString program;                                   // the program each due job starts
    std::function<QDateTime()> now;                    // local time
    // Starts the program for the job (its name the one argument, its data folder handed over)
    // and waits for it; its exit status, with *end saying what went wrong.
    std::function<int(const QString& program, const ScheduledJob& job, JobEnd* end)> run;
    std::function<void(const QString& line)> log;      // what went wrong
};

// What the dispatcher did, appended to this file of the tasks folder with the time of each line:
// each job started and its exit status, each job skipped and why. A line that would take the
// file past kDispatchLogLimit starts it afresh.
extern const char kDispatchLogFile[];
constexpr qint64 kDispatchLogLimit = 1024 * 1024;

// One dispatcher run. Returns 0, also when another dispatcher holds the lock (that one checks
// again before it lets go); 1 when the tasks folder or the program is not usable.
int RunDispatcher(const DispatchEnvironment& env);

// When a dispatcher last ran in the tasks folder (the time its state file was last written or
// touched); invalid when none ever has.
QDateTime DispatcherLastRun(const QString& tasksFolder);
// How long a dispatcher may stay away while jobs exist before the cron daemon is in doubt.
constexpr qint64 kDispatcherSilenceSeconds = 5 * 60;
// Jobs are there and no dispatcher has run for kDispatcherSilenceSeconds (or none has ever run
// and the oldest job is older than that).
bool DispatcherSilent(const QString& tasksFolder, const QDateTime& now);

// The variable through which the dispatcher hands a job's data folder to the program; read
// only in an unattended start.
extern const char kJobDataFolderVariable[];

// What the program writes on stderr, followed by the cause, when a scheduled start takes no
// reading at all; the dispatcher gives that cause in its log.
extern const char kNoReadingTakenMark[];

// Starts `program` with "--" and the job's name as its arguments (no shell), QT_QPA_PLATFORM=offscreen,
// the job's data folder in kJobDataFolderVariable (removed when there is none) and the rest of this
// process's environment, under the job's umask (this process's when it keeps none), in the
// program's folder, and waits at most timeoutMs. Its exit status, or -1 when it could not be
// started, crashed or was stopped at the time limit (end->failure says which). What it writes on
// stderr is passed on; its line after kNoReadingTakenMark becomes end->cause.
int RunJobProgram(const QString& program, const ScheduledJob& job, int timeoutMs, JobEnd* end = nullptr);
