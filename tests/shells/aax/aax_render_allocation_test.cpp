// The AAX shells' render calls with the real engines, MIDI packets, transport and bypass changes, in every stem
// format and with blocks longer than the mono partner buffer, without one heap call or write on the audio thread.

#include "fake_aax_host.h"
#include "realtime/allocation_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace aax_fake_host
{
namespace
{

TEST(AaxRender, NeverTouchesTheHeap)
{
    // Set before the shells are loaded and described, so that it is already in place when an
    // engine starts.
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    // Static, so both libraries stay loaded until the process ends and outlive the instances made
    // from them.
    static const ShellLibrary synth(VOLTARIUM_KX4_AAX_SYNTH);
    static const ShellLibrary effect(VOLTARIUM_KX4_AAX_EFFECT);
    struct Case
    {
        const char* name;
        const ShellLibrary* shell;
        AAX_EStemFormat format;
    };
    const Case cases[] = {
        {"synth", &synth, AAX_eStemFormat_Stereo},
        {"effect, stereo", &effect, AAX_eStemFormat_Stereo},
        {"effect, mono", &effect, AAX_eStemFormat_Mono},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ShellLibrary& library = *c.shell;
        ASSERT_TRUE(library.loaded()) << library.error();
        FakeCollection collection;
        ASSERT_EQ(library.describe(collection), AAX_SUCCESS);
        FakeInstance instance(*collection.effects.at(0).second, c.format);
        ASSERT_NE(instance.effect, nullptr);

        constexpr int kFrames = 6000; // longer than the mono partner buffer
        std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
        for (int i = 0; i < kFrames; ++i)
            left[i] = right[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        // The render info holds a pointer to this variable, so assigning `frames` in the loop
        // below changes the block length without touching `info`.
        std::int32_t frames = kFrames;
        AAX_SInstrumentRenderInfo info;
        info.mAudioInputs = inputs;
        info.mAudioOutputs = outputs;
        info.mNumSamples = &frames;
        info.mInputNode = &instance.midi;
        info.mTransportNode = &instance.midi;
        // Unguarded warm-up blocks: work done only on the first renders is left out of the count.
        for (int warm = 0; warm < 4; ++warm)
            instance.effect->RenderAudio(&info);
        // The offsets lie near the start and near the end of a block, and fit the first guarded
        // one, which has 6000 frames.
        instance.noteOn(3, 60);
        instance.noteOn(5000, 62);
        instance.noteOn(5500, 64, 0);
        AAX_IParameter* bypass = instance.effect->GetParameter(0);

        const std::size_t before = realtime::AllocationGuard::Violations();
        for (int block = 0; block < 60; ++block)
        {
            // The 60 blocks go through four phases: stopped (0 to 19), playing (20 to 39), playing
            // with bypass on (40 to 49) and playing with bypass off again (50 to 59). Long and
            // 64-frame blocks alternate throughout, so each phase sees both lengths.
            instance.transport.playing = block >= 20;
            bypass->UpdateNormalizedValue(block >= 40 && block < 50 ? 1.0 : 0.0);
            frames = block % 2 == 0 ? kFrames : 64;
            // Created after the transport and parameter changes, which are the host's work and may
            // allocate; the guard covers RenderAudio alone and ends with the iteration.
            realtime::AllocationGuard guard;
            instance.effect->RenderAudio(&info);
        }
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
        // The last block, 59, wrote 64 frames, so the samples after those still come from block
        // 58: the check covers a short and a long block.
        for (float x : outLeft)
            ASSERT_TRUE(std::isfinite(x));
    }
}

} // namespace
} // namespace aax_fake_host
