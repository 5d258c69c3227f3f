// corvane-dispatch: started by the user's crontab every minute. It reads the job files of the
// program's tasks folder and starts the program beside it, with "--" and the setup name as its
// arguments and the job's data folder in the environment, for every job that has come due; it
// takes no arguments. What it did goes to dispatch.log in the tasks folder.
#include "platform/IniFile.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {
// A reading of every POD of 26 systems at the slowest line speed stays well inside this.
constexpr int kJobTimeLimitMs = 4 * 60 * 60 * 1000;

void Log(const QString& line)
{
    std::fprintf(stderr, "corvane-dispatch: %s\n", qPrintable(line));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr,
                     "Usage: corvane-dispatch\n"
                     "Started every minute by the user's crontab. Starts the program corvane beside it for\n"
                     "every scheduled reading of its tasks folder that has come due, one after another,\n"
                     "and notes what it did in dispatch.log of that folder.\n");
        return help ? 0 : 2;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    const QString dir = QCoreApplication::applicationDirPath() + "/";
    const QString program = dir + "corvane";
    IniFile ini(program + ".ini", IniText::Utf8);
    if (!ini.Load())
        Log("the file " + ini.FileName() + " cannot be read");

    DispatchEnvironment env;
    env.tasksFolder = TasksFolderSetting(ini, dir);
    env.program = program;
    env.now = [] { return QDateTime::currentDateTime(); };
    env.run = [](const QString& path, const ScheduledJob& job, JobEnd* end) {
        return RunJobProgram(path, job, kJobTimeLimitMs, end);
    };
    env.log = Log;
    return RunDispatcher(env);
}
