// The host's audio-thread calls into both plug-in libraries: MIDI events, parameter changes and buffers longer
// than a slice, without one heap call or write. The libraries' allocator calls resolve to this binary's guarded
// ones.

#include "plugin_under_test.h"
#include "realtime/allocation_guard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vst2_adapter_test
{
namespace
{

TEST(PlugInAudioThread, NeverTouchesTheHeap)
{
    for (const Build& build : kBuilds)
    {
        LoadedPlugIn plugIn(build, 48000.0f, build.effect); // the effect behind our shell: bypass ramps too
        ASSERT_TRUE(plugIn.ok()) << build.name;
        AEffect& fx = plugIn.effect();
        plugIn.instance->canDo("bypass"); // as our shells ask before processing: the dry-input stash is made
        plugIn.instance->host.requests.reserve(1 << 16); // the harness records every host request

        constexpr int kFrames = 1000; // two slices
        std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int i = 0; i < kFrames; ++i)
            left[i] = right[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));

        std::vector<MidiBlock> midi(8);
        std::vector<VstEvents*> events;
        for (int b = 0; b < 8; ++b)
        {
            midi[b].add(3, 0x90, static_cast<unsigned char>(48 + b), 100);
            midi[b].add(600, 0x80, static_cast<unsigned char>(48 + b), 0);
            midi[b].add(700, 0xB0, 1, static_cast<unsigned char>(b * 16));
            midi[b].add(900, 0xE0, 0, static_cast<unsigned char>(b * 8));
            events.push_back(midi[b].events());
        }
        for (int warm = 0; warm < 4; ++warm)
            fx.processReplacing(&fx, inputs, outputs, kFrames);

        const std::size_t before = realtime::AllocationGuard::Violations();
        for (int block = 0; block < 120; ++block)
        {
            if (block == 40)
                plugIn.instance->dispatch(effSetBypass, 0, 1);
            if (block == 80)
                plugIn.instance->dispatch(effSetBypass, 0, 0);
            realtime::AllocationGuard guard;
            plugIn.instance->dispatch(effProcessEvents, 0, 0, events[block % 8]);
            for (VstInt32 p = 0; p < fx.numParams; p += 3)
                fx.setParameter(&fx, p, static_cast<float>((block + p) % 10) / 10.0f);
            (void)fx.getParameter(&fx, block);
            fx.processReplacing(&fx, inputs, outputs, block % 2 == 0 ? kFrames : 64);
        }
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before) << build.name;
        for (float x : outLeft)
            ASSERT_TRUE(std::isfinite(x)) << build.name;
    }
}

} // namespace
} // namespace vst2_adapter_test
