#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// A program folder of its own (the ini file lives beside the executable) and a private
// instance folder, so that the instances under test meet only each other.
class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programDir = root.filePath("program");
        runtimeDir = root.filePath("runtime");
        ASSERT_TRUE(QDir().mkpath(programDir));
        ASSERT_TRUE(QDir().mkpath(runtimeDir));
        ::chmod(runtimeDir.toLocal8Bit().constData(), 0700);
        ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane", programDir + "/corvane"));
        savedSeam = qgetenv("CORVANE_INSTANCE_DIR");
        qputenv("CORVANE_INSTANCE_DIR", runtimeDir.toLocal8Bit());
    }
    void TearDown() override
    {
        for (QProcess* p : started)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        qDeleteAll(started);
        qputenv("CORVANE_INSTANCE_DIR", savedSeam);
    }
    QProcess* Start(const QStringList& args, bool seam = true)
    {
        auto* p = new QProcess;
        started.push_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.remove("CORVANE_INSTANCE_DIR");
        // Without a runtime folder Qt makes one in TMPDIR: in the test's folder, not in /tmp.
        env.insert("TMPDIR", root.path());
        if (seam)
            env.insert("CORVANE_INSTANCE_DIR", runtimeDir);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(programDir + "/corvane", args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // Keeps this process's event loop running (its own listener may be the one asked).
    static bool WaitFinished(QProcess* p, int ms)
    {
        return QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, ms);
    }
    // True once some instance answers on the socket.
    bool WaitListening(int ms)
    {
        SingleInstance probe;
        return QTest::qWaitFor(
            [&] { return probe.Prepare() && probe.RequestRaise(300) != SingleInstance::RaiseAnswer::NoAnswer; }, ms);
    }

    QTemporaryDir root;
    QString programDir, runtimeDir;
    QByteArray savedSeam;
    std::vector<QProcess*> started;
};
} // namespace

TEST_F(TwoInstances, SecondInteractiveStartRaisesTheFirstAndEnds)
{
    SingleInstance first;
    ASSERT_TRUE(first.Prepare());
    EXPECT_EQ(first.Folder(), runtimeDir);
    ASSERT_EQ(first.TryLock(), SingleInstance::LockResult::Acquired);
    int raised = 0;
    first.onRaise = [&] { ++raised; };
    ASSERT_TRUE(first.Listen());

    QProcess* second = Start({});
    ASSERT_TRUE(WaitFinished(second, 15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(raised, 1);
    // It ended before creating its window (which would have made the tasks folder).
    EXPECT_FALSE(QDir(programDir + "/tasks").exists());
}

// A scheduled reading's window cannot be seen: the new start is not sent to it but told, and
// its box waits for the user.
TEST_F(TwoInstances, SecondInteractiveStartDuringAnUnattendedRunIsToldInsteadOfRaising)
{
    SingleInstance first;
    ASSERT_TRUE(first.Prepare());
    ASSERT_EQ(first.TryLock(), SingleInstance::LockResult::Acquired);
    first.unattended = true;
    int raised = 0;
    first.onRaise = [&] { ++raised; };
    ASSERT_TRUE(first.Listen());

    QProcess* second = Start({});
    EXPECT_FALSE(WaitFinished(second, 3000)) << "ended without telling the user";
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(QDir(programDir + "/tasks").exists());
}

TEST_F(TwoInstances, SecondInteractiveStartEndsWhenNobodyAnswers)
{
    SingleInstance first;
    ASSERT_TRUE(first.Prepare());
    ASSERT_EQ(first.TryLock(), SingleInstance::LockResult::Acquired); // locked, not listening
    QProcess* second = Start({});
    ASSERT_TRUE(WaitFinished(second, 15000));
    EXPECT_EQ(second->exitCode(), 0);
}

TEST_F(TwoInstances, UnattendedStartClosesTheRunningInstanceAndTakesOver)
{
    QProcess* first = Start({});
    ASSERT_TRUE(WaitListening(15000));

    QProcess* second = Start({"Friday", "close"});
    ASSERT_TRUE(WaitFinished(first, 20000)) << "the running instance did not close";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);

    // The newcomer takes its reading (of a setup that does not exist) and ends by itself,
    // letting go of the lock.
    ASSERT_TRUE(WaitFinished(second, 20000));
    EXPECT_EQ(second->exitCode(), 1) << "its reading failed: the setup is not there";
    SingleInstance third;
    ASSERT_TRUE(third.Prepare());
    EXPECT_EQ(third.TryLock(), SingleInstance::LockResult::Acquired);
    EXPECT_FALSE(QDir(programDir + "/data").entryList({"Friday close(*).log"}, QDir::Files).isEmpty());
}

TEST_F(TwoInstances, TakeOverGivesUpAtItsTimeLimit)
{
    SingleInstance running;
    ASSERT_TRUE(running.Prepare());
    ASSERT_EQ(running.TryLock(), SingleInstance::LockResult::Acquired);
    running.onClose = [](CloseRequest) {}; // never answers
    ASSERT_TRUE(running.Listen());

    SingleInstance newcomer;
    ASSERT_TRUE(newcomer.Prepare());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(newcomer.RequestCloseAndTakeOver(400));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(newcomer.HoldsLock());
}

TEST_F(TwoInstances, StaleSocketIsRemovedOnlyByTheLockHolder)
{
    SingleInstance holder, other;
    ASSERT_TRUE(holder.Prepare());
    ASSERT_TRUE(other.Prepare());
    QFile stale(holder.SocketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    EXPECT_FALSE(other.Listen());
    EXPECT_TRUE(QFile::exists(holder.SocketPath()));
    ASSERT_EQ(holder.TryLock(), SingleInstance::LockResult::Acquired);
    EXPECT_EQ(other.TryLock(), SingleInstance::LockResult::HeldByOther);
    EXPECT_TRUE(holder.Listen());
}

TEST_F(TwoInstances, OnlyAPrivateFolderIsUsed)
{
    QString open = root.filePath("open");
    QDir().mkpath(open);
    ::chmod(open.toLocal8Bit().constData(), 0755);
    QString link = root.filePath("link");
    QFile::link(runtimeDir, link);
    EXPECT_TRUE(SingleInstance::IsPrivateFolder(runtimeDir));
    EXPECT_FALSE(SingleInstance::IsPrivateFolder(open));
    EXPECT_FALSE(SingleInstance::IsPrivateFolder(link));
    EXPECT_FALSE(SingleInstance::IsPrivateFolder(root.filePath("missing")));

    for (const QString& refused : {open, link}) {
        qputenv("CORVANE_INSTANCE_DIR", refused.toLocal8Bit());
        SingleInstance instance;
        EXPECT_FALSE(instance.Prepare()) << qPrintable(refused);
        EXPECT_TRUE(instance.Error().contains("not private")) << qPrintable(instance.Error());
    }
    const QString made = root.filePath("made");
    qputenv("CORVANE_INSTANCE_DIR", made.toLocal8Bit());
    SingleInstance instance;
    ASSERT_TRUE(instance.Prepare());
    EXPECT_TRUE(SingleInstance::IsPrivateFolder(made));
}

// Without the test seam the folder follows the user id alone, as a start from cron (which sets
// no XDG_RUNTIME_DIR) must meet an instance started on the desktop.
TEST_F(TwoInstances, FolderIsChosenByTheUserIdAlone)
{
    qunsetenv("CORVANE_INSTANCE_DIR");
    const QString uidFolder = SingleInstance::IsPrivateFolder(QString("/run/user/%1").arg(::getuid()))
                                  ? QString("/run/user/%1").arg(::getuid())
                                  : QString("/tmp/corvane-%1").arg(::getuid());
    // The machine's own folder: one this test makes there, it removes once its instances are gone.
    const bool madeHere = !QFileInfo::exists(uidFolder);
    auto removeMade = qScopeGuard([&] {
        if (madeHere)
            QDir(uidFolder).removeRecursively();
    });
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    auto restore = qScopeGuard([&] {
        if (savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    SingleInstance desktop;
    ASSERT_TRUE(desktop.Prepare()) << qPrintable(desktop.Error());
    EXPECT_EQ(desktop.Folder(), uidFolder);
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstance fromCron;
    ASSERT_TRUE(fromCron.Prepare());
    EXPECT_EQ(fromCron.SocketPath(), desktop.SocketPath());

    // A real start without XDG_RUNTIME_DIR finds the one started with it.
    if (desktop.TryLock() != SingleInstance::LockResult::Acquired)
        GTEST_SKIP() << "a real instance holds " << qPrintable(desktop.LockPath());
    int raised = 0;
    desktop.onRaise = [&] { ++raised; };
    ASSERT_TRUE(desktop.Listen());
    QProcess* second = Start({}, false);
    ASSERT_TRUE(WaitFinished(second, 15000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(raised, 1);
}
