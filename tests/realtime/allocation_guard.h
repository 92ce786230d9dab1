#pragma once

#include <cstddef>

namespace realtime
{

/** Counts heap calls (allocations and frees) and writes to files or the console that the current thread makes
    while a guard is alive. This binary replaces malloc, calloc, realloc, free, the aligned allocators, write and
    writev with versions that forward to glibc or the kernel and count the guarded calls. glibc's stdio writes
    through internal calls no replacement sees, so the binary also points stdout and stderr at streams that write
    through the replaced write: a line printed on a guarded thread counts too. */
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    /** Guarded heap calls and writes so far, on every thread. */
    static std::size_t Violations() noexcept;
};

} // namespace realtime
