/*
 * Keeps scheduled readings as small text job files in a private tasks folder, and keeps one
 * crontab line that starts the dispatcher every minute while any job file is there.
 * FormatScheduledJob writes a job; ReadScheduledJobFile checks the file's kind, owner and size
 * before ParseScheduledJob checks each key=value line and ParseTrigger each trigger.
 * ScheduleReadingJob prepares the folder, sets the crontab line and only then saves the job
 * atomically; on any failure it removes the job file and resyncs the crontab, as
 * RemoveScheduledJob does after a removal. Crontab reads and rewrites the whole table through the
 * crontab program, and CrontabWithLine decides which lines ours replaces. TriggerFiresAt tells
 * whether a trigger is due at a given minute.
 */
#include "reports/ScheduledReadings.h"

#include "platform/IniFile.h"
#include "platform/Names.h"
#include "platform/SafeSave.h"
#include "platform/Startup.h"
#include "reports/ReadingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Stored as the comment of every job ScheduleReadingJob writes.
const char kScheduledJobComment[] = "Created by Corvane.  You should use Corvane software to edit this task.";

namespace {

// Bit i of a weekday mask stands for entry i, Sunday being bit 0 and Saturday bit 6; the names are
// also the words of the job file.
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Bit i of a month mask stands for entry i, January being bit 0; these words appear in the months=
// field.
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday first, as the setup page lists the days.
const int kTextDayOrder[7] = {1, 2, 3, 4, 5, 6, 0};
// Ends every crontab line this code writes, so ReplacedByOurLine can find lines of ours even when
// their dispatcher path differs.
const char kCrontabMark[] = "# Corvane scheduled readings";

// The C library's message for an errno value, decoded in the locale's encoding.
QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Sets the text only when the caller asked for it and returns false, so callers can write return
// Fail(...).
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Pads to two digits: 7 gives "07".
QString Two(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

// Digits only, no sign, at most `maxDigits`: a field of the job file.
bool ParseNumber(const QString& text, int maxDigits, int& out)
{
    // Limiting the length keeps the value within int: the widest field allowed, five digits,
    // reaches at most 99999.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    int value = 0;
    for (QChar c : text) {
        if (c < '0' || c > '9')
            return false;
        // Leading zeros are accepted: "09" gives 9.
        value = value * 10 + (c.unicode() - '0');
    }
    out = value;
    return true;
}

// Every comma-separated part must match a name exactly, case included, and sets bit i for
// names[i]: "Mon,Wed" gives 0x0A. An empty text, or an empty part between commas, matches no name
// and fails; a repeated name only sets its bit again.
template <class Bits>
bool ParseNameList(const QString& text, const char* const* names, int count, Bits& bits)
{
    bits = 0;
    for (const QString& part : text.split(',')) {
        int i = 0;
        while (i < count && part != QLatin1String(names[i]))
            ++i;
        if (i == count)
            return false;
        bits |= Bits(1u << i);
    }
    return true;
}

// Visits the bits in the given order, or 0 to count-1 when order is null; with kTextDayOrder a
// Sunday bit is listed last.
QString NameList(uint32_t bits, const char* const* names, const int* order, int count, const QString& sep)
{
    QStringList out;
    for (int k = 0; k < count; ++k) {
        const int i = order ? order[k] : k;
        if (bits & (1u << i))
            out << names[i];
    }
    return out.join(sep);
}

// Bit d stands for day d+1: the mask 0x5 gives "1,3" with "," as separator.
QString DayList(uint32_t bits, const QString& sep)
{
    QStringList out;
    for (int d = 0; d < 31; ++d)
        if (bits & (1u << d))
            out << QString::number(d + 1);
    return out.join(sep);
}

// Writes the one-line form ParseTrigger reads back, such as "weekly at=07:30 begin=yyyy-MM-dd
// every=1 days=Mon,Fri"; fields are split at single spaces, so no value may hold one.
QString FormatTrigger(const JobTrigger& t)
{
    QString s = t.kind == JobTrigger::Kind::Weekly ? "weekly" : "monthly";
    s += " at=" + Two(t.hour) + ":" + Two(t.minute) + " begin=" + t.begin.toString("yyyy-MM-dd");
    if (t.kind == JobTrigger::Kind::Weekly) {
        s += " every=" + QString::number(t.weeksInterval);
        s += " days=" + NameList(t.daysOfWeek, kDayNames, nullptr, 7, ",");
    } else {
        s += " days=" + DayList(t.daysOfMonth, ",");
        s += " months=" + NameList(t.months, kMonthNames, nullptr, 12, ",");
    }
    return s;
}

// The first word picks the kind; each later word must be key=value with a key still in needed.
// Removing the key refuses both unknown and repeated keys, and whatever remains at the end was
// never given. Because split keeps empty words, a double space yields an empty word, which is
// refused as unexpected.
bool ParseTrigger(const QString& text, JobTrigger& t, QString& why)
{
    const QStringList words = text.split(' ');
    t = JobTrigger{};
    if (words[0] == "weekly")
        t.kind = JobTrigger::Kind::Weekly;
    else if (words[0] == "monthly")
        t.kind = JobTrigger::Kind::MonthlyDate;
    else {
        why = "unknown trigger kind \"" + words[0] + "\"";
        return false;
    }
    const bool weekly = t.kind == JobTrigger::Kind::Weekly;
    QStringList needed = weekly ? QStringList{"at", "begin", "every", "days"} : QStringList{"at", "begin", "days", "months"};
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        const int eq = w.indexOf('=');
        const QString key = w.left(eq), value = eq < 0 ? QString() : w.mid(eq + 1);
        if (eq < 0 || !needed.removeOne(key)) {
            why = "unexpected trigger field \"" + w + "\"";
            return false;
        }
        bool ok = false;
        if (key == "at") {
            // The value must be exactly five characters with ':' third, so "7:30" fails; ranges
            // are left to TriggerIsValid.
            ok = value.size() == 5 && value[2] == ':' && ParseNumber(value.left(2), 2, t.hour) &&
                 ParseNumber(value.mid(3), 2, t.minute);
        } else if (key == "begin") {
            t.begin = QDate::fromString(value, "yyyy-MM-dd");
            ok = value.size() == 10 && t.begin.isValid();
        } else if (key == "every") {
            // Up to five digits; every=0 passes here and is refused by TriggerIsValid.
            ok = ParseNumber(value, 5, t.weeksInterval);
        } else if (key == "days" && weekly) {
            ok = ParseNameList(value, kDayNames, 7, t.daysOfWeek);
        } else if (key == "days") {
            ok = true;
            // "1,15" sets bits 0 and 14; once one part fails, ok stays false for the remaining
            // parts.
            for (const QString& part : value.split(',')) {
                int day = 0;
                ok = ok && ParseNumber(part, 2, day) && day >= 1 && day <= 31;
                if (ok)
                    t.daysOfMonth |= DayOfMonthBit(day);
            }
        } else if (key == "months") {
            ok = ParseNameList(value, kMonthNames, 12, t.months);
        }
        if (!ok) {
            why = "bad trigger field \"" + w + "\"";
            return false;
        }
    }
    // Keys never given remain, e.g. a weekly trigger lacking every= reports: trigger without
    // "every".
    if (!needed.isEmpty()) {
        why = "trigger without \"" + needed.join("\", \"") + "\"";
        return false;
    }
    // The fields parse alone, so hour 24, minute 60 or every=0 are only caught here.
    if (!TriggerIsValid(t)) {
        why = "a trigger that can never run: \"" + text + "\"";
        return false;
    }
    return true;
}

// Cron turns an unescaped '%' into a line end; the shell gets the path single-quoted.
QByteArray QuoteForCrontab(const QByteArray& path)
{
    // Each ' becomes '\'' (close, escaped quote, reopen) and each % becomes \%: the path a'b%c
    // turns into 'a'\''b\%c'.
    QByteArray q = path;
    q.replace('\'', "'\\''");
    q.replace('%', "\\%");
    return "'" + q + "'";
}

// The dispatcher a line of ours starts, read back from its quoting; empty when it cannot be
// made out.
QByteArray DispatcherOfLine(const QByteArray& line)
{
    // Reverses QuoteForCrontab from the first quote: quoted runs are taken with \% back to %, a
    // backslash outside quotes passes the next byte, and the first other byte, the space before
    // the mark, ends the path. 'a'\''b\%c' gives back a'b%c.
    QByteArray path;
    qsizetype i = line.indexOf('\'');
    if (i < 0)
        return {};
    while (i < line.size()) {
        if (line[i] == '\'') {
            const qsizetype end = line.indexOf('\'', i + 1);
            // An unclosed quote makes the line unreadable, and the caller then treats its
            // dispatcher as unknown.
            if (end < 0)
                return {};
            path += line.mid(i + 1, end - i - 1).replace("\\%", "%");
            i = end + 1;
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            path += line[i + 1];
            i += 2;
        } else {
            break;
        }
    }
    return path;
}

// A line of the crontab that our line replaces: ours, or one of ours whose dispatcher is gone.
bool ReplacedByOurLine(const QByteArray& crontabLine, const QByteArray& ourLine)
{
    // Our exact line, blanks around it ignored, always matches; any other line must end with the
    // mark, and is replaced only when its dispatcher cannot be read back or no longer exists, so a
    // line of ours naming another dispatcher that still exists stays.
    const QByteArray t = crontabLine.trimmed();
    if (t == ourLine)
        return true;
    if (!t.endsWith(kCrontabMark))
        return false;
    const QByteArray dispatcher = DispatcherOfLine(t);
    return dispatcher.isEmpty() || ::access(dispatcher.constData(), F_OK) != 0;
}

// Runs the crontab program with an argument list; the exit status must be 0.
bool RunCrontab(const QString& program, const QStringList& args, const QByteArray& input, QByteArray* output,
                QString* error)
{
    // Tests leave the program empty unless they set a fake: the user's own crontab is never run.
    if (program.isEmpty())
        return Fail(error, "No crontab program is set, so the crontab was neither read nor changed.");
    // Waits 10 s for the start and 30 s for the end; a program that does not end is killed and
    // given 5 s more.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return Fail(error, "The program \"" + program + "\" could not be started: " + p.errorString());
    if (!input.isEmpty())
        p.write(input);
    // Closing the input even when nothing was written gives the program end of input instead of
    // leaving it waiting; writing an empty table therefore installs an empty crontab.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return Fail(error, "The program \"" + program + "\" did not finish.");
    }
    const QByteArray out = p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // A crash or nonzero exit fails, with the trimmed stderr in the message; Crontab::Read looks
    // in that message for the wording of a missing table.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Fail(error, "\"" + program + " " + args.join(' ') + "\" failed" + (err.isEmpty() ? "." : ": " + err));
    if (output)
        *output = out;
    return true;
}

// The job file of a setup: kept to the tasks folder whatever the name holds.
bool JobPath(const SchedulerSettings& s, const QString& name, QString& path, QString* error)
{
    // The name is checked before it becomes part of a path.
    if (!IsSafeFileName(name))
        return Fail(error, UnsafeNameMessage(name));
    // Without a folder the name alone would land in the working folder.
    if (s.tasksFolder.isEmpty())
        return Fail(error, "No tasks folder is set.");
    // The name "shop" gives <tasksFolder>/cv_shop.job.
    path = QDir(s.tasksFolder).filePath(JobFileName(name));
    return true;
}

// *removed tells whether a file was really deleted, so callers resync the crontab only when
// something changed.
bool RemoveFile(const QString& path, QString* error, bool* removed = nullptr)
{
    if (removed)
        *removed = false;
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        if (removed)
            *removed = true;
        return true;
    }
    // A path that cannot name a file (too long, under no folder) holds no job either.
    if (errno == ENOENT || errno == ENAMETOOLONG || errno == ENOTDIR)
        return true;
    return Fail(error, "The file " + path + " could not be removed: " + SystemError(errno));
}

// A job made for a data folder other than this one, which is still there: another customer's.
bool HeldByAnotherCustomer(const ScheduledJob& job, const SchedulerSettings& s)
{
    // A job with no data folder, with ours, or with one no longer present as a folder is treated
    // as this customer's and may be replaced or removed.
    return !job.dataFolder.isEmpty() && !SameDataFolder(job.dataFolder, s.dataFolder) &&
           QFileInfo(job.dataFolder).isDir();
}

} // namespace

// ---- Job files --------------------------------------------------------------------------------

QString JobFileName(const QString& setupName) { return "cv_" + setupName + ".job"; }

// Day 1 is bit 0 and day 31 bit 30; masking keeps the shift in range, so day 0 becomes bit 31,
// which TriggerIsValid refuses.
uint32_t DayOfMonthBit(int day) { return 1u << (unsigned(day - 1) & 31u); }

// Needs a valid begin date and a time from 00:00 to 23:59. Weekly needs weeksInterval of at least
// 1 and a nonempty mask within the seven weekday bits; monthly needs day bits within 0–30 and
// months within kEveryMonth, both nonempty. The fields of the other kind are not looked at.
bool TriggerIsValid(const JobTrigger& t)
{
    if (!t.begin.isValid() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59)
        return false;
    if (t.kind == JobTrigger::Kind::Weekly)
        return t.weeksInterval >= 1 && t.daysOfWeek != 0 && (t.daysOfWeek & ~0x7Fu) == 0;
    return t.daysOfMonth != 0 && (t.daysOfMonth & 0x80000000u) == 0 && t.months != 0 && (t.months & ~kEveryMonth) == 0;
}

bool TriggerFiresAt(const JobTrigger& t, const QDate& date, int hour, int minute)
{
    // Fires only at the exact hour and minute, on or after begin; an invalid trigger never fires.
    if (!TriggerIsValid(t) || !date.isValid() || date < t.begin || hour != t.hour || minute != t.minute)
        return false;
    if (t.kind == JobTrigger::Kind::Weekly) {
        // dayOfWeek runs 1 (Monday) to 7 (Sunday); % 7 turns Sunday into 0 to match the bit order.
        if (!(t.daysOfWeek & (1u << (date.dayOfWeek() % 7))))
            return false;
        // Weeks run Sunday to Saturday, counted from the week the trigger begins in.
        const QDate firstSunday = t.begin.addDays(-(t.begin.dayOfWeek() % 7));
        // With begin on a Wednesday and every=2, firstSunday lies three days earlier; a date 10
        // days after it is in week 1, and 1 % 2 is not 0, so no firing; 14 to 20 days after is
        // week 2 and fires. Dates before begin were refused above, so daysTo is never negative.
        return (firstSunday.daysTo(date) / 7) % t.weeksInterval == 0;
    }
    // Month bits are month-1; day 31 tests bit 30, which simply never matches in a shorter month.
    return (t.daysOfMonth & DayOfMonthBit(date.day())) && (t.months & (1u << (date.month() - 1)));
}

QString TriggerText(const JobTrigger& t)
{
    // Gives the setup page's text, such as "At 07:30 every Mon, Fri of every week, starting
    // MM/dd/yyyy".
    QString s = "At " + Two(t.hour) + ":" + Two(t.minute);
    if (t.kind == JobTrigger::Kind::Weekly) {
        s += " every " + NameList(t.daysOfWeek, kDayNames, kTextDayOrder, 7, ", ");
        s += t.weeksInterval == 1 ? QString(" of every week") : " of every " + QString::number(t.weeksInterval) + " weeks";
    } else {
        // x & (x-1) clears the lowest set bit, so a nonzero result means more than one day and
        // picks "days".
        const bool several = (t.daysOfMonth & (t.daysOfMonth - 1)) != 0;
        s += (several ? " on days " : " on day ") + DayList(t.daysOfMonth, ", ");
        s += t.months == kEveryMonth ? QString(" of every month") : " of " + NameList(t.months, kMonthNames, nullptr, 12, ", ");
    }
    return s + ", starting " + t.begin.toString("MM/dd/yyyy");
}

QString JobScheduleText(const ScheduledJob& job)
{
    // Only a job with exactly one trigger is described; none or several show "Custom".
    return job.triggers.size() == 1 ? TriggerText(job.triggers.front()) : QString("Custom");
}

QByteArray FormatScheduledJob(const ScheduledJob& job)
{
    // Keys go in a fixed order: data only when set, umask only when not negative, as four octal
    // digits (18 gives "0022"), and one trigger= line per trigger in order.
    QString text = "# A scheduled reading of Corvane: the dispatcher starts the program with the name below.\n"
                   "format=1\n";
    text += "name=" + job.name + "\n";
    text += "comment=" + job.comment + "\n";
    text += "account=" + job.account + "\n";
    if (!job.dataFolder.isEmpty())
        text += "data=" + job.dataFolder + "\n";
    if (job.umask >= 0)
        text += QString("umask=%1\n").arg(job.umask, 4, 8, QChar('0'));
    for (const JobTrigger& t : job.triggers)
        text += "trigger=" + FormatTrigger(t) + "\n";
    return text.toUtf8();
}

bool ParseScheduledJob(const QByteArray& bytes, ScheduledJob& out, QString* error)
{
    // out is cleared first and filled only at the end, so a failed parse leaves an empty job.
    out = ScheduledJob{};
    ScheduledJob job;
    // Stateless so that invalid UTF-8 shows up in hasError instead of passing as replacement
    // characters.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError())
        return Fail(error, "the file is not UTF-8 text");
    QStringList seen;
    const QStringList lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Lines ending in CRLF are read like LF lines.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Line numbers count from 1 and include blank and comment lines.
        const QString where = QString("line %1: ").arg(n + 1);
        const int eq = line.indexOf('=');
        const QString key = line.left(eq), value = line.mid(eq + 1);
        // eq <= 0 refuses both a line with no '=' and one beginning with '='.
        if (eq <= 0)
            return Fail(error, where + "no key=value");
        // A value may hold no byte below 0x20 nor DEL, so tabs are refused as well.
        for (QChar c : value)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return Fail(error, where + "a control character");
        // Every key but trigger may appear only once; triggers may repeat and keep their file
        // order.
        if (key != "trigger") {
            if (seen.contains(key))
                return Fail(error, where + "\"" + key + "\" given twice");
            seen << key;
        }
        if (key == "format") {
            if (value != "1")
                return Fail(error, where + "unknown format \"" + value + "\"");
        } else if (key == "name") {
            if (!IsSafeFileName(value))
                return Fail(error, where + "the name \"" + value + "\" is no file name");
            job.name = value;
        } else if (key == "comment") {
            job.comment = value;
        } else if (key == "account") {
            job.account = value;
        } else if (key == "data") {
            if (!value.startsWith('/'))
                return Fail(error, where + "the data folder \"" + value + "\" is no absolute path");
            job.dataFolder = value;
        } else if (key == "umask") {
            // One to four digits 0–7 and at most 0777: "0022" and "22" both give 18.
            const bool octal = !value.isEmpty() && value.size() <= 4 &&
                               std::all_of(value.begin(), value.end(), [](QChar c) { return c >= '0' && c <= '7'; });
            if (!octal || value.toInt(nullptr, 8) > 0777)
                return Fail(error, where + "the umask \"" + value + "\" is no octal mode");
            job.umask = value.toInt(nullptr, 8);
        } else if (key == "trigger") {
            JobTrigger t;
            QString why;
            if (!ParseTrigger(value, t, why))
                return Fail(error, where + why);
            job.triggers.push_back(t);
        } else {
            // Keys not listed above fail rather than being skipped.
            return Fail(error, where + "unknown key \"" + key + "\"");
        }
    }
    // Only format and name are required; a job with no account or no trigger still parses.
    if (!seen.contains("format"))
        return Fail(error, "no \"format=1\" line");
    if (!seen.contains("name"))
        return Fail(error, "no \"name=\" line");
    out = std::move(job);
    return true;
}

bool ReadScheduledJobFile(const QString& path, ScheduledJob& job, QString* error, bool mustBeSafe)
{
    job = ScheduledJob{};
    // O_NOFOLLOW refuses a symlink as the last part of the path, O_NONBLOCK keeps a FIFO from
    // blocking the open, and O_CLOEXEC keeps the descriptor out of started programs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Fail(error, path + ": " + SystemError(errno));
    QFile file;
    // From here QFile owns the descriptor and closes it on every return below; only when this open
    // fails is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(error, path + ": " + file.errorString());
    }
    struct stat st{};
    // fstat looks at the descriptor already open, so the checks apply to the very file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(error, path + ": not a regular file");
    // When asked, the file must belong to the real user and not be writable by group or others
    // (mode bits 022).
    if (mustBeSafe && (st.st_uid != ::getuid() || (st.st_mode & 022) != 0))
        return Fail(error, path + ": not owned by this user, or writable by others");
    // Reading one byte past the limit tells an oversized file apart without reading all of it.
    const QByteArray bytes = file.read(kMaxJobFileSize + 1);
    if (bytes.size() > kMaxJobFileSize)
        return Fail(error, path + ": larger than a job file can be");
    QString why;
    if (!ParseScheduledJob(bytes, job, &why))
        return Fail(error, path + ": " + why);
    return true;
}

// ---- The tasks folder -------------------------------------------------------------------------

QString TasksFolderSetting(const IniFile& programIni, const QString& programDir)
{
    // An empty or missing setting gives "tasks" appended directly to programDir, so programDir
    // must end with a separator; a set value has its environment references expanded.
    const QString folder = programIni.ReadString("System", "TasksFolder", QString());
    return folder.isEmpty() ? programDir + "tasks" : ExpandEnvironmentReferences(folder);
}

bool PrepareTasksFolder(const QString& folder, QString* error)
{
    if (folder.isEmpty())
        return Fail(error, "No tasks folder is set.");
    const QByteArray path = QFile::encodeName(folder);
    struct stat st{};
    // The folder and its parents are created only when the first stat fails, then stat runs again;
    // errno is that of the last failing call.
    if (::stat(path.constData(), &st) != 0 && (!QDir().mkpath(folder) || ::stat(path.constData(), &st) != 0))
        return Fail(error, "The folder " + folder + " cannot be created: " + SystemError(errno));
    // Something that is not a directory, or another user's folder, is refused rather than changed.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return Fail(error, "The tasks folder " + folder + " is not a folder of this user's own.");
    // The whole mode, special bits included, must be exactly 0700; chmod runs only when it
    // differs.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return Fail(error, "The tasks folder " + folder + " cannot be made private: " + SystemError(errno));
    return true;
}

QStringList ListJobFiles(const QString& folder)
{
    QStringList out;
    if (folder.isEmpty())
        return out;
    // Keeps only files named cv_<name>.job whose name passes IsSafeFileName, sorted: "cv_shop.job"
    // has 11 characters, and mid(3, 4) gives "shop".
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (f.startsWith("cv_") && f.endsWith(".job") && IsSafeFileName(f.mid(3, f.size() - 7)))
            out << f;
    return out;
}

// Unlike ListJobFiles this takes any entry beginning cv_, files or not, unsorted, and removes the
// first ".job" wherever it stands: "cv_a.job.bak" gives "a.bak". On failure the list is empty and
// error holds the system's reason.
QStringList ListScheduleNames(const QString& folder, QString* error)
{
    QStringList out;
    // Through the call that gives the system's reason when the folder cannot be listed.
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        Fail(error, folder.isEmpty() ? QString("No tasks folder is set.") : SystemError(errno));
        return out;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString file = QFile::decodeName(entry->d_name);
        if (!file.startsWith("cv_"))
            continue;
        QString name = file.mid(3);
        if (const qsizetype dot = name.indexOf(".job"); dot >= 0)
            name.remove(dot, 4);
        out << name;
    }
    if (::closedir(dir) != 0)
        std::fprintf(stderr, "Unable to close directory: %s\n", std::strerror(errno));
    return out;
}

// ---- The crontab ------------------------------------------------------------------------------

QByteArray CrontabLine(const QString& dispatcherPath)
{
    // The path /opt/app/dispatch gives * * * * * '/opt/app/dispatch' followed by the mark, run
    // every minute.
    return "* * * * * " + QuoteForCrontab(QFile::encodeName(dispatcherPath)) + " " + kCrontabMark;
}

QByteArray CrontabWithLine(const QByteArray& crontab, const QByteArray& line, bool present)
{
    // Every line ReplacedByOurLine matches is dropped; when present is true, line takes the place
    // of the first one, or is appended at the end. With present false and only our line, the
    // result is empty.
    QList<QByteArray> kept;
    bool placed = false;
    QList<QByteArray> lines = crontab.split('\n');
    // Without this a final newline would split off an empty last line and add a blank line on each
    // rewrite.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (const QByteArray& l : lines) {
        if (!ReplacedByOurLine(l, line)) {
            kept << l;
        } else if (present && !placed) {
            kept << line;
            placed = true;
        }
    }
    if (present && !placed)
        kept << line;
    // The result ends with a newline unless it holds no line at all.
    return kept.isEmpty() ? QByteArray() : kept.join('\n') + "\n";
}

bool Crontab::Read(QByteArray& text, QString* error) const
{
    text.clear();
    QByteArray out;
    QString why;
    if (RunCrontab(program_, {"-l"}, {}, &out, &why)) {
        text = out;
        return true;
    }
    // Having no crontab yet is no failure; any other refusal is, so that a crontab that could
    // not be read is never overwritten.
    if (why.contains("no crontab for") || (why.contains("can't open") && why.contains("No such file or directory")))
        return true;
    return Fail(error, why);
}

bool Crontab::Write(const QByteArray& text, QString* error) const
{
    // "-" makes crontab read the new table from stdin, replacing the whole table.
    return RunCrontab(program_, {"-"}, text, nullptr, error);
}

bool Crontab::SetLine(const QByteArray& line, bool present, QString* error) const
{
    QByteArray text;
    if (!Read(text, error))
        return false;
    const QByteArray changed = CrontabWithLine(text, line, present);
    // Writes only when the text changed, so repeating a call only lists the table; a failed read
    // returns before any write.
    return changed == text || Write(changed, error);
}

// ---- Scheduling a setup -------------------------------------------------------------------------

QString ScheduleErrorText(int code, const QString& detail)
{
    // Breaks are \r\n; detail, when given, goes between the body and the error code, but codes 5,
    // 7 and 8 leave it out, and codes without a case give only the head and the number.
    const QString head = "Error creating task in task scheduler!\r\n\r\n";
    const QString more = detail.isEmpty() ? QString() : "\r\n\r\n" + detail;
    switch (code) {
    case kScheduleNoCrontab:
        return head + "The scheduled reading could not be entered in your crontab.\r\n\r\nPlease make sure the cron "
                      "package is installed, that you are allowed to use the crontab program, and that the dispatcher "
                      "corvane-dispatch is in the program's folder." + more + "\r\n\r\nError code: 1 [crontab failed]";
    case kScheduleNoTasksFolder:
        return head + "The tasks folder could not be created, or it is not private to you (it must be a folder of "
                      "your own with mode 0700).\r\n\r\nPlease check TasksFolder in section [System] of the program's "
                      "ini file." + more + "\r\n\r\nError code: 2 [tasks folder not usable]";
    case kScheduleJobNotOpened:
        return head + "The job file of this reading in the tasks folder could not be opened or read." + more +
               "\r\n\r\nError code: 3 [job file not opened]";
    case kScheduleNoAccount:
        return head + "Unable to set account information for new task.\r\n\r\nYour user name could not be found."
                      "\r\n\r\nError code: 5 [no user name]";
    case kScheduleNoTrigger:
        return head + "Unable to open previous task or create new task to add to scheduler.\r\n\r\nThe job file of "
                      "this reading has no trigger to update.\r\n\r\nError code: 7 [no first trigger]";
    case kScheduleTriggerRefused:
        return head + "Please make sure you have a day of the week selected or a valid day of the month entered, "
                      "and a valid time of day, and try again.\r\n\r\nError code: 8 [trigger refused]";
    default:
        return head + "Error code: " + QString::number(code);
    }
}

QString CurrentUserName()
{
    // The entry must fit the 16 KiB buffer or the call fails and the name is empty; a name of 256
    // characters or more is also returned empty.
    std::vector<char> buffer(16384);
    struct passwd pw{};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QString();
    const QString name = QString::fromLocal8Bit(found->pw_name);
    return name.size() < 256 ? name : QString();
}

int CurrentUmask()
{
    // Read from the kernel: setting it to read it back would change it for every thread meanwhile.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The Umask: field is octal: "Umask:\t0022" gives 18. Without /proc or the field the result is
    // -1.
    for (const QByteArray& line : status.read(64 * 1024).split('\n'))
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            return ok && mask >= 0 && mask <= 0777 ? mask : -1;
        }
    return -1;
}

JobTrigger TriggerFromSetup(const ReadingSetupRecord& setup, const QDate& today)
{
    JobTrigger t;
    // Begin is today, so weeks are counted from this week.
    t.begin = today;
    t.hour = setup.startTime % 100;
    t.minute = setup.startTime / 100;
    // days[] runs Monday to Sunday; the trigger's bits run Sunday to Saturday.
    for (int i = 0; i < 7; ++i)
        if (setup.days[i])
            t.daysOfWeek |= uint8_t(1u << ((i + 1) % 7));
    // With Monday and Sunday chosen, days[0] sets bit 1 and days[6] bit (6+1)%7 = 0, giving 0x03.
    // Any chosen weekday makes a trigger for every week; none makes a monthly one for every month.
    if (t.daysOfWeek) {
        t.kind = JobTrigger::Kind::Weekly;
        t.weeksInterval = 1;
    } else {
        t.kind = JobTrigger::Kind::MonthlyDate;
        const int day = setup.dayOfMonth;
        // Days outside 0–31 leave the mask empty and day 0 maps to bit 31; TriggerIsValid refuses
        // both, so the caller returns kScheduleTriggerRefused.
        t.daysOfMonth = day >= 0 && day <= 31 ? DayOfMonthBit(day) : 0;
        t.months = kEveryMonth;
    }
    return t;
}

int ScheduleReadingJob(const SchedulerSettings& s, const QString& name, const ReadingSetupRecord& setup,
                       const QString& account, const QDate& today, QString* detail)
{
    // Returns kScheduled or an error code, with detail given the reason where one is known;
    // kScheduleHeldByOther gives that customer's data folder instead.
    QString path;
    if (!JobPath(s, name, path, detail))
        return kScheduleJobNotOpened;
    ScheduledJob job;
    QString unreadable;
    struct stat st{};
    // lstat counts a symlink as existing; ReadScheduledJobFile then refuses it, so it is existing
    // but unreadable.
    const bool existing = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    const bool readable = existing && ReadScheduledJobFile(path, job, &unreadable);
    // One job name serves every customer: another customer's job is theirs, and stays.
    if (readable && HeldByAnotherCustomer(job, s)) {
        if (detail)
            *detail = job.dataFolder;
        return kScheduleHeldByOther;
    }

    // A failure leaves no job of this name, so that an earlier schedule does not go on taking
    // readings for a setup saved as not scheduled, and no crontab line once no job is left.
    bool crontabTouched = false;
    // Every failure from here goes through this: the job file is removed, errors ignored, and the
    // crontab is resynced when a file was removed or the line may have been set; a failed resync
    // goes to stderr only, so the code returned is still the first failure.
    auto failed = [&](int code) {
        bool removed = false;
        RemoveFile(path, nullptr, &removed);
        // A line left without a job only starts a dispatcher that finds nothing to do.
        QString why;
        if ((removed || crontabTouched) && !SyncCrontab(s, &why))
            std::fprintf(stderr, "corvane: %s\n", qPrintable(why));
        return code;
    };
    if (!PrepareTasksFolder(s.tasksFolder, detail))
        return failed(kScheduleNoTasksFolder);
    // The crontab line comes first, so that a job is never left that nothing would start.
    if (!QFileInfo(s.dispatcherPath).isExecutable()) {
        Fail(detail, "The dispatcher " + s.dispatcherPath + " is missing.");
        return failed(kScheduleNoCrontab);
    }
    // Set before SetLine so that a crontab change that failed halfway is also resynced.
    crontabTouched = true;
    if (!Crontab(s.crontabProgram).SetLine(CrontabLine(s.dispatcherPath), true, detail))
        return failed(kScheduleNoCrontab);
    // Checked only once the crontab line is in place; failed then removes the unreadable file.
    if (existing && !readable) {
        Fail(detail, unreadable);
        return failed(kScheduleJobNotOpened);
    }
    job.name = name;
    job.comment = kScheduledJobComment;
    // The account is cut to 255 characters.
    job.account = account.left(255);
    // Stored absolute so it does not depend on the working folder of whoever reads the job.
    job.dataFolder = s.dataFolder.isEmpty() ? QString() : QFileInfo(s.dataFolder).absoluteFilePath();
    job.umask = s.umask;
    if (job.account.isEmpty())
        return failed(kScheduleNoAccount);
    // An existing job keeps its other triggers and only the first is replaced, so a job with none
    // cannot be updated.
    if (existing && job.triggers.empty())
        return failed(kScheduleNoTrigger);
    const JobTrigger trigger = TriggerFromSetup(setup, today);
    if (!TriggerIsValid(trigger))
        return failed(kScheduleTriggerRefused);
    if (existing)
        job.triggers.front() = trigger;
    else
        job.triggers = {trigger};

    const QByteArray text = FormatScheduledJob(job);
    // A chmod failure after the save also counts, and failed then removes the saved file.
    if (!SaveFileAtomically(QFile::encodeName(path).toStdString(), text.toStdString()) ||
        ::chmod(QFile::encodeName(path).constData(), 0600) != 0) {
        Fail(detail, "The job file " + path + " could not be written.");
        return failed(kScheduleNotSaved);
    }
    return kScheduled;
}

bool ScheduledJobText(const SchedulerSettings& s, const QString& name, QString& text)
{
    text.clear();
    QString path;
    ScheduledJob job;
    // False with empty text for an unsafe name, no tasks folder, or a job file that cannot be
    // read.
    if (!JobPath(s, name, path, nullptr) || !ReadScheduledJobFile(path, job))
        return false;
    text = JobScheduleText(job);
    return true;
}

bool ScheduledJobExists(const SchedulerSettings& s, const QString& name, QString* dataFolder)
{
    if (dataFolder)
        dataFolder->clear();
    QString path;
    struct stat st{};
    // Existence is judged by lstat alone, even for a file that does not parse; dataFolder is
    // filled only when the file reads.
    if (!JobPath(s, name, path, nullptr) || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    ScheduledJob job;
    if (dataFolder && ReadScheduledJobFile(path, job))
        *dataFolder = job.dataFolder;
    return true;
}

bool SameDataFolder(const QString& a, const QString& b)
{
    // canonicalFilePath resolves symlinks but is empty for a path that does not exist; the
    // fallback compares cleaned absolute paths, so "/d/x/" and "/d/./x" match.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool RemoveScheduledJob(const SchedulerSettings& s, const QString& name, QString* error)
{
    QString path;
    if (!JobPath(s, name, path, error))
        return false;
    ScheduledJob job;
    // Another customer's job counts as removed and stays; a job file that cannot be read is
    // removed.
    if (ReadScheduledJobFile(path, job) && HeldByAnotherCustomer(job, s))
        return true;
    bool removed = false;
    if (!RemoveFile(path, error, &removed))
        return false;
    // A line left without a job only starts a dispatcher that finds nothing to do.
    QString why;
    // Nothing removed means nothing changed, so the crontab is left alone.
    if (removed && !SyncCrontab(s, &why))
        std::fprintf(stderr, "corvane: %s\n", qPrintable(why));
    return true;
}

bool SyncCrontab(const SchedulerSettings& s, QString* error)
{
    // The line stays while any job file is listed, another customer's included, and goes once none
    // remain.
    const bool anyJob = !ListJobFiles(s.tasksFolder).isEmpty();
    return Crontab(s.crontabProgram).SetLine(CrontabLine(s.dispatcherPath), anyJob, error);
}
