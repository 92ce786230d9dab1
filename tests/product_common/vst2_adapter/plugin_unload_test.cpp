// A host that loads and unloads a library again and again (a plug-in scan, sessions opened in turn) gets back
// what each load took: the heap does not grow with every load.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>

#include "plugin_under_test.h"

namespace vst2_adapter_test
{
namespace
{

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(PlugInLibrary, LoadsAndUnloadsDoNotAccumulateHeap)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books (LeakSanitizer covers this there)";
#endif
    // The first loads also fill caches of the system libraries below ours, so they are not measured.
    constexpr int kWarmUps = 2;
    constexpr int kMeasured = 3;
    std::size_t before = 0;
    for (int load = 0; load < kWarmUps + kMeasured; ++load)
    {
        if (load == kWarmUps)
            before = HeapInUse();
        LoadedPlugIn plugIn(kSynthBuild);
        ASSERT_TRUE(plugIn.ok()) << plugIn.library.error();
        plugIn.render(256);
    }
    const long grown = static_cast<long>(HeapInUse()) - static_cast<long>(before);
    // About 12 KB a load stays with the system libraries; the module classes' port registries, which each unload
    // used to lose, took some 45 KB more.
    EXPECT_LT(grown, kMeasured * 32L * 1024L) << "bytes kept over " << kMeasured << " loads";
}

} // namespace
} // namespace vst2_adapter_test
