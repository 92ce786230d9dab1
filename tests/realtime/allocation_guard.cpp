#include "allocation_guard.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace
{

thread_local bool t_guarded = false;
std::atomic<std::size_t> g_violations{0};

inline void Check() noexcept
{
    if (t_guarded)
        g_violations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    Check();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    Check();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    Check();
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    if (pointer != nullptr)
        Check();
    __libc_free(pointer);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Check();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    Check();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    Check();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

} // extern "C"

namespace realtime
{

AllocationGuard::AllocationGuard() noexcept
{
    t_guarded = true;
}

AllocationGuard::~AllocationGuard()
{
    t_guarded = false;
}

std::size_t AllocationGuard::Violations() noexcept
{
    return g_violations.load(std::memory_order_relaxed);
}

} // namespace realtime
