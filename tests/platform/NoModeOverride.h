#pragma once
// While one of these lives, the calling thread meets a file's mode as an ordinary user does:
// the powers to write and to read any file whatever its mode (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), which root holds, are out of the thread's effective set, and they come
// back when the guard ends. Without those powers there is nothing to take away.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class NoModeOverride {
public:
    NoModeOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoModeOverride()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    NoModeOverride(const NoModeOverride&) = delete;
    NoModeOverride& operator=(const NoModeOverride&) = delete;
    // False when the power could not be put aside: a test then proves nothing.
    bool Lowered() const { return lowered_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};
