// The "OutputEffectReverb" module: the reverb that every patch's output passes through after the delay.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/standard_reverb.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/output_effect_reverb_controls.h"
#include "modules/output_effect.h"

namespace VoltariumModules
{

class OutputEffectReverbModule : public Voltarium::ModuleWrapper<nd4::StandardReverb>
{
public:
    explicit OutputEffectReverbModule(Voltarium::SynthState& owner) : ModuleWrapper<nd4::StandardReverb>(owner)
    {
        // A new patch's reverb starts dry, at length scale 1, all-pass gain -0.5 and a low cut near 59 Hz.
        nd4::StandardReverb& dsp = GetDSP();
        dsp.inMix.value = OutputEffectReverbControls::kWet.start;
        dsp.inDiffusion.value = 7.903226f;
        dsp.inLowFreqCutoff.value = -2.1244693f;
        dsp.inSize.value = 3.3333333f;
    }

    void FillIO() override
    {
        nd4::StandardReverb& dsp = GetDSP();
        DeclareControl(*this, OutputEffectReverbControls::kDecay, dsp.inDecay);
        DeclareControl(*this, OutputEffectReverbControls::kHigh, dsp.inHighFreqDecayRatio);
        DeclareControl(*this, OutputEffectReverbControls::kWet, dsp.inMix);
        DeclareOutputEffectAudio(*this, dsp);
    }
};

namespace
{

const Voltarium::ModuleRegistration outputEffectReverbRegistration([](Voltarium::ModuleFactory& factory) {
    RegisterOutputEffect<OutputEffectReverbModule>(factory, "OutputEffectReverb");
});

} // namespace

} // namespace VoltariumModules
