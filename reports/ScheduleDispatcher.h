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
bool ParseDispatcherState(const QByteArray& bytes, DispatcherState& state);

struct DispatchEnvironment {
    QString tasksFolder;
    QString program;                                   // the program each due job starts
    std::function<QDateTime()> now;                    // local time
    // Starts the program with the name as its one argument and waits for it; its exit status.
    std::function<int(const QString& program, const QString& name)> run;
    std::function<void(const QString& line)> log;      // what went wrong
};

// One dispatcher run. Returns 0, also when another dispatcher holds the lock (that one checks
// again before it lets go); 1 when the tasks folder or the program is not usable.
int RunDispatcher(const DispatchEnvironment& env);

// Starts `program` with `name` as its single argument (no shell), QT_QPA_PLATFORM=offscreen and
// the rest of this process's environment, in the program's folder, and waits at most timeoutMs.
// Its exit status, or -1 when it could not be started, crashed or was stopped at the time limit.
int RunJobProgram(const QString& program, const QString& name, int timeoutMs, QString* error = nullptr);
