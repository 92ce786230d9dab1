// Each of the five plug-ins in a host built on JUCE's own hosting that runs in a locale with a decimal comma. The
// host's locale belongs to the host: no step (creating an instance, getting and setting its state, opening and
// closing its editor, unloading) may set a locale, not even for a while, and the host's code that the plug-in
// calls back (parameter changes, gestures, change reports) runs in the host's locale. And the state a plug-in saves
// there is byte for byte the one it saves in a host that runs in "C".

#include "hosted_plug_ins.h"

#include "support/counting_setlocale.h"
#include "support/decimal_comma_locale.h"
#include "support/locale_names.h"
#include "support/message_loop.h"
#include "support/required_locales.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host_safety_test
{
namespace
{

using kx4::testing::DecimalCommaLocale;
using kx4::testing::LocalesSet;
using kx4::testing::ProcessLocale;
using kx4::testing::ThreadLocale;

std::string StateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return std::string(static_cast<const char*>(state.getData()), state.getSize());
}

/** Each step of the host's leaves its locale alone: no call sets one on the way, and it is the host's afterwards. */
class LocaleWatch
{
public:
    explicit LocaleWatch(std::string host) : host_(std::move(host)) {}

    void After(const char* step)
    {
        EXPECT_EQ(LocalesSet(), set_) << step << ": the plug-in set a locale";
        EXPECT_EQ(ProcessLocale(), host_) << step;
        Forget();
    }
    /** For locales the test sets itself. */
    void Forget() { set_ = LocalesSet(); }

private:
    const std::string host_;
    int set_ = LocalesSet();
};

/** The host's side of every callback the plug-in makes: the locale of the thread it comes on. */
class CallbackLocales final : public juce::AudioProcessorListener
{
public:
    explicit CallbackLocales(std::string host) : host_(std::move(host)) {}

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { Seen("a parameter change"); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { Seen("a change report"); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { Seen("a gesture's start"); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { Seen("a gesture's end"); }

    /** The callbacks that came in another locale than the host's, with that locale. */
    std::vector<std::string> Strays()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return strays_;
    }

private:
    void Seen(const char* what)
    {
        const std::string locale = ThreadLocale();
        const std::lock_guard<std::mutex> hold(lock_);
        if (locale != host_ && strays_.size() < 8)
            strays_.push_back(std::string(what) + " in " + locale);
    }

    const std::string host_;
    std::mutex lock_;
    std::vector<std::string> strays_;
};

class HostLocale : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override
    {
        KX4_REQUIRE_TEST_LOCALE(comma_.WhyNot());
        ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        ASSERT_NE(setlocale(LC_ALL, DecimalCommaLocale::kName), nullptr);
    }

    void TearDown() override { setlocale(LC_ALL, "C"); }

    DecimalCommaLocale comma_;
};

/** A host session in the comma locale on the message thread, with an instance made in "C" for the reference state;
    JUCE's shutdown at the end unloads the plug-in library. */
void HostOneSession(const PlugIn& plugIn, LocaleWatch& watch)
{
    const std::string host = DecimalCommaLocale::kName;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto format = FormatOf(plugIn);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, plugIn.path);
    ASSERT_EQ(types.size(), 1);
    watch.After("the scan");

    juce::String error;
    auto instance = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(instance, nullptr) << error;
    CallbackLocales callbacks(host);
    instance->addListener(&callbacks);
    instance->prepareToPlay(kRate, kBlock);
    watch.After("making an instance");

    const std::string state = StateOf(*instance);
    watch.After("asking for the state");

    // The same plug-in's state in a host that runs in "C".
    ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
    auto reference = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(reference, nullptr) << error;
    reference->prepareToPlay(kRate, kBlock);
    const std::string inC = StateOf(*reference);
    reference->releaseResources();
    reference.reset();
    ASSERT_NE(setlocale(LC_ALL, host.c_str()), nullptr);
    watch.Forget();

    ASSERT_FALSE(inC.empty());
    EXPECT_EQ(state, inC) << "the state made in " << host << " differs from the one made in C";

    instance->setStateInformation(inC.data(), static_cast<int>(inC.size()));
    watch.After("setting the state");
    EXPECT_EQ(StateOf(*instance), inC) << "the state set in " << host << " did not come back as it was";

    auto editor = OpenEditor(*instance);
    ASSERT_NE(editor, nullptr);
    watch.After("opening the editor");
    CloseEditor(*instance, editor);
    watch.After("closing the editor");

    instance->releaseResources();
    instance->removeListener(&callbacks);
    EXPECT_EQ(callbacks.Strays(), std::vector<std::string>()) << "the host's code ran in another locale than its own";
    instance.reset();
    watch.After("deleting the instance");
}

TEST_P(HostLocale, PlugInKeepsTheHostsLocaleAndSavesTheSameStateAsInC)
{
    LocaleWatch watch(DecimalCommaLocale::kName);
    HostOneSession(GetParam(), watch);
    watch.After("unloading the plug-in");
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, HostLocale, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
