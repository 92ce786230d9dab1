// Memory an editor holds across opens and across instances: what the scripts made for an editor goes with it.

#include "editor_fixture.h"

#include <malloc.h>

#include <cstddef>
#include <cstdio>

namespace editor_test
{
namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapIsCounted = false; // the sanitizer's allocator keeps books of its own
#else
constexpr bool kHeapIsCounted = true;
#endif

/** Bytes in use on the C heap once the kernel's Lua state has collected its garbage. */
long long HeapInUse(orx::PlugInKernel* kernel)
{
    if (kernel != nullptr)
    {
        orx::ScopedMutexLock lock(kernel->GetLuaLock());
        lua_gc(kernel->GetLuaState(), LUA_GCCOLLECT, 0);
    }
    return static_cast<long long>(mallinfo2().uordblks);
}

/** A host's open and close of the editor: a window of its own each time, as hosts make one per open. */
void OpenAndClose(orx::PlugInGUIKernel& gui)
{
    HostWindow window;
    ASSERT_NE(gui.OpenEditor(window.NativeHandle(), {}, 400, 300, 1.0f), nullptr);
    Pump(20);
    gui.CloseEditor();
    Pump(20);
}

TEST_F(EditorTest, FiftyOpensOfOneInstancesEditorHoldNoMoreThanTheFirst)
{
    if (!kHeapIsCounted)
        GTEST_SKIP() << "heap figures need the plain allocator";
    Instance instance;
    orx::PlugInGUIKernel gui(instance.kernel.get());
    OpenAndClose(gui);
    // A second round fills what the framework keeps once for the process (caches of fonts, glyphs and images).
    OpenAndClose(gui);
    const long long afterFirst = HeapInUse(instance.kernel.get());
    for (int open = 2; open < 50; ++open)
        OpenAndClose(gui);
    const long long afterLast = HeapInUse(instance.kernel.get());
    std::printf("heap in use after the second close: %lld bytes, after the fiftieth: %lld bytes (%+lld)\n", afterFirst,
                afterLast, afterLast - afterFirst);
    EXPECT_LT(afterLast - afterFirst, 8 * 1024);
}

TEST_F(EditorTest, AnInstanceClosedWithItsEditorLeavesNothingOfTheEditorBehind)
{
    if (!kHeapIsCounted)
        GTEST_SKIP() << "heap figures need the plain allocator";
    const auto instanceWithEditor = [] {
        Instance instance;
        auto gui = std::make_unique<orx::PlugInGUIKernel>(instance.kernel.get());
        OpenAndClose(*gui);
        gui.reset();
        Pump(20);
    };
    instanceWithEditor();
    instanceWithEditor();
    const long long before = HeapInUse(nullptr);
    constexpr int kInstances = 10;
    for (int i = 0; i < kInstances; ++i)
        instanceWithEditor();
    const long long after = HeapInUse(nullptr);
    std::printf("heap in use before %d instances with an editor: %lld bytes, after: %lld bytes (%+lld per instance)\n",
                kInstances, before, after, (after - before) / kInstances);
    EXPECT_LT((after - before) / kInstances, 512);
}

} // namespace
} // namespace editor_test
