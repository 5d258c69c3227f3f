#pragma once
// Starts the controller emulator on a pseudo-terminal for a test and stops it afterwards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class EmulatorProcess {
public:
    QTemporaryDir dir;
    QProcess process;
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
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QString(CORVANE_BINARY_DIR) + "/corvane-emulator",
                      QStringList{"--link", link(), "--scenario", file, "--transcript", transcript()}
                          + args);
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 500; ++i) {
            if (QFileInfo(link()).exists())
                return true;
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
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(1000);
        }
    }
};
