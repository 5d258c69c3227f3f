#include "store/SystemModel.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <memory>

// The worker thread, the station image and the table loaders index these arrays directly;
// the sizes and field widths are those the node memory and the table files are built for.
TEST(SystemModel, FieldWidthsAndArrayShapes)
{
    static_assert(sizeof(ValveConnectRecord) == 12 && sizeof(PluRecord) == 8 && sizeof(PluOffsetsRecord) == 16);
    static_assert(sizeof(NodeSlotRecord) == 4);
    static_assert(sizeof(NodeRecord::name) == 31 && sizeof(SystemRecord::name) == 21);
    static_assert(sizeof(NodeRecord::valveConnects) == 256 * 5 * 12);
    static_assert(sizeof(NodeRecord::pourTimes) == 256 * 5 * 3 * 4);
    static_assert(sizeof(NodeRecord::tallies) == 256 * 3 * 4);
    static_assert(sizeof(NodeRecord::pluTable) == 256 * 8);
    static_assert(sizeof(SystemModel::basePourTimes) == 26 * 16 * 256 * 4);
    static_assert(std::is_signed_v<decltype(NodeRecord::connectedPop)> && sizeof(NodeRecord::connectedPop) == 4);
    static_assert(std::is_same_v<decltype(NodeRecord::purge), uint8_t>);
    static_assert(std::is_same_v<decltype(SystemRecord::blackBoxAddress), uint8_t>);
    static_assert(std::is_same_v<decltype(SystemModel::measurement), uint8_t>);
    static_assert(std::is_same_v<decltype(SystemModel::systemSwitchChar), uint8_t>);
    // The node status block runs from connectedPop to pumpDelay, in this order.
    static_assert(offsetof(NodeRecord, connectedPop) < offsetof(NodeRecord, outputCount));
    static_assert(offsetof(NodeRecord, shiftA) + 1 <= offsetof(NodeRecord, firstNullPump));
    static_assert(offsetof(NodeRecord, pumpDelay) < offsetof(NodeRecord, valveConnects));
    EXPECT_GT(sizeof(SystemModel), 28u << 20); // heap only: far beyond a thread's stack
}

TEST(SystemModel, ConstructedZeroedOnTheHeapShowingTheSetupCopy)
{
    auto model = std::make_unique<SystemModel>();
    EXPECT_EQ(model->activeSystems, model->systems);
    const SystemRecord zero{};
    for (int s = 0; s < kMaxSystems; ++s) {
        EXPECT_EQ(std::memcmp(&model->systems[s], &zero, sizeof zero), 0) << s;
        EXPECT_EQ(std::memcmp(&model->liveSystems[s], &zero, sizeof zero), 0) << s;
    }
    EXPECT_EQ(model->basePourTimes[25][15][255], 0);
    EXPECT_EQ(model->selectedPop, -1);
    EXPECT_EQ(model->selectedPod, -1);
    EXPECT_EQ(model->dispensersSubPage, -1);
    EXPECT_EQ(model->systemSwitchChar, 9);
    EXPECT_TRUE(model->autoHelper);
    EXPECT_TRUE(model->wizards);
    EXPECT_TRUE(model->offlineMode);
    EXPECT_EQ(model->numberOfCCPs, 0);
    EXPECT_EQ(model->lastReadingTaken, 0.0);
    EXPECT_FALSE(SystemModel::IsWorkingNode(kControllerIndex));
    EXPECT_TRUE(SystemModel::IsWorkingNode(14));
}
