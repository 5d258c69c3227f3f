#pragma once
// Stand-ins of the scheduler tests: a crontab program of ours bound to a file of the test (never
// the user's real crontab), and a recorder that notes the arguments and environment it is
// started with, in place of the program.
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace scheduler_fakes {

inline void WriteScript(const QString& path, const QString& body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

inline QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Speaks as Debian's crontab does: "-l" prints the crontab or "no crontab for <user>" (status
// 1), "-" installs standard input. Every install is counted; while `refuse` exists every call
// fails as for a user not allowed to use cron, and while `unreadable` exists "-l" alone fails
// with the message the file holds.
struct FakeCrontab {
    QString program, file, installs, refuse, unreadable;

    explicit FakeCrontab(const QString& dir)
        : program(dir + "/crontab"), file(dir + "/crontab.txt"), installs(dir + "/crontab.installs"),
          refuse(dir + "/crontab.refuse"), unreadable(dir + "/crontab.unreadable")
    {
        WriteScript(program, QString("f='%1'; n='%2'; r='%3'; u='%4'\n"
                                     "if [ -e \"$r\" ]; then echo \"You are not allowed to use this program (crontab)\" >&2; exit 1; fi\n"
                                     "case \"$1\" in\n"
                                     "  -l) if [ -e \"$u\" ]; then cat \"$u\" >&2; exit 1; fi\n"
                                     "      if [ -f \"$f\" ]; then cat \"$f\"; else echo \"no crontab for $(id -un)\" >&2; exit 1; fi ;;\n"
                                     "  -) cat > \"$f\"; echo x >> \"$n\" ;;\n"
                                     "  *) echo \"usage: crontab [-l] [-]\" >&2; exit 2 ;;\n"
                                     "esac\n")
                                 .arg(file, installs, refuse, unreadable));
    }
    QString Text() const { return ReadText(file); }
    QByteArray Bytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void SetBytes(const QByteArray& bytes) const
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    int Installs() const { return ReadText(installs).count('x'); }
    void SetText(const QString& text) const
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    void Refuse(bool on) const
    {
        if (on) {
            QFile f(refuse);
            f.open(QIODevice::WriteOnly);
        } else {
            QFile::remove(refuse);
        }
    }
    // "-l" fails with `message` (none: it reads again).
    void FailListing(const QString& message) const
    {
        if (message.isEmpty()) {
            QFile::remove(unreadable);
            return;
        }
        QFile f(unreadable);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((message + "\n").toUtf8());
    }
};

// One line per start: "argc=<n>", then "arg=<argument>" for each, the platform variable, the
// working folder and the job's data folder; the script ends with `exitStatus`.
struct Recorder {
    QString program, record;

    Recorder(const QString& dir, const QString& name = "recorder", int exitStatus = 0)
        : program(dir + "/" + name), record(dir + "/" + name + ".record")
    {
        WriteScript(program, QString("{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done;"
                                     " printf 'qpa=%s\\n' \"$QT_QPA_PLATFORM\"; printf 'cwd=%s\\n' \"$(pwd)\";"
                                     " printf 'data=%s\\n' \"$CORVANE_JOB_DATA_DIR\"; } >> '%1'\n"
                                     "exit %2\n")
                                 .arg(record)
                                 .arg(exitStatus));
    }
    QStringList Lines() const { return ReadText(record).split('\n', Qt::SkipEmptyParts); }
};

// A job of `name` for the data folder `data` in the tasks folder `tasks`, every day at the minute
// of ten minutes ago, and a dispatcher state that last checked half an hour ago: the next
// dispatcher run starts it once. `umask` as the job keeps it.
inline void WriteDueJob(const QString& tasks, const QString& name, const QString& data, int umask = -1)
{
    const QDateTime due = QDateTime::currentDateTime().addSecs(-10 * 60);
    JobTrigger t;
    t.begin = due.date().addDays(-1);
    t.hour = due.time().hour();
    t.minute = due.time().minute();
    t.daysOfWeek = 0x7F;
    ScheduledJob job{name, kScheduledJobComment, "alice", data, {t}, umask};
    DispatcherState state;
    state.lastCheck = LocalMinute(QDateTime::currentDateTime().addSecs(-30 * 60));
    const std::pair<QString, QByteArray> files[] = {{tasks + "/" + JobFileName(name), FormatScheduledJob(job)},
                                                    {tasks + "/.dispatcher-state", FormatDispatcherState(state)}};
    for (const auto& [path, bytes] : files) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0600);
    }
}

} // namespace scheduler_fakes
