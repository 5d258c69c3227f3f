#pragma once
// Starts the controller emulator on a pseudo-terminal for a test and stops it afterwards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
        Stop();
        // A plain fork and exec rather than QProcess: Qt starts a child with a clone that the
        // thread checker does not follow, after which it loses every later hand-over between the
        // window and the worker and reports each one as a race.
        std::vector<std::string> argv{std::string(CORVANE_BINARY_DIR) + "/corvane-emulator", "--link",
                                      link().toStdString(), "--scenario", file.toStdString(),
                                      "--transcript", transcript().toStdString()};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            execv(cargv[0], cargv.data());
            _exit(127);
        }
        if (pid_ < 0)
            return false;
        for (int i = 0; i < 500; ++i) {
            if (QFileInfo(link()).exists())
                return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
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
    ~EmulatorProcess() { Stop(); }

private:
    // Asks the emulator to end, and kills it when it has not within three seconds.
    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            QThread::msleep(10);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
};
