#pragma once

#include "core/base_services.h"

namespace orx::ui
{

/** Holds a Lua lock for one scope when there is one (components without a lock of their own have none). */
class OptionalLuaLock
{
public:
    explicit OptionalLuaLock(MutexHandle lock) : lock_(lock)
    {
        if (lock_ != nullptr)
            MutexLock(lock_);
    }
    ~OptionalLuaLock()
    {
        if (lock_ != nullptr)
            MutexUnlock(lock_);
    }
    OptionalLuaLock(const OptionalLuaLock&) = delete;
    OptionalLuaLock& operator=(const OptionalLuaLock&) = delete;

private:
    MutexHandle lock_;
};

} // namespace orx::ui
