#include "close_watch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kKept = 64;

// Written from any thread inside close(), so only atomics: no lock, no allocation.
std::atomic<int> badCloses{0};
std::atomic<int> keptDescriptors[kKept];

void Report(int fd)
{
    char line[96];
    const int length = std::snprintf(line, sizeof line, "close(%d) = -1 EBADF, called from:\n", fd);
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), STDERR_FILENO);
}

/** At exit: a bad close after the test's last look (a library unloaded late) still fails the run. */
struct LastLook
{
    LastLook()
    {
        // backtrace() loads its unwinder on first use; do that now, not inside a close.
        void* frame = nullptr;
        backtrace(&frame, 1);
    }
    ~LastLook()
    {
        if (badCloses.load() != 0)
        {
            std::fputs("a close failed with EBADF after the test had looked\n", stderr);
            std::_Exit(1);
        }
    }
} lastLook;

} // namespace

extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    // The kernel's own call: the C library's close would find this one again.
    const long result = ::syscall(SYS_close, fd);
    if (result == -1 && errno == EBADF)
    {
        const int saved = errno;
        const int index = badCloses.fetch_add(1);
        if (index < kKept)
            keptDescriptors[index].store(fd);
        Report(fd);
        errno = saved;
    }
    return static_cast<int>(result);
}

namespace kx4::testing
{

bool ClosesAreWatched()
{
    return dlsym(RTLD_DEFAULT, "close") == reinterpret_cast<void*>(&::close);
}

std::vector<int> TakeBadCloses()
{
    const int count = badCloses.exchange(0);
    std::vector<int> descriptors;
    for (int i = 0; i < count && i < kKept; ++i)
        descriptors.push_back(keptDescriptors[i].load());
    return descriptors;
}

} // namespace kx4::testing
