// The VST2 proxy as hosts load it: beside the effect engine it hands the host the engine's own AEffect, so JUCE's
// VST hosting sees and hears the engine; alone, it answers a null AEffect and says why on stderr.

#include "juce_hosted_plugin.h"
#include "shells/vst_proxy/engine_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vst_proxy_test
{
namespace
{

using namespace vst2_adapter_test;
namespace fs = std::filesystem;

const Build kProxy{"proxy", VOLTARIUM_KX4_VST_PROXY, true};

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kDryWet = 18;

TEST(VstProxy, HandsTheHostTheEnginesOwnEffect)
{
    ScopedScriptsFromSourceTree scripts;
    Vst2Library proxy(kProxy.library);
    Vst2Library engine(kEffectBuild.library);
    ASSERT_TRUE(proxy.isLoaded()) << proxy.error();
    ASSERT_TRUE(engine.isLoaded()) << engine.error();
    ASSERT_NE(proxy.entry("main"), nullptr);

    Vst2Instance viaProxy(proxy.entry());
    Vst2Instance direct(engine.entry());
    ASSERT_NE(viaProxy.effect(), nullptr);
    ASSERT_NE(direct.effect(), nullptr);
    // The same engine code answers the host from now on; the proxy takes no part.
    EXPECT_EQ(viaProxy.effect()->dispatcher, direct.effect()->dispatcher);
    EXPECT_EQ(viaProxy.effect()->processReplacing, direct.effect()->processReplacing);
    EXPECT_EQ(viaProxy.effect()->uniqueID, 0x31523741); // '1R7A'
    EXPECT_EQ(viaProxy.effect()->numParams, direct.effect()->numParams);
    EXPECT_EQ(viaProxy.effect()->numInputs, 2);
    EXPECT_EQ(viaProxy.effect()->numOutputs, 2);
    EXPECT_EQ(viaProxy.effect()->flags, direct.effect()->flags);
    // Each call makes a new engine instance.
    Vst2Instance second(proxy.entry("main"));
    ASSERT_NE(second.effect(), nullptr);
    EXPECT_NE(second.effect(), viaProxy.effect());
}

/** Renders a sine through an instance, all dry, and answers the left output. */
std::vector<float> RenderSine(juce::AudioPluginInstance& effect, int blocks)
{
    effect.getParameters()[kDryWet]->setValueNotifyingHost(0.0f);
    std::vector<float> out;
    juce::MidiBuffer midi;
    int frame = 0;
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int i = 0; i < kBlock; ++i, ++frame)
        {
            const float x = 0.25f * std::sin(0.01f * static_cast<float>(frame));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, -x);
        }
        effect.processBlock(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
    }
    return out;
}

TEST(VstProxy, JuceSeesAndHearsTheEngine)
{
    JuceHostSession session;
    const auto proxyTypes = ScanWithJuce(kProxy);
    const auto engineTypes = ScanWithJuce(kEffectBuild);
    ASSERT_EQ(proxyTypes.size(), 1);
    ASSERT_EQ(engineTypes.size(), 1);
    const juce::PluginDescription& proxy = *proxyTypes[0];
    const juce::PluginDescription& engine = *engineTypes[0];
    EXPECT_EQ(proxy.descriptiveName, "Voltarium KX-4 Effect");
    EXPECT_EQ(proxy.manufacturerName, engine.manufacturerName);
    EXPECT_EQ(proxy.deprecatedUid, engine.deprecatedUid);
    EXPECT_EQ(proxy.isInstrument, false);
    EXPECT_EQ(proxy.numInputChannels, 2);
    EXPECT_EQ(proxy.numOutputChannels, 2);

    auto viaProxy = LoadWithJuce(kProxy, kRate, kBlock);
    auto direct = LoadWithJuce(kEffectBuild, kRate, kBlock);
    ASSERT_NE(viaProxy, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(viaProxy->getLatencySamples(), direct->getLatencySamples());
    ASSERT_EQ(viaProxy->getParameters().size(), direct->getParameters().size());
    for (int i = 0; i < direct->getParameters().size(); ++i)
        EXPECT_EQ(viaProxy->getParameters()[i]->getName(64), direct->getParameters()[i]->getName(64)) << i;

    const auto heardViaProxy = RenderSine(*viaProxy, 16);
    const auto heardDirect = RenderSine(*direct, 16);
    ASSERT_EQ(heardViaProxy, heardDirect);
    float peak = 0.0f;
    for (std::size_t i = heardDirect.size() / 2; i < heardDirect.size(); ++i)
        peak = std::max(peak, std::fabs(heardDirect[i]));
    EXPECT_NEAR(peak, 0.25f, 0.01f); // the input came through
    viaProxy->releaseResources();
    direct->releaseResources();
}

TEST(VstProxy, WithoutTheEngineAnswersNullAndSaysWhy)
{
    const std::string installed =
        kx4::vst_proxy::InstallEngineFolder() + "/" + kx4::vst_proxy::kEngineFileName;
    if (fs::exists(installed))
        GTEST_SKIP() << "an installed engine at " << installed << " would be found";

    // The proxy alone in a folder: the engine beside it has been moved away.
    char name[] = "/tmp/vst_proxy_alone_XXXXXX";
    const fs::path folder = mkdtemp(name);
    const fs::path alone = folder / "voltarium_kx4_vst_proxy_effect.so";
    fs::copy_file(kProxy.library, alone);

    Vst2Library proxy(alone.string());
    ASSERT_TRUE(proxy.isLoaded()) << proxy.error(); // the host can load the proxy itself
    ::testing::internal::CaptureStderr();
    {
        Vst2Instance first(proxy.entry());
        Vst2Instance again(proxy.entry("main"));
        EXPECT_EQ(first.effect(), nullptr);
        EXPECT_EQ(again.effect(), nullptr);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Voltarium KX-4 VST2 proxy: no effect instance; the engine library "
                        "\"Voltarium KX-4 Effect Shared.bin\" could not be loaded or refused"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find((folder / "Voltarium KX-4 Effect Shared.bin").string() + ": not found"), std::string::npos)
        << said;

    // JUCE's host finds no plug-in in it and carries on.
    {
        JuceHostSession session;
        const Build build{"alone", alone.c_str(), true};
        EXPECT_TRUE(ScanWithJuce(build).isEmpty());
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace vst_proxy_test
