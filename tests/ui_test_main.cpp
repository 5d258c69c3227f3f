#include <QApplication>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Window tests share one application object on the offscreen platform, on a screen of the
// smallest size the program is made for, so that what a window sizes to fit is sized as there.
// Qt's runtime folder and its configuration (where a file dialog keeps its history) are the
// run's own, so that no test writes into the home folder or leaves a folder in /tmp.
int main(int argc, char** argv)
{
    QTemporaryDir user;
    if (user.isValid()) {
        qputenv("XDG_RUNTIME_DIR", user.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (user.path() + "/config").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (user.path() + "/cache").toLocal8Bit());
    }
    QTemporaryFile screens;
    if (screens.open()) {
        screens.write(R"({"windowFrameMargins": true, "screens": [{"name": "Screen", "x": 0, "y": 0,
                         "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toUtf8());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
