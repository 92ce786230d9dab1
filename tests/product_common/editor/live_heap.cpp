/*
 * Forwards the malloc family to glibc's own entry points and keeps a running total of the usable
 * bytes handed out. Allocations pass through Counted with their caller's return address, and
 * releases through Uncount. Once LeaveOutXlib has run, blocks requested by Xlib's code go into a
 * locked set instead of the total, and Uncount consults that set to know which book a block is in.
 */
#include "live_heap.h"

#if defined(VOLTARIUM_TEST_LIVE_HEAP)

#include <link.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_set>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{

/** An allocator for the book of Xlib's blocks that goes around the replaced functions. */
template <class T>
struct LibcAllocator
{
    using value_type = T;
    LibcAllocator() = default;
    template <class U>
    LibcAllocator(const LibcAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n) { return static_cast<T*>(__libc_malloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { __libc_free(p); }
    template <class U>
    bool operator==(const LibcAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const LibcAllocator<U>&) const noexcept
    {
        return false;
    }
};

std::atomic<long> liveBytes{0};
// Half-open range of Xlib's code; while both ends are zero no address falls inside it.
std::atomic<std::uintptr_t> xlibBegin{0};
std::atomic<std::uintptr_t> xlibEnd{0};

// The blocks Xlib holds, which are not in liveBytes. Constant-initialised and never destroyed: threads allocate
// until the process ends.
std::mutex* xlibLock = nullptr;
using BlockSet = std::unordered_set<void*, std::hash<void*>, std::equal_to<void*>, LibcAllocator<void*>>;
std::atomic<BlockSet*> xlibBlocks{nullptr};

bool FromXlib(const void* caller)
{
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= xlibBegin.load(std::memory_order_relaxed) && address < xlibEnd.load(std::memory_order_relaxed);
}

/** Books a new block to liveBytes, or to Xlib when the code that asked for it is Xlib's. */
void* Counted(void* block, const void* caller)
{
    if (block == nullptr)
        return block;
    // The acquire pairs with the release store in LeaveOutXlib: a thread that sees the set also
    // sees the lock and the address range.
    if (BlockSet* blocks = xlibBlocks.load(std::memory_order_acquire); blocks != nullptr && FromXlib(caller))
    {
        const std::lock_guard<std::mutex> guard(*xlibLock);
        // The set grows through LibcAllocator; going through malloc here could re-enter Counted
        // and block on the lock already held.
        blocks->insert(block);
        return block;
    }
    // The usable size can exceed the request, so Uncount must read the same figure: on 64-bit
    // glibc malloc(20) typically adds 24 and its free subtracts 24.
    liveBytes.fetch_add(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

// Must run before the block is released, while its size is readable and its address can't belong
// to another thread's new block.
void Uncount(void* block)
{
    if (block == nullptr)
        return;
    if (BlockSet* blocks = xlibBlocks.load(std::memory_order_acquire); blocks != nullptr)
    {
        const std::lock_guard<std::mutex> guard(*xlibLock);
        // The set decides, not the caller, since other code may free Xlib's blocks; those Xlib got
        // before LeaveOutXlib are in liveBytes and come off it.
        if (blocks->erase(block) != 0)
            return;
    }
    liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* Reallocated(void* block, size_t size, const void* caller)
{
    Uncount(block);
    void* moved = __libc_realloc(block, size);
    // A null result for size 0 means glibc freed the block, so nothing is booked again.
    if (moved == nullptr && size != 0)
        return Counted(block, caller); // the old block stays
    return Counted(moved, caller);
}

int FindXlib(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libX11.so") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
        {
            // Load base plus segment offset: p_vaddr 0x1000 and p_memsz 0x2000 cover base + 0x1000
            // up to, not including, base + 0x3000.
            xlibBegin = info->dlpi_addr + segment.p_vaddr;
            xlibEnd = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
            return 1;
        }
    }
    return 0;
}

} // namespace

namespace editor_host_test
{

long LiveHeapBytes()
{
    return liveBytes.load();
}

void LeaveOutXlib()
{
    if (xlibBlocks.load() != nullptr)
        return;
    // Xlib must be loaded by the first call, as later calls return before searching.
    dl_iterate_phdr(&FindXlib, nullptr);
    xlibLock = new (__libc_malloc(sizeof(std::mutex))) std::mutex;
    xlibBlocks.store(new (__libc_malloc(sizeof(BlockSet))) BlockSet, std::memory_order_release);
}

} // namespace editor_host_test

extern "C" {
void* malloc(size_t size)
{
    return Counted(__libc_malloc(size), __builtin_return_address(0));
}
void* calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size), __builtin_return_address(0));
}
void* realloc(void* block, size_t size)
{
    return Reallocated(block, size, __builtin_return_address(0));
}
void free(void* block)
{
    Uncount(block);
    __libc_free(block);
}
void* reallocarray(void* block, size_t count, size_t size)
{
    size_t bytes = 0;
    // On 64-bit, 2^33 items of 2^31 bytes would wrap to 0 and free the block; here it stays
    // untouched.
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return Reallocated(block, bytes, __builtin_return_address(0));
}
void* memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size), __builtin_return_address(0));
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size), __builtin_return_address(0));
}
int posix_memalign(void** block, size_t alignment, size_t size)
{
    // An alignment of 24 is a multiple of 8 but not a power of two (24 & 23 is 16), so it gives
    // EINVAL.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *block = Counted(__libc_memalign(alignment, size), __builtin_return_address(0));
    return *block != nullptr || size == 0 ? 0 : ENOMEM;
}
void* valloc(size_t size)
{
    return Counted(__libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size), __builtin_return_address(0));
}
}

#endif
