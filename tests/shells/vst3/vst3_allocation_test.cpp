// The host's audio-thread call into both VST 3 bundles, loaded as a plain host loads them (factory, component,
// processor): notes, engine parameters, program changes, MIDI controllers, bypass, transport, mono and stereo
// outputs and missing channels, without one heap call or write. The libraries' allocator calls resolve to this
// binary's guarded ones.

#include "host_objects.h"
#include "realtime/allocation_guard.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vst3_test
{
namespace
{

struct Bundle
{
    const char* name;
    const char* library;
    bool effect;
    // The ids after the engine's own parameters are counted from this number, so a wrong value
    // would send the controllers, program changes and bypass below to other parameters.
    int engineParameters;
};

const Bundle kBundles[] = {
    {"synth", VOLTARIUM_KX4_VST3_SYNTH "/Contents/x86_64-linux/Voltarium KX-4 Synth.so", false, 34},
    {"effect", VOLTARIUM_KX4_VST3_EFFECT "/Contents/x86_64-linux/Voltarium KX-4 Effect.so", true, 38},
};

TEST(Vst3AudioThread, NeverTouchesTheHeap)
{
    // Set before dlopen, so that it is in place for code the library runs while loading.
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        // RTLD_NOW resolves the symbols here, so no lazy binding happens inside a guarded call;
        // RTLD_LOCAL keeps the first bundle's symbols from serving the second.
        void* library = dlopen(bundle.library, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
        ASSERT_TRUE(entry != nullptr && getFactory != nullptr);
        // On Linux a VST 3 module has to be entered with its library handle before its factory is
        // asked for.
        ASSERT_TRUE(entry(library));
        IPluginFactory* factory = getFactory();
        PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        IComponent* component = nullptr;
        ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
        HostApplication host(u"Allocation Test Host");
        ASSERT_EQ(component->initialize(&host), kResultOk);
        IAudioProcessor* processor = nullptr;
        // queryInterface adds a reference of its own, which is why processor and component are
        // both released at the end.
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        ASSERT_NE(processor, nullptr);

        constexpr int32 kFrames = 512;
        // The setup has to come before setActive, and setProcessing after it. The 512 frames are
        // the largest block that run sends.
        ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);

        std::vector<float> left(kFrames), right(kFrames), inLeft(kFrames), inRight(kFrames);
        for (int i = 0; i < kFrames; ++i)
            inLeft[i] = inRight[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
        float* outs[2] = {left.data(), right.data()};
        float* missing[2] = {left.data(), nullptr};
        float* ins[2] = {inLeft.data(), inRight.data()};
        AudioBusBuffers output{};
        AudioBusBuffers input{};
        input.channelBuffers32 = ins;
        EventList events;
        ParameterChanges changes;
        ProcessContext context{};
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
        context.sampleRate = 48000.0;
        context.tempo = 128.0;

        // The struct holds pointers to the buffers, lists and context above, so run only changes
        // those objects and need not link them again.
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numOutputs = 1;
        data.outputs = &output;
        data.numInputs = bundle.effect ? 1 : 0;
        data.inputs = bundle.effect ? &input : nullptr;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        data.processContext = &context;

        const int n = bundle.engineParameters;
        // The block number alone decides the input, so a failing block can be repeated. run also
        // refills the test's own lists, which happens under the guard in the counted loop.
        const auto run = [&](int block) {
            events.clear();
            changes.clear();
            events.noteOn(3, 0, static_cast<int16>(48 + block % 12), 0.8f);
            events.noteOff(400, 0, static_cast<int16>(48 + block % 12));
            for (int p = 0; p < n; p += 5)
                changes.add(static_cast<ParamID>(p), 0, static_cast<double>((block + p) % 10) / 10.0);
            // Controller ids on the first channel start at n, so with n = 34 CC 1 is 35 and pitch
            // bend, controller 129, is 163.
            changes.add(static_cast<ParamID>(n + 1), 100, (block % 8) / 8.0);    // CC 1
            changes.add(static_cast<ParamID>(n + 129), 200, (block % 4) / 4.0);  // pitch bend
            if (block % 50 == 0)
                changes.add(static_cast<ParamID>(n + 2080), 0, 0.0);             // program change
            if (bundle.effect)
                changes.add(static_cast<ParamID>(n + 2081), 0, block >= 40 && block < 80 ? 1.0 : 0.0);
            // The different periods mix the layouts: block 10 is stereo with a null right channel,
            // one input channel and 512 frames, while block 7 has no frames at all.
            output.numChannels = block % 3 == 0 ? 1 : 2;                          // mono, stereo
            output.channelBuffers32 = block % 5 == 0 ? missing : outs;            // a missing channel
            input.numChannels = block % 2 == 0 ? 1 : 2;
            data.numSamples = block % 7 == 0 ? 0 : (block % 2 == 0 ? kFrames : 64);
            context.projectTimeSamples += data.numSamples;
            return processor->process(data);
        };
        // Blocks 1 to 4 run without a guard, so allocations made on first use are not counted.
        // None of them is a multiple of 50, so the first program change still falls into the
        // guarded loop.
        for (int warm = 0; warm < 4; ++warm)
            run(warm + 1);

        // Violations is a running count, so the test compares it with its value after the warm-up
        // instead of with zero.
        const std::size_t before = realtime::AllocationGuard::Violations();
        for (int block = 0; block < 120; ++block)
        {
            realtime::AllocationGuard guard;
            ASSERT_EQ(run(block), kResultOk);
        }
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before);

        // Deactivating comes before terminate, and terminate before the references are given up.
        component->setActive(false);
        component->terminate();
        processor->release();
        component->release();
        factory->release();
        // The library stays loaded: the engine inside it never unloads while the process runs.
    }
}

} // namespace
} // namespace vst3_test
