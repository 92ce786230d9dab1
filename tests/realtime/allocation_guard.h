#pragma once

#include <cstddef>

namespace realtime
{

/** Counts heap calls (allocations and frees) that the current thread makes while a guard is alive. This binary
    replaces malloc, calloc, realloc, free and the aligned allocators with versions that forward to glibc and
    count the guarded calls. */
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    /** Guarded heap calls so far, on every thread. */
    static std::size_t Violations() noexcept;
};

} // namespace realtime
