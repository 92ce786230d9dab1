// The patch's Output module ("StereoAudioOut") over nd4::StereoAudioOutWithMixer<4>, and the hidden host output
// module ("InternalStereoAudioOut") over nd4::InternalStereoAudioOut.

#include <cstdio>
#include <string>
#include <vector>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/internal_stereo_audio_out.h"
#include "duredod4/modules/stereo_audio_out_with_mixer.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/stereo_audio_out_controls.h"
#include "platform/os/os_log.h"

namespace VoltariumModules
{

namespace
{

// Declares the patch's output mixer and the hidden module that feeds the host, and carries version
// 1 patches over to the mixer's four-channel layout. FillIO binds the mixer channels and the
// output stage, and picks an automation list according to the build. An old patch is converted in
// two steps: UpgradeUserValues first marks the record as current, then
// SetupUpgradedModuleAfterConnections rearranges cables, pan and gain once the cables exist. The
// constant is 10^(3/20), the amplitude ratio for 3 dB, used in that second step.
constexpr float kPlus3dB = 1.4125376f;

// Holds port names, not panel labels. The static vector keeps one address until the program ends,
// which matters because SetAutomationList receives a pointer.
const std::vector<std::string>& SynthAutomationList()
{
    static const std::vector<std::string> list{"inChannelGain1",       "inChannelPan1",   "inChannelGain2",
                                               "inChannelPan2",        "inChannelGain3",  "inChannelPan3",
                                               "inChannelGain4",       "inChannelPan4",   "inGain",
                                               "inLimiterPassthrough", "inEffectAmount1", "inEffectAmount2"};
    return list;
}

const std::vector<std::string>& EffectAutomationList()
{
    // The lambda runs once, on the first call. It copies the synth list and appends two names, so
    // the shared twelve keep the same positions in both builds and the dry/wet entries follow at
    // indices 12 and 13.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names = SynthAutomationList();
        names.push_back("inDryWetPassthrough");
        names.push_back("inDryWetCurvePassthrough");
        return names;
    }();
    return list;
}

} // namespace

/** Four channels with gain and pan into a stereo bus, master volume, and the controls of the fixed output chain
    (limiter switch, dry/wet amount and curve, two effect amounts) that the document wires and links.

    State version 2. Version 1 had two inputs, "inAudioLeft" and "inAudioRight", now "inAudio1" and "inAudio2";
    after such a patch is connected, a single used input moves to channel 1 with +3 dB (the pan law takes 3 dB
    where the old module took none), and two different sources are panned hard left and right. */
class StereoAudioOutWithMixer : public Voltarium::ModuleWrapper<nd4::StereoAudioOutWithMixer<4>>
{
public:
    explicit StereoAudioOutWithMixer(Voltarium::SynthState& owner)
        : ModuleWrapper<nd4::StereoAudioOutWithMixer<4>>(owner)
    {}

    void FillIO() override
    {
        nd4::StereoAudioOutWithMixer<4>& dsp = GetDSP();
        nd4::StereoAudioOut& stage = dsp.Stage();
        using Controls = StereoAudioOutControls;
        // Labels count from 1 and arrays from 0, so n = 0 gives the knobs "In 1" and "Pan 1". The
        // audio inputs declared further down reuse the "In" labels.
        for (std::size_t n = 0; n < 4; ++n)
        {
            const std::string number = std::to_string(n + 1);
            DeclareControl(*this, Controls::kChannelGain, dsp.inChannelGain[n], "In " + number);
            DeclareControl(*this, Controls::kChannelPan, dsp.inChannelPan[n], "Pan " + number);
        }
        DeclareControl(*this, Controls::kVolume, stage.inGain);
        DeclareControl(*this, Controls::kEffectAmount1, stage.inEffectAmount1);
        DeclareControl(*this, Controls::kEffectAmount2, stage.inEffectAmount2);
        DeclareTwoPositionSwitch("Limiter", stage.inLimiterPassthrough);
        DeclareCVOutput("Limiter", stage.outLimiterPassthrough);
        DeclareLed("Limiter", stage.outLimiterPassthroughLed);
        DeclareControl(*this, Controls::kDryWet, stage.inDryWetPassthrough);
        DeclareCVOutput("Dry/Wet", stage.outDryWetPassthrough);
        DeclareSelector("D/W Curve", stage.inDryWetCurvePassthrough, {0.0f, 1.0f, 2.0f});
        DeclareCVOutput("D/W Curve", stage.outDryWetCurvePassthrough);
        DeclareLedArray("D/W Curve", stage.outDryWetCurveLed);
        for (std::size_t n = 0; n < 4; ++n)
        {
            DeclareAudioInput("In " + std::to_string(n + 1), dsp.inAudio[n]);
        }
        DeclareAudioOutput("Left", stage.outAudioLeft);
        DeclareAudioOutput("Right", stage.outAudioRight);
        // The conversion after connecting looks for old cables on "inAudio1" and "inAudio2", so it
        // depends on these two renames.
        DeclareRenamedIO("inAudioLeft", "inAudio1");
        DeclareRenamedIO("inAudioRight", "inAudio2");
        SetAutomationList(Voltarium::IsEffectBuild() ? &EffectAutomationList() : &SynthAutomationList());
        // The pairs overlap to form a chain: 1 with 2, 2 with 3, 3 with 4. Any two neighbouring
        // inputs can therefore act as a pair.
        SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        SetupMultiChannel(dsp.inAudio[1], dsp.inAudio[2]);
        SetupMultiChannel(dsp.inAudio[2], dsp.inAudio[3]);
        SetIsStereoFriendly(dsp.inAudio);
    }

    /** A version-1 record applies by name once its version says so. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        // The record is moved out, so the caller must use the returned value and not rely on what
        // remains in the argument. Unlike the other upgrades, this one does not pass through
        // Module::UpgradeUserValues.
        UserValues upgraded = std::move(saved);
        upgraded.stateVersion = GetStateVersion();
        return upgraded;
    }

    // Sorts a version 1 patch by its used inputs. With none connected nothing changes. Two
    // different sources are panned apart and keep their gain. In the remaining cases, one source
    // on either input or the same source on both, the sound ends up on channel 1 alone and falls
    // through to the gain correction at the end.
    void SetupUpgradedModuleAfterConnections(Voltarium::SynthState& state, unsigned savedVersion) override
    {
        // Newer patches must leave here, because the correction is not repeatable: a second pass
        // would multiply the gain again and add another 3 dB.
        if (savedVersion > 1)
        {
            return;
        }
        const Voltarium::Endpoint first{this, "inAudio1", 0};
        const Voltarium::Endpoint second{this, "inAudio2", 0};
        const bool firstConnected = state.IsConnected(first);
        const bool secondConnected = state.IsConnected(second);
        if (!firstConnected && !secondConnected)
        {
            return;
        }
        if (firstConnected && secondConnected)
        {
            const Voltarium::Connection a = state.GetIncomingConnections(first);
            const Voltarium::Connection b = state.GetIncomingConnections(second);
            // Producer and output are both compared, so the left and right outputs of one module
            // count as two sources and are panned, not merged.
            if (a.producer != b.producer || a.output != b.output)
            {
                SetUpgradedValue("inChannelPan1", -5.0f);
                SetUpgradedValue("inChannelPan2", 5.0f);
                return;
            }
            // The same signal is on both inputs, so the second cable is redundant once channel 1
            // carries it.
            state.Disconnect(b.producer, b.output, this, b.input, 0);
        }
        else if (secondConnected)
        {
            // The connection is copied before it is cut, because Connect still needs its producer
            // and output afterwards.
            const Voltarium::Connection b = state.GetIncomingConnections(second);
            state.Disconnect(b.producer, b.output, this, b.input, 0);
            state.Connect(b.producer, b.output, this, "inAudio1", 0);
        }
        // A gain of 1.0 becomes about 1.41. If the value is not found, the lookup has already
        // logged it and the gain is left alone.
        if (float* gain = FindUpgradedValue("inChannelGain1"))
        {
            Voltarium::StoreShared(*gain, Voltarium::LoadShared(*gain) * kPlus3dB);
        }
    }

private:
    // Returns null after logging when the name is unknown, so callers must test the result before
    // using it.
    float* FindUpgradedValue(const char* name)
    {
        float* value = GetCVInputValuePointer(name);
        if (value == nullptr)
        {
            kx4::os::LogText(
                "Error in StereoAudioOutWithMixer::SetupUpgradedModuleAfterConnections: can't find %s.\n", name);
        }
        return value;
    }

    // Overwrites the value, unlike the gain correction, which scales what is there. An unknown
    // name changes nothing.
    void SetUpgradedValue(const char* name, float value)
    {
        if (float* own = FindUpgradedValue(name))
        {
            *own = value;
        }
    }
};

/** Hidden: writes the patch's sound into the host's buffers. No panel, no saved values. */
class InternalStereoAudioOut : public Voltarium::ModuleWrapper<nd4::InternalStereoAudioOut>
{
public:
    explicit InternalStereoAudioOut(Voltarium::SynthState& owner) : ModuleWrapper<nd4::InternalStereoAudioOut>(owner) {}

    void FillIO() override
    {
        nd4::InternalStereoAudioOut& dsp = GetDSP();
        DeclareAudioInput("Left", dsp.inAudioLeft);
        DeclareAudioInput("Right", dsp.inAudioRight);
    }
};

namespace
{

const Voltarium::ModuleRegistration stereoAudioOutRegistration([](Voltarium::ModuleFactory& factory) {
    // The registered name is "StereoAudioOut", not the class name, so renaming the class must not
    // alter this string. The final 2 is the state version described at the class.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<StereoAudioOutWithMixer>, "StereoAudioOut", "Output",
                               "Output", "_INTERNAL_", {}, 2);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<InternalStereoAudioOut>, "InternalStereoAudioOut", "", "",
                               "_INTERNAL_", {"_SPECIAL_"}, 1);
});

} // namespace

} // namespace VoltariumModules
