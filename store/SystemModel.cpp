#include "store/SystemModel.h"

#include <cstring>

SystemModel::SystemModel()
{
    std::memset(systems, 0, sizeof systems);
    std::memset(liveSystems, 0, sizeof liveSystems);
    std::memset(basePourTimes, 0, sizeof basePourTimes);
    activeSystems = systems;
}
