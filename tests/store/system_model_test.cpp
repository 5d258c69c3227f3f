#include "store/SystemModel.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>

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

namespace {
void ExpectTablesZero(const SystemModel& model)
{
    const SystemRecord zero{};
    for (int s = 0; s < kMaxSystems; ++s) {
        EXPECT_EQ(std::memcmp(&model.systems[s], &zero, sizeof zero), 0) << s;
        EXPECT_EQ(std::memcmp(&model.liveSystems[s], &zero, sizeof zero), 0) << s;
    }
    static const int32_t noTimes[kNodesPerSystem][kMaxOutputs] = {};
    for (int s = 0; s < kMaxSystems; ++s)
        EXPECT_EQ(std::memcmp(model.basePourTimes[s], noTimes, sizeof noTimes), 0) << s;
}

// Filled and freed before the next model is made, so that a reused block shows what is left.
void Scribble(SystemModel& model)
{
    std::memset(model.systems, 0xA5, sizeof model.systems);
    std::memset(model.liveSystems, 0x5A, sizeof model.liveSystems);
    std::memset(model.basePourTimes, 0xFF, sizeof model.basePourTimes);
}

// As the main window holds it: a base after others, in one block allocated for the whole.
struct Holder {
    char before[100];
};
struct WindowLike : Holder, SystemModel {};
} // namespace

TEST(SystemModel, ConstructedZeroedOnTheHeapShowingTheSetupCopy)
{
    auto model = std::make_unique<SystemModel>();
    EXPECT_EQ(model->activeSystems, model->systems);
    ExpectTablesZero(*model);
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

TEST(SystemModel, EveryWayOfMakingOneStartsZeroedWhateverTheStorageHeld)
{
    for (int round = 0; round < 3; ++round) {
        auto model = std::make_unique<SystemModel>();
        ExpectTablesZero(*model);
        Scribble(*model);
        auto window = std::make_unique<WindowLike>();
        ExpectTablesZero(*window);
        EXPECT_EQ(window->activeSystems, window->systems);
        Scribble(*window);
    }
    // Storage from elsewhere, full of old bytes, as a model made in place would find it.
    void* raw = std::malloc(sizeof(SystemModel));
    ASSERT_NE(raw, nullptr);
    std::memset(raw, 0xC3, sizeof(SystemModel));
    auto* placed = ::new (raw) SystemModel;
    ExpectTablesZero(*placed);
    EXPECT_EQ(placed->activeSystems, placed->systems);
    placed->~SystemModel();
    std::free(raw);
}
