#include "reports/ScheduleDispatcher.h"

#include "platform/SafeSave.h"
#include "reports/ScheduledReadings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char kDispatchLogFile[] = "dispatch.log";
const char kJobDataFolderVariable[] = "CORVANE_JOB_DATA_DIR";
const char kNoReadingTakenMark[] = "corvane: no reading was taken: ";

namespace {

const char kStateFile[] = ".dispatcher-state";
const char kLockFile[] = ".dispatcher.lock";

// Cron's mail is thrown away on a machine without a mail server: the log in the tasks folder is
// where the user can see what the scheduled readings did.
void AppendDispatchLog(const QString& folder, const QDateTime& now, const QString& text)
{
    const QByteArray line = (now.toString("yyyy-MM-dd HH:mm:ss") + " " + text + "\n").toUtf8();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kDispatchLogFile));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size + line.size() > kDispatchLogLimit && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return;
        }
        if (::write(fd, line.constData(), size_t(line.size())) != line.size()) {
            // A full disk leaves the log as it is; the readings go on.
        }
    }
    ::close(fd);
}

void DateOfMinute(qint64 minute, QDate& date, int& hour, int& min)
{
    const qint64 day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
    const int rest = int(minute - day * 1440);
    date = QDate::fromJulianDay(day);
    hour = rest / 60;
    min = rest % 60;
}

// Read as a date and a clock time, never as a moment: a minute a clock change skips is kept.
bool ParseMinute(const QString& text, qint64& minute)
{
    const QDate date = QDate::fromString(text.left(10), "yyyy-MM-dd");
    const QTime time = QTime::fromString(text.mid(11), "HH:mm");
    if (text.size() != 16 || text[10] != ' ' || !date.isValid() || !time.isValid())
        return false;
    minute = date.toJulianDay() * 1440 + time.hour() * 60 + time.minute();
    return true;
}

class Dispatcher {
public:
    explicit Dispatcher(const DispatchEnvironment& env) : env_(env), folder_(env.tasksFolder) {}

    // One check under the lock: every job due in (last check, now] started once. Returns the
    // minute it checked up to.
    qint64 CheckOnce()
    {
        DispatcherState state = LoadState();
        const qint64 now = LocalMinute(env_.now());
        qint64 last = state.lastCheck;
        // A clock set back further than any clock change goes: begin again from now.
        if (last < 0 || last - now > kDispatchLookBackMinutes) {
            last = now - 1;
            state.lastRun.clear();
        }
        const qint64 from = std::max(last, now - kDispatchLookBackMinutes);

        struct Due {
            qint64 minute;
            QString file;
        };
        std::vector<Due> due;
        QStringList skippedNow;
        for (const QString& file : ListJobFiles(folder_)) {
            ScheduledJob job;
            QString why;
            if (!ReadScheduledJobFile(QDir(folder_).filePath(file), job, &why, true)) {
                if (!state.skipped.contains(file)) {
                    Log("skipped " + why);
                    Record("skipped " + file + ", which cannot be run: " + why);
                }
                skippedNow << file;
                continue;
            }
            for (qint64 m = from + 1; m <= now; ++m) {
                QDate date;
                int hour = 0, min = 0;
                DateOfMinute(m, date, hour, min);
                const auto ran = state.lastRun.find(file);
                if (ran != state.lastRun.end() && ran->second >= m)
                    continue;
                if (std::any_of(job.triggers.begin(), job.triggers.end(),
                                [&](const JobTrigger& t) { return TriggerFiresAt(t, date, hour, min); }))
                    due.push_back({m, file});
            }
        }
        // Files reported once are not reported again until they change for the better.
        state.skipped = skippedNow;
        std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.minute < b.minute; });

        for (const Due& d : due) {
            ScheduledJob job;
            QString why;
            // Read again: the job may have been removed or changed while an earlier one ran.
            if (!ReadScheduledJobFile(QDir(folder_).filePath(d.file), job, &why, true)) {
                Record("skipped " + d.file + " (due " + LocalMinuteText(d.minute) +
                       "): it was removed or changed while an earlier reading ran: " + why);
                continue;
            }
            // Stamped before the start: a run cut short is not repeated.
            state.lastRun[d.file] = d.minute;
            SaveState(state);
            const QString quoted = "\"" + job.name + "\"";
            Record("started " + quoted + " (due " + LocalMinuteText(d.minute) + ") for the data folder " +
                   (job.dataFolder.isEmpty() ? QString("the program last used") : job.dataFolder));
            JobEnd end;
            const int status = env_.run(env_.program, job, &end);
            const QString failure = end.failure.isEmpty() ? QString() : " (" + end.failure + ")";
            // A start that took no reading says why; a reading that failed says so in its log.
            const QString after = status == 0           ? QString()
                                  : !end.cause.isEmpty() ? ": no reading was taken: " + end.cause
                                                         : QString(": see the reading's log in its data folder");
            Record(quoted + " ended with exit status " + QString::number(status) + failure + after);
            if (status != 0)
                Log(LocalMinuteText(d.minute) + " " + job.name + ": the program ended with status " +
                    QString::number(status) + failure + after);
        }
        state.lastCheck = std::max(state.lastCheck, now);
        for (auto it = state.lastRun.begin(); it != state.lastRun.end();)
            it = it->second < state.lastCheck - kDispatchLookBackMinutes ? state.lastRun.erase(it) : std::next(it);
        SaveState(state);
        return now;
    }

    void Log(const QString& line) const
    {
        if (env_.log)
            env_.log(line);
    }
    void Record(const QString& line) const { AppendDispatchLog(folder_, env_.now(), line); }

private:
    QString StatePath() const { return QDir(folder_).filePath(kStateFile); }

    DispatcherState LoadState() const
    {
        DispatcherState state;
        QFile file(StatePath());
        if (!file.exists())
            return state;
        if (!file.open(QIODevice::ReadOnly) || !ParseDispatcherState(file.read(1 << 20), state)) {
            Log("the state file " + StatePath() + " is damaged; checking from now on");
            state = DispatcherState{};
        }
        return state;
    }

    void SaveState(const DispatcherState& state) const
    {
        const QByteArray path = QFile::encodeName(StatePath());
        if (!SaveFileAtomically(path.toStdString(), FormatDispatcherState(state).toStdString()) ||
            ::chmod(path.constData(), 0600) != 0)
            Log("the state file " + StatePath() + " could not be written");
    }

    const DispatchEnvironment& env_;
    QString folder_;
};

bool PrivateFolder(const QString& folder)
{
    struct stat st{};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

} // namespace

qint64 LocalMinute(const QDateTime& local)
{
    const QTime t = local.time();
    return local.date().toJulianDay() * 1440 + t.hour() * 60 + t.minute();
}

QString LocalMinuteText(qint64 minute)
{
    QDate date;
    int hour = 0, min = 0;
    DateOfMinute(minute, date, hour, min);
    return date.toString("yyyy-MM-dd") + QString(" %1:%2").arg(hour, 2, 10, QChar('0')).arg(min, 2, 10, QChar('0'));
}

QByteArray FormatDispatcherState(const DispatcherState& state)
{
    QString text = "format=1\n";
    if (state.lastCheck >= 0)
        text += "last-check=" + LocalMinuteText(state.lastCheck) + "\n";
    for (const auto& [file, minute] : state.lastRun)
        text += "ran=" + LocalMinuteText(minute) + " " + file + "\n";
    for (const QString& file : state.skipped)
        text += "skipped=" + file + "\n";
    return text.toUtf8();
}

bool ParseDispatcherState(const QByteArray& bytes, DispatcherState& state)
{
    state = DispatcherState{};
    bool format = false;
    for (const QString& line : QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        const QString key = line.left(eq), value = line.mid(eq + 1);
        qint64 minute = 0;
        if (key == "format" && value == "1") {
            format = true;
        } else if (key == "last-check" && ParseMinute(value, minute)) {
            state.lastCheck = minute;
        } else if (key == "ran" && value.size() > 17 && value[16] == ' ' && ParseMinute(value.left(16), minute)) {
            state.lastRun[value.mid(17)] = minute;
        } else if (key == "skipped" && !value.isEmpty()) {
            state.skipped << value;
        } else {
            state = DispatcherState{};
            return false;
        }
    }
    if (!format)
        state = DispatcherState{};
    return format;
}

int RunDispatcher(const DispatchEnvironment& env)
{
    Dispatcher dispatcher(env);
    if (!QFileInfo(env.tasksFolder).isDir())
        return 0; // nothing was ever scheduled here
    if (!PrivateFolder(env.tasksFolder)) {
        dispatcher.Log("the tasks folder " + env.tasksFolder + " is not this user's own, or others may write to it");
        return 1;
    }
    if (!QFileInfo(env.program).isExecutable()) {
        dispatcher.Log("the program " + env.program + " is missing");
        dispatcher.Record("no reading can be started: the program " + env.program + " is missing");
        return 1;
    }
    const QByteArray lockPath = QFile::encodeName(QDir(env.tasksFolder).filePath(kLockFile));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        dispatcher.Log("the lock file " + QString::fromLocal8Bit(lockPath) + " cannot be opened");
        return 1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // The holder is busy with a reading; cron is running all the same, as the panel tells.
        const QByteArray state = QFile::encodeName(QDir(env.tasksFolder).filePath(kStateFile));
        ::utimensat(AT_FDCWD, state.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    for (;;) {
        qint64 checked = 0;
        // Dispatchers started while this one held the lock gave up: their minutes are checked here.
        do
            checked = dispatcher.CheckOnce();
        while (LocalMinute(env.now()) > checked);
        ::flock(fd, LOCK_UN);
        // One started just before the lock was let go gave up too.
        if (LocalMinute(env.now()) <= checked || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            break;
    }
    ::close(fd);
    return 0;
}

QDateTime DispatcherLastRun(const QString& tasksFolder)
{
    struct stat st{};
    const QByteArray state = QFile::encodeName(QDir(tasksFolder).filePath(kStateFile));
    if (tasksFolder.isEmpty() || ::lstat(state.constData(), &st) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

bool DispatcherSilent(const QString& tasksFolder, const QDateTime& now)
{
    const QStringList jobs = ListJobFiles(tasksFolder);
    if (jobs.isEmpty())
        return false;
    QDateTime since = DispatcherLastRun(tasksFolder);
    if (!since.isValid()) {
        // A job saved a moment ago has had no minute to be checked in yet.
        for (const QString& job : jobs) {
            const QDateTime made = QFileInfo(QDir(tasksFolder).filePath(job)).lastModified();
            if (!since.isValid() || made < since)
                since = made;
        }
    }
    return since.secsTo(now) > kDispatcherSilenceSeconds;
}

int RunJobProgram(const QString& program, const ScheduledJob& job, int timeoutMs, JobEnd* end)
{
    JobEnd ended;
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (job.dataFolder.isEmpty())
        environment.remove(kJobDataFolderVariable);
    else
        environment.insert(kJobDataFolderVariable, job.dataFolder);
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.setStandardInputFile(QProcess::nullDevice());
    // cron starts every job with its own umask: the files of the reading follow the session's.
    if (job.umask >= 0)
        p.setChildProcessModifier([mask = mode_t(job.umask)] { ::umask(mask); });
    // Passed on as it comes, so that cron's mail holds it; only a line of the mark is kept.
    QByteArray partial;
    const auto drain = [&] {
        const QByteArray bytes = p.readAllStandardError();
        if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr) != size_t(bytes.size())) {
            // stderr gone: the cause is still kept below.
        }
        partial += bytes;
        qsizetype at = 0;
        while ((at = partial.indexOf('\n')) >= 0) {
            const QByteArray line = partial.left(at);
            partial.remove(0, at + 1);
            if (line.startsWith(kNoReadingTakenMark))
                ended.cause = QString::fromUtf8(line.mid(qsizetype(sizeof kNoReadingTakenMark) - 1)).trimmed();
        }
        // A line without an end is not kept past any length a cause has.
        if (partial.size() > 64 * 1024)
            partial.clear();
    };
    QObject::connect(&p, &QProcess::readyReadStandardError, drain);
    // A name that begins with "-" must not be taken for an option.
    p.start(program, {"--", job.name});
    const auto finish = [&](int status) {
        drain();
        if (end)
            *end = ended;
        return status;
    };
    if (!p.waitForStarted(30000)) {
        ended.failure = p.errorString();
        return finish(-1);
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        ended.failure = "stopped at the time limit";
        return finish(-1);
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        ended.failure = "crashed";
        return finish(-1);
    }
    return finish(p.exitCode());
}
