#pragma once
// One model for the whole fuzzing process, put back to its first state before each input. The
// model is about 29 MiB: making a new one per input would cost more than the decoding itself.
#include "store/SystemModel.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace fuzz {

// Systems 0 .. wholeSystems-1 of both copies are put back whole; of the others only what lies
// before their node tables, which is all that a systems file can reach.
inline SystemModel& FreshModel(int wholeSystems)
{
    static const std::unique_ptr<SystemModel> first = std::make_unique<SystemModel>();
    static const std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    constexpr size_t kHead = offsetof(NodeRecord, valveConnects);
    for (int s = 0; s < kMaxSystems; ++s) {
        SystemRecord* to[] = {&model->systems[s], &model->liveSystems[s]};
        const SystemRecord* from[] = {&first->systems[s], &first->liveSystems[s]};
        for (int c = 0; c < 2; ++c) {
            if (s < wholeSystems) {
                std::memcpy(static_cast<void*>(to[c]), from[c], sizeof(SystemRecord));
                continue;
            }
            std::memcpy(static_cast<void*>(to[c]), from[c], offsetof(SystemRecord, nodes));
            for (int n = 0; n < kNodesPerSystem; ++n)
                std::memcpy(static_cast<void*>(&to[c]->nodes[n]), &from[c]->nodes[n], kHead);
        }
    }
    std::memcpy(model->basePourTimes, first->basePourTimes, sizeof first->basePourTimes);
    model->activeSystems = model->systems;
    model->currentSystem = first->currentSystem;
    model->numberOfCCPs = first->numberOfCCPs;
    model->comPort = first->comPort;
    model->baudRate = first->baudRate;
    model->blackBox = first->blackBox;
    model->measurement = first->measurement;
    model->measurementSystem = first->measurementSystem;
    model->lastCalibrated = first->lastCalibrated;
    model->lastSetupChange = first->lastSetupChange;
    model->offlineMode = first->offlineMode;
    model->customerName = first->customerName;
    return *model;
}

} // namespace fuzz
