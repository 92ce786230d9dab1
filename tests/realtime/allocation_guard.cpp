/*
 * Counts heap calls and writes made on a thread while an AllocationGuard is alive there. The C
 * allocation functions, write and writev are replaced by versions that first call Check() and then
 * do the real work, so a violation is recorded but never blocked. The flag belongs to one thread,
 * while the counter is shared by all threads and never reset, so a caller compares Violations()
 * before and after.
 */
#include "allocation_guard.h"

#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
// glibc's own allocator under its internal names: calling malloc from the replacement below would
// recurse without end.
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

// Must not allocate or write itself, or it would re-enter through the replacements.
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
    // Freeing null does no heap work, so it is not counted.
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

ssize_t write(int fd, const void* data, std::size_t size)
{
    Check();
    // Straight to the kernel, since the name write now means this function.
    return syscall(SYS_write, fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    Check();
    return syscall(SYS_writev, fd, parts, count);
}

} // extern "C"

namespace
{

ssize_t WriteThroughHook(void* cookie, const char* data, std::size_t size)
{
    // The cookie is the descriptor number itself, not an address.
    return write(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)), data, size);
}

/** A stream on `fd` whose every write goes through write(). */
std::FILE* HookedStream(int fd, int buffering)
{
    std::FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w",
                                    {nullptr, &WriteThroughHook, nullptr, nullptr});
    if (stream != nullptr)
        std::setvbuf(stream, nullptr, buffering, BUFSIZ);
    return stream;
}

/** Before main: from then on stdout and stderr are the hooked streams (glibc lets both be replaced). */
const bool g_streamsHooked = [] {
    // Empties the old stream first, so earlier text keeps its place.
    std::fflush(stdout);
    // Line buffered: a guarded printf counts only once its text is flushed.
    if (std::FILE* out = HookedStream(STDOUT_FILENO, _IOLBF))
        stdout = out;
    if (std::FILE* err = HookedStream(STDERR_FILENO, _IONBF))
        stderr = err;
    return true;
}();

} // namespace

namespace realtime
{

AllocationGuard::AllocationGuard() noexcept
{
    t_guarded = true;
}

AllocationGuard::~AllocationGuard()
{
    // A flag, not a depth: the end of an inner guard also ends the outer one's watch.
    t_guarded = false;
}

std::size_t AllocationGuard::Violations() noexcept
{
    return g_violations.load(std::memory_order_relaxed);
}

} // namespace realtime
