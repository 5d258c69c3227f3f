// The starts that answer and end at once: --help, --version, and a window start without a
// display. Each runs the program as a process, in a folder of its own, while an instance of the
// test's own holds the single-instance lock and counts the requests it is sent.
#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const char kNoDisplay[] = "corvane: no display: start it from a desktop session (DISPLAY is not set).\n";

struct StartCase {
    const char* what;
    QStringList args;
    QMap<QString, QString> env; // on top of an environment without any display
    int exitCode;
    const char* out;            // a text stdout holds ("" for nothing at all)
    const char* err;            // stderr, whole
    bool writesNothing; // and no request reaches the running instance (else none runs)
};

QString Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ');
}

} // namespace

TEST(StartOptions, HelpVersionAndNoDisplayAnswerAndEndWithoutTouchingAnything)
{
    const QString usage = "Usage: corvane [READING SETUP NAME]";
    const StartCase cases[] = {
        {"--help", {"--help"}, {}, 0, "Usage: corvane [READING SETUP NAME]", "", true},
        {"--help on a desktop", {"--help"}, {{"DISPLAY", ":97"}}, 0, "Usage: corvane", "", true},
        {"--version", {"--version"}, {}, 0, "corvane " CORVANE_VERSION_TEXT "\n", "", true},
        {"no display", {}, {}, 1, "", kNoDisplay, true},
        {"xcb chosen without a display", {}, {{"QT_QPA_PLATFORM", "xcb"}}, 1, "", kNoDisplay, true},
        {"wayland chosen without a display", {}, {{"QT_QPA_PLATFORM", "wayland"}}, 1, "", kNoDisplay, true},
        // More words than the option alone: the name of a reading setup, taken unattended (and
        // failing, as there is no such setup).
        {"--help with more words", {"--help", "me"}, {}, 1, "", nullptr, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString program = root.filePath("program"), runtime = root.filePath("runtime"),
                      home = root.filePath("home");
        for (const QString& d : {program, runtime, home})
            ASSERT_TRUE(QDir().mkpath(d));
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/corvane", program + "/corvane"));

        const QByteArray savedSeam = qgetenv("CORVANE_INSTANCE_DIR");
        qputenv("CORVANE_INSTANCE_DIR", runtime.toLocal8Bit());
        SingleInstance running;
        int raised = 0, closed = 0;
        if (c.writesNothing) {
            ASSERT_TRUE(running.Prepare());
            ASSERT_EQ(running.TryLock(), SingleInstance::LockResult::Acquired);
            running.onRaise = [&] { ++raised; };
            running.onClose = [&](std::function<void()> answer) {
                ++closed;
                answer();
            };
            ASSERT_TRUE(running.Listen());
        }
        qputenv("CORVANE_INSTANCE_DIR", savedSeam);
        const QString runtimeBefore = Entries(runtime);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(name);
        env.insert("CORVANE_INSTANCE_DIR", runtime);
        env.insert("HOME", home);
        env.insert("TMPDIR", root.path());
        for (auto it = c.env.begin(); it != c.env.end(); ++it)
            env.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program + "/corvane", c.args);
        ASSERT_TRUE(p.waitForStarted(5000));
        // The event loop runs meanwhile, so that the test's instance can answer a request.
        const bool ended = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "it did not end by itself";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (*c.out) {
            EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        } else {
            EXPECT_FALSE(out.contains(usage)) << out.toStdString();
        }
        if (c.args == QStringList{"--help"}) {
            EXPECT_TRUE(out.contains("in " + program + "/:")) << "the folder the data is in\n" << out.toStdString();
        }
        if (c.err) {
            EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), c.err);
        }
        if (c.writesNothing) {
            EXPECT_EQ(raised, 0) << "the running window was asked to come forward";
            EXPECT_EQ(closed, 0) << "the running window was asked to close";
            EXPECT_EQ(Entries(program), "corvane");
            EXPECT_EQ(Entries(home), "");
            EXPECT_EQ(Entries(runtime), runtimeBefore);
            EXPECT_EQ(Entries(root.path()), "home program runtime");
        }
    }
}
