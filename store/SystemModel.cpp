#include "store/SystemModel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// The block the last SystemModel::operator new of this thread handed out, zeroed; the model
// being constructed in it need not zero itself.
thread_local std::uintptr_t zeroedBegin = 0;
thread_local std::uintptr_t zeroedEnd = 0;
} // namespace

// calloc's alignment is malloc's, which is what a plain new-expression promises.
static_assert(alignof(SystemModel) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

void* SystemModel::operator new(std::size_t size)
{
    void* p = std::calloc(1, size);
    if (!p)
        throw std::bad_alloc();
    zeroedBegin = reinterpret_cast<std::uintptr_t>(p);
    zeroedEnd = zeroedBegin + size;
    return p;
}

void SystemModel::operator delete(void* p) noexcept
{
    // Also reached when a constructor throws before the model's own has run.
    if (reinterpret_cast<std::uintptr_t>(p) == zeroedBegin)
        zeroedBegin = zeroedEnd = 0;
    std::free(p);
}

SystemModel::SystemModel()
{
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    if (self >= zeroedBegin && self + sizeof(SystemModel) <= zeroedEnd) {
        // The bytes are calloc's zeros; tell the optimiser they may have been written, so that
        // it does not take the arrays for never initialised.
        asm volatile("" : : "r"(this) : "memory");
    } else {
        std::memset(systems, 0, sizeof systems);
        std::memset(liveSystems, 0, sizeof liveSystems);
        std::memset(basePourTimes, 0, sizeof basePourTimes);
    }
    zeroedBegin = zeroedEnd = 0;
    activeSystems = systems;
}
