#pragma once

// The product's two plug-in libraries as the tests load them: from the build tree, with the scripts of the
// developer source tree, through the dlopen harness.

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "product_common/vst2_adapter/own_shell_protocol.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vst2_adapter_test
{

using kx4::vst2::testing::MidiBlock;
using kx4::vst2::testing::Vst2HostState;
using kx4::vst2::testing::Vst2Instance;
using kx4::vst2::testing::Vst2Library;

struct Build
{
    const char* name;
    const char* library;
    bool effect;
};

inline void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.name;
}

inline const Build kSynthBuild{"synth", VOLTARIUM_KX4_VST_SYNTH, false};
inline const Build kEffectBuild{"effect", VOLTARIUM_KX4_VST_EFFECT, true};
inline const Build kBuilds[] = {kSynthBuild, kEffectBuild};

/** Points the scripting host at the developer source tree while alive (developer builds honour it). */
class ScopedScriptsFromSourceTree
{
public:
    explicit ScopedScriptsFromSourceTree(bool on = true)
    {
        const char* old = std::getenv(kName);
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        if (on)
            setenv(kName, "1", 1);
        else
            unsetenv(kName);
    }
    ~ScopedScriptsFromSourceTree()
    {
        if (hadOld_)
            setenv(kName, old_.c_str(), 1);
        else
            unsetenv(kName);
    }

private:
    static constexpr const char* kName = "ORX_LOAD_FROM_BUILD_DIRECTORY";
    bool hadOld_ = false;
    std::string old_;
};

/** A host that answers the probe as the product's own shells do. */
inline Vst2HostState OwnShellHost()
{
    namespace protocol = orx::vst2_protocol;
    Vst2HostState host;
    host.vendorSpecific = [](VstInt32 index, VstIntPtr, void*, float) -> VstIntPtr {
        return index == protocol::kShellProbe ? protocol::kShellAnswerCode : 0;
    };
    return host;
}

/** One loaded library and one instance of it, resumed at the given rate. */
struct LoadedPlugIn
{
    explicit LoadedPlugIn(const Build& build, float sampleRate = 48000.0f, bool ownShell = false)
        : library(build.library)
    {
        if (!library.isLoaded())
            return;
        instance = std::make_unique<Vst2Instance>(library.entry(), ownShell ? OwnShellHost() : Vst2HostState());
        if (instance->effect() == nullptr)
            return;
        instance->dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        instance->dispatch(effSetBlockSize, 0, 512);
        instance->dispatch(effMainsChanged, 0, 1);
    }

    bool ok() const { return instance != nullptr && instance->effect() != nullptr; }
    AEffect& effect() const { return *instance->effect(); }

    /** Renders `frames` frames of stereo with the given input (silence when empty) and events. */
    std::vector<std::vector<float>> render(int frames, const std::vector<std::vector<float>>& input = {},
                                           MidiBlock* midi = nullptr)
    {
        if (midi != nullptr)
            instance->dispatch(effProcessEvents, 0, 0, midi->events());
        std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
        for (std::size_t c = 0; c < input.size() && c < 2; ++c)
            in[c] = input[c];
        std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        effect().processReplacing(&effect(), inputs, outputs, frames);
        return out;
    }

    Vst2Library library;
    ScopedScriptsFromSourceTree scripts; // before the instance: read during its construction
    std::unique_ptr<Vst2Instance> instance;
};

} // namespace vst2_adapter_test
