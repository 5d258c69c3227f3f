#pragma once
// Scheduled readings without a window: the job files of the tasks folder with their triggers,
// the trigger texts of the schedule list, the one line of the user's crontab that starts the
// dispatcher, and scheduling, listing and removing a setup's job.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class IniFile;
struct ReadingSetupRecord;

// ---- Job files --------------------------------------------------------------------------------

struct JobTrigger {
    enum class Kind { Weekly, MonthlyDate };
    Kind kind = Kind::Weekly;
    QDate begin;            // nothing runs before this day
    int hour = 0;
    int minute = 0;
    int weeksInterval = 1;  // weekly: every n-th week, counted from the week of `begin`
    uint8_t daysOfWeek = 0; // weekly: Sunday 0x1, Monday 0x2 .. Saturday 0x40
    uint32_t daysOfMonth = 0; // monthly: bit 0 day 1 .. bit 30 day 31
    uint16_t months = 0;    // monthly: bit 0 January .. bit 11 December

    bool operator==(const JobTrigger&) const = default;
};

constexpr uint16_t kEveryMonth = 0xFFF;

// One scheduled reading: the setup name is the program's one argument, taken in the data
// folder of the customer the job was made for (empty in jobs made before it was recorded: the
// program's current data folder then), under the umask of the session that scheduled it (-1 in
// jobs made before it was recorded: the dispatcher's own then).
struct ScheduledJob {
    QString name;
    QString comment;
    QString account;
    QString dataFolder;
    std::vector<JobTrigger> triggers;
    int umask = -1;

    bool operator==(const ScheduledJob&) const = default;
};

extern const char kScheduledJobComment[];

// "cv_" + name + ".job"
QString JobFileName(const QString& setupName);
// 1 << ((day - 1) mod 32): day 1 is bit 0, day 31 bit 30, day 0 bit 31 (no day at all).
uint32_t DayOfMonthBit(int day);

// A trigger whose hour, minute, days and months can all happen (the refusal of code 8).
bool TriggerIsValid(const JobTrigger& trigger);
// Whether the trigger starts its job at this local minute.
bool TriggerFiresAt(const JobTrigger& trigger, const QDate& date, int hour, int minute);
// "At 04:30 every Mon, Fri of every week, starting 03/05/2007"
QString TriggerText(const JobTrigger& trigger);
// The schedule list's text of a job: its trigger's text when it has exactly one, else "Custom".
QString JobScheduleText(const ScheduledJob& job);

// The job file's text: UTF-8 key=value lines.
QByteArray FormatScheduledJob(const ScheduledJob& job);
// Reads a job file's text. Strict: any line, key or field it does not know, a repeated key,
// text that is not UTF-8 or a name that is no safe file name refuses the whole file (false,
// with the reason in *error), so that nothing half understood is ever run.
[[nodiscard]] bool ParseScheduledJob(const QByteArray& bytes, ScheduledJob& job, QString* error = nullptr);

constexpr qint64 kMaxJobFileSize = 64 * 1024;
// Opens a job file without following a symbolic link and reads it (at most kMaxJobFileSize
// bytes). With `mustBeSafe`, a file that is not a regular file owned by this user, or that
// others may write, is refused too.
[[nodiscard]] bool ReadScheduledJobFile(const QString& path, ScheduledJob& job, QString* error = nullptr, bool mustBeSafe = false);

// ---- The tasks folder -------------------------------------------------------------------------

// [System] TasksFolder of the program ini file, %NAME% references expanded; without it the
// folder "tasks" of the program's folder (programDir ends with '/').
QString TasksFolderSetting(const IniFile& programIni, const QString& programDir);
// Creates the folder when missing and keeps it 0700. False (with the reason) when it cannot be
// had or is not this user's own.
bool PrepareTasksFolder(const QString& folder, QString* error = nullptr);
// Job files the dispatcher would run: "cv_*.job", sorted by name; none without a folder.
QStringList ListJobFiles(const QString& folder);
// The rows of the schedule list: every entry whose name begins with exactly "cv_", in listing
// order, without that prefix and its first ".job". Empty when the folder cannot be listed
// (*error then says why).
QStringList ListScheduleNames(const QString& folder, QString* error = nullptr);

// ---- The crontab ------------------------------------------------------------------------------

// The one line of the user's crontab: every minute, the dispatcher and nothing else, with our
// marker comment at its end. Bytes, as the crontab holds them.
QByteArray CrontabLine(const QString& dispatcherPath);
// The crontab with our line present once or absent; every other line is kept byte for byte.
// A line with our marker is ours when it starts this dispatcher, or a dispatcher that is no
// longer there (the program has moved): present, the first of them becomes our line where it
// stands (at the end when there is none) and the rest go; absent, all of them go. A marked line
// whose dispatcher is there belongs to another installation and stays.
QByteArray CrontabWithLine(const QByteArray& crontab, const QByteArray& line, bool present);

// The user's crontab through the crontab program, run with an argument list (never a shell).
// An empty program name runs nothing and fails.
class Crontab {
public:
    explicit Crontab(QString program) : program_(std::move(program)) {}
    // The crontab's bytes; empty when the user has none. False when it cannot be read.
    [[nodiscard]] bool Read(QByteArray& text, QString* error = nullptr) const;
    [[nodiscard]] bool Write(const QByteArray& text, QString* error = nullptr) const;
    // Our line present or absent; the crontab is written only when it changes.
    [[nodiscard]] bool SetLine(const QByteArray& line, bool present, QString* error = nullptr) const;

private:
    QString program_;
};

// ---- Scheduling a setup -------------------------------------------------------------------------

struct SchedulerSettings {
    QString tasksFolder;
    QString crontabProgram = "crontab";
    QString dispatcherPath; // the dispatcher beside the program
    QString dataFolder;     // the current customer's: the jobs made here run for it
    int umask = -1;         // the session's, kept with the jobs made here; -1 keeps none
};

// The umask of this process (read without changing it); -1 when it cannot be had.
int CurrentUmask();

// Result codes of scheduling. There is no code 4 and no code 6.
enum ScheduleResult {
    kScheduled = 0,
    kScheduleNoCrontab = 1,       // the crontab cannot be read or changed, or no dispatcher
    kScheduleNoTasksFolder = 2,   // the tasks folder cannot be made ready
    kScheduleJobNotOpened = 3,    // an existing job file cannot be read
    kScheduleNoAccount = 5,       // no user name for the job's account
    kScheduleNoTrigger = 7,       // an existing job without a first trigger
    kScheduleTriggerRefused = 8,  // an hour, minute or day that cannot happen
    kScheduleNotSaved = 9,        // the job file could not be written
    kScheduleHeldByOther = 10,    // the job name is held by another customer's job
};

// The message of a failure code (caption "Error scheduling task!"), with what failed when it
// helps the user; code 9 has its own box.
QString ScheduleErrorText(int code, const QString& detail = QString());

// The user name of the running process; empty when the system has none (or one of 256
// characters or more).
QString CurrentUserName();

// The trigger a setup asks for, beginning `today`: weekly on its days when any day is set,
// else monthly on its day of the month.
JobTrigger TriggerFromSetup(const ReadingSetupRecord& setup, const QDate& today);

// Creates or updates the job of a setup for the settings' data folder: a new job gets the
// trigger, an existing one has its first trigger replaced and keeps the others. Any failure
// removes the setup's job file, so that no earlier schedule goes on taking readings, except
// code 10: a job of that name made for another customer's data folder (still there) is left as
// it is, and *detail receives that folder. Otherwise *detail (when given) receives what failed.
[[nodiscard]] int ScheduleReadingJob(const SchedulerSettings& settings, const QString& name, const ReadingSetupRecord& setup,
                       const QString& account, const QDate& today, QString* detail = nullptr);
// The schedule text of a setup's job; false when the job cannot be read.
[[nodiscard]] bool ScheduledJobText(const SchedulerSettings& settings, const QString& name, QString& text);
// Whether a job file of that name is in the tasks folder, and, when it can be read, the data
// folder it runs for.
[[nodiscard]] bool ScheduledJobExists(const SchedulerSettings& settings, const QString& name, QString* dataFolder = nullptr);
// Whether two data folders are one (the same folder reached by two paths included).
bool SameDataFolder(const QString& a, const QString& b);
// Removes a setup's job file when it exists and runs for the settings' data folder (a job of
// another customer's is left alone), and then our crontab line when no job is left. False
// (with the reason) when the job file is still there.
[[nodiscard]] bool RemoveScheduledJob(const SchedulerSettings& settings, const QString& name, QString* error = nullptr);
// Our crontab line present exactly while the tasks folder holds a job.
[[nodiscard]] bool SyncCrontab(const SchedulerSettings& settings, QString* error = nullptr);
