#include "app/ui/MainUnit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

TEST(MainFormStore, RegistryAndDataDirectory)
{
    auto form = std::make_unique<TMainForm>();
    form->FormCreate();
    std::vector<std::pair<std::string, int>> registry;
    for (const DB_HEADER* h = form->tableRegistry; h; h = h->next)
        registry.emplace_back(h->name, h->typeId);
    std::vector<std::pair<std::string, int>> expected = {
        {"brandlist", 1}, {"recipes", 2}, {"brands", 3},  {"prices", 4},  {"price_styles", 5},
        {"price_levels", 12}, {"pour_styles", 11}, {"buttons", 6}, {"pumps", 7}, {"systems", 8},
        {"status", 9}, {"button_groups", 10}, {"sizes", 13},
    };
    EXPECT_EQ(registry, expected);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->dataDir = dir.path();
    EXPECT_EQ(form->LoadSystems(), 0);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / "systems.db"));
    EXPECT_EQ(form->lastSetupChange > 0, true);
    form->SavePourTimesOnClose();
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir.path().toStdString()) / "pour_times.db"), 425984u);
}
