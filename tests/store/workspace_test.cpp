#include "store/Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

bool AllZero(const void* p, std::size_t size)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < size; ++i)
        if (b[i])
            return false;
    return true;
}

} // namespace

// The owning workspace works without a window: a zeroed model, and tables whose files follow
// dataDir however often it changes after construction, names outside ASCII included.
TEST(Workspace, OwnModelAndTablesFollowTheDataDirectory)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    Workspace w;
    EXPECT_TRUE(AllZero(w.model.systems, sizeof w.model.systems));
    EXPECT_TRUE(AllZero(w.model.basePourTimes, sizeof w.model.basePourTimes));

    w.tables.RegisterTables();
    const QString first = temp.filePath("first");
    const QString second = temp.filePath(QString::fromUtf8("\u0141\u00f3d\u017a Bar"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    for (const QString& dir : {first, second}) {
        w.dataDir = dir;
        EXPECT_EQ(w.tables.TableDataDir(), QFile::encodeName(dir).toStdString());
        EXPECT_EQ(w.tables.LoadSystems(), 0);
        EXPECT_TRUE(QFile::exists(dir + "/systems.db")) << dir.toStdString();
    }
    EXPECT_EQ(w.settingsFileName(), second + "/settings.ini");
    w.exeDir = temp.path() + "/";
    EXPECT_EQ(w.iniFileName(), temp.path() + "/corvane.ini");
}
