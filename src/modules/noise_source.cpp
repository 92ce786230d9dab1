// The "NoiseSource" module over nd4::NoiseSource.

#include "duredod4/modules/noise_source.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/noise_source_controls.h"

namespace VoltariumModules
{

// Wraps a noise generator's DSP object as a module with one audio output, one CV output and six
// controls. FillIO ties each port and control to a member of the object that GetDSP returns. The
// registration object at namespace scope is built during static initialisation and carries the
// lambda that gives the module type to the factory.
class NoiseSource : public Voltarium::ModuleWrapper<nd4::NoiseSource>
{
public:
    explicit NoiseSource(Voltarium::SynthState& owner) : ModuleWrapper<nd4::NoiseSource>(owner) {}

    void FillIO() override
    {
        nd4::NoiseSource& dsp = GetDSP();
        DeclareAudioOutput("Out", dsp.outNoise);
        DeclareCVOutput("CvOut", dsp.outNoiseCV);
        DeclareControl(*this, NoiseSourceControls::kDensity, dsp.inDensity);
        DeclareControl(*this, NoiseSourceControls::kHighpassFreq, dsp.inHighpassFreq);
        DeclareControl(*this, NoiseSourceControls::kHighpassQ, dsp.inHighpassQ);
        DeclareControl(*this, NoiseSourceControls::kLowpassFreq, dsp.inLowpassFreq);
        DeclareControl(*this, NoiseSourceControls::kLowpassQ, dsp.inLowpassQ);
        DeclareControl(*this, NoiseSourceControls::kLevel, dsp.inOutputLevel);
    }
};

namespace
{

const Voltarium::ModuleRegistration noiseSourceRegistration([](Voltarium::ModuleFactory& factory) {
    // "Voltarium" is the collection and "Audio Generators" the category; the final 1 is the state
    // version.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<NoiseSource>, "NoiseSource", "Noise Source",
                               "Noise Source", "Voltarium", {"Audio Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
