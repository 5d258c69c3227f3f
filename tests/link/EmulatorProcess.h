#pragma once
// Starts the controller emulator on a pseudo-terminal for a test and stops it afterwards.
//
// Started with posix_spawn rather than QProcess: QProcess starts its child through a clone
// that shares the parent's memory until exec, and the child's calls leave the thread
// sanitizer's state of the starting thread switched off, so that every later lock and atomic
// of the window thread goes unseen and its hand-overs to the worker show up as races.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

class EmulatorProcess {
public:
    QTemporaryDir dir;
    QString link() const { return dir.path() + "/ttyEMU"; }
    QString transcript() const { return dir.path() + "/transcript.txt"; }

    // scenario: the scenario text; args: further options.
    bool Start(const QString& scenario, const QStringList& args = {})
    {
        const QString file = dir.path() + "/scenario.txt";
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(scenario.toUtf8());
        f.close();
        if (!Spawn(QString(CORVANE_BINARY_DIR) + "/corvane-emulator",
                   QStringList{"--link", link(), "--scenario", file, "--transcript", transcript()} + args))
            return false;
        for (int i = 0; i < 500; ++i) {
            if (QFileInfo(link()).exists())
                return true;
            if (Exited(0))
                return false;
            QThread::msleep(10);
        }
        return false;
    }
    QString Transcript() const
    {
        QFile f(transcript());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    ~EmulatorProcess()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        if (!Exited(3000)) {
            ::kill(pid_, SIGKILL);
            Exited(1000);
        }
    }

private:
    pid_t pid_ = 0;

    // The emulator's errors reach the test's output; what it prints otherwise is dropped.
    bool Spawn(const QString& program, const QStringList& args)
    {
        if (pid_ > 0)
            return false;
        std::vector<QByteArray> text{program.toLocal8Bit()};
        for (const QString& a : args)
            text.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& t : text)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int r = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0)
            pid_ = 0;
        return r == 0;
    }
    // True once the emulator has ended (and been reaped) within ms milliseconds.
    bool Exited(int ms)
    {
        for (int waited = 0;; waited += 10) {
            const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
            if (r == pid_ || r < 0) {
                pid_ = 0;
                return true;
            }
            if (waited >= ms)
                return false;
            QThread::msleep(10);
        }
    }
};
