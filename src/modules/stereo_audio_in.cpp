// The "StereoAudioIn" (Input) module and the hidden "InternalStereoAudioIn" that brings the host's input into an
// effect-build patch.

#include <string>
#include <vector>

#include "core/module.h"
#include "core/module_registration.h"
#include "core/module_services.h"
#include "duredod4/modules/internal_stereo_audio_in.h"
#include "duredod4/modules/stereo_audio_in.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/stereo_audio_in_controls.h"

namespace VoltariumModules
{

// Declares two stereo input modules: a visible one with volume, level LEDs and audio ports, and a
// hidden one that has only two outputs. Each binds the members of its own processor in FillIO, and
// both are registered in one callback. The visible module also publishes the list of parameters
// that can be automated.
class StereoAudioIn : public Voltarium::ModuleWrapper<nd4::StereoAudioIn>
{
public:
    explicit StereoAudioIn(Voltarium::SynthState& owner) : ModuleWrapper<nd4::StereoAudioIn>(owner) {}

    void FillIO() override
    {
        nd4::StereoAudioIn& dsp = GetDSP();
        DeclareControl(*this, StereoAudioInControls::kVolume, dsp.inGain);
        DeclareAudioInput("Left", dsp.inAudioLeft);
        DeclareAudioInput("Right", dsp.inAudioRight);
        DeclareAudioOutput("Left", dsp.outAudioLeft);
        DeclareAudioOutput("Right", dsp.outAudioRight);
        // The second LED lights at -12 dB; its label keeps the panel's round figure.
        static const char* const kLadderLabels[nd4::StereoAudioIn::kLadderSize] = {"-20", "-10", "-6", "0", "+6"};
        // The label table has kLadderSize slots and five texts. If that size grows, add labels as
        // well: unfilled slots would be null, and a std::string cannot be built from null. For n =
        // 0 the loop declares "-20 L" and "-20 R".
        for (std::size_t n = 0; n < nd4::StereoAudioIn::kLadderSize; ++n)
        {
            const std::string label = kLadderLabels[n];
            DeclareLed(label + " L", dsp.outLevelLeftLed[n]);
            DeclareLed(label + " R", dsp.outLevelRightLed[n]);
        }
        DeclareLed("Peak L", dsp.outPeakLeftLed);
        DeclareLed("Peak R", dsp.outPeakRightLed);
        SetAutomationList(&AutomationList());
        // This pairs the outputs by port name, not by their panel labels, because "Left" and
        // "Right" also label the inputs.
        SetupMultiChannel("outAudioLeft", "outAudioRight");
    }

    // The function-local static is built on the first call and lives until the program ends, so
    // the pointer given to SetAutomationList does not dangle. The entry is the processor's port
    // name, not the knob's label.
    static const std::vector<std::string>& AutomationList()
    {
        static const std::vector<std::string> list{"inGain"};
        return list;
    }
};

// Has AudioInputModule as a second base but overrides nothing from it here; only the two outputs
// are declared.
class InternalStereoAudioIn : public Voltarium::ModuleWrapper<nd4::InternalStereoAudioIn>,
                              public Voltarium::AudioInputModule
{
public:
    explicit InternalStereoAudioIn(Voltarium::SynthState& owner) : ModuleWrapper<nd4::InternalStereoAudioIn>(owner) {}

    void FillIO() override
    {
        nd4::InternalStereoAudioIn& dsp = GetDSP();
        DeclareAudioOutput("Left", dsp.outAudioLeft);
        DeclareAudioOutput("Right", dsp.outAudioRight);
    }
};

namespace
{

const Voltarium::ModuleRegistration stereoAudioInRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<StereoAudioIn>, "StereoAudioIn", "Input", "Input",
                               "_INTERNAL_", {}, 1);
    // The display names are empty and the category is "_SPECIAL_", unlike the visible module,
    // which has names but an empty category list.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<InternalStereoAudioIn>, "InternalStereoAudioIn", "", "",
                               "_INTERNAL_", {"_SPECIAL_"}, 1);
});

} // namespace

} // namespace VoltariumModules
