// The starts that answer and end at once: --help, --version, a word taken for an option, and a
// window start without a display or with one that cannot be reached. Each runs the program as a
// process, in a folder of its own, while an instance of the test's own holds the single-instance
// lock and counts the requests it is sent.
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
    const char* errStart = nullptr; // what stderr begins with
    const char* readingOf = nullptr; // the setup whose reading leaves its log in data/
};

// A display number with no server behind it on this machine.
const char kUnreachableDisplay[] = ":7391";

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
        {"unreachable display", {}, {{"DISPLAY", kUnreachableDisplay}}, 1, "",
         "corvane: no display: start it from a desktop session (the display :7391 cannot be reached).\n", true},
        // A word taken for an option is refused, with the usage, before anything else: a
        // running window stays, and no reading "-h(...)" is left behind.
        {"-h", {"-h"}, {{"DISPLAY", ":97"}}, 2, "", nullptr, true, "corvane: -h: no such option\n\nUsage: corvane"},
        {"-v", {"-v"}, {}, 2, "", nullptr, true, "corvane: -v: no such option\n\nUsage: corvane"},
        {"-x after a name", {"Friday", "-x"}, {}, 2, "", nullptr, true, "corvane: -x: no such option\n"},
        {"--bogus", {"--bogus"}, {}, 2, "", nullptr, true, "corvane: --bogus: no such option\n"},
        {"--help with more words", {"--help", "me"}, {}, 2, "", nullptr, true, "corvane: --help: no such option\n"},
        // After "--" the words are a reading setup's name, taken unattended (and failing, as
        // there is no such setup).
        {"-- and a name that begins with -", {"--", "-Late"}, {}, 1, "", nullptr, false, nullptr, "-Late"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.env.value("DISPLAY") == kUnreachableDisplay) {
            ASSERT_FALSE(QFile::exists(QString("/tmp/.X11-unix/X") + (kUnreachableDisplay + 1)))
                << "a server listens on the display this case needs unreachable";
        }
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
            running.onClose = [&](CloseRequest request) {
                ++closed;
                request.answer({});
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
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (c.err) {
            EXPECT_EQ(err, c.err);
        }
        if (c.errStart) {
            EXPECT_TRUE(err.startsWith(c.errStart)) << err.toStdString();
            EXPECT_TRUE(err.contains(" -- READING SETUP NAME\n")) << "the usage tells how to name such a setup";
        }
        if (c.readingOf) {
            EXPECT_EQ(QDir(program + "/data").entryList({QString(c.readingOf) + "(*).log"}, QDir::Files).size(), 1)
                << Entries(program + "/data").toStdString();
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
