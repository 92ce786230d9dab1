// The "OutputEffectDelay" module: the tempo-following echo that every patch's output passes through first.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/standard_delay.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/output_effect_delay_controls.h"
#include "modules/output_effect.h"

namespace VoltariumModules
{

class OutputEffectDelayModule : public Voltarium::ModuleWrapper<nd4::StandardDelay>
{
public:
    explicit OutputEffectDelayModule(Voltarium::SynthState& owner) : ModuleWrapper<nd4::StandardDelay>(owner)
    {
        // A new patch's echo starts silent, dry at unity, its repeats darkened at 8 kHz, centred.
        nd4::StandardDelay& dsp = GetDSP();
        dsp.inWet.value = OutputEffectDelayControls::kWet.start;
        dsp.inDry.value = 10.0f;
        dsp.inCutoff.value = 4.9344244f;
        dsp.inPan.value = 0.0f;
    }

    void FillIO() override
    {
        nd4::StandardDelay& dsp = GetDSP();
        DeclareControl(*this, OutputEffectDelayControls::kDelay, dsp.inDelay);
        DeclareControl(*this, OutputEffectDelayControls::kFeedback, dsp.inFeedback);
        DeclareControl(*this, OutputEffectDelayControls::kWet, dsp.inWet);
        DeclareOutputEffectAudio(*this, dsp);
    }
};

namespace
{

const Voltarium::ModuleRegistration outputEffectDelayRegistration([](Voltarium::ModuleFactory& factory) {
    RegisterOutputEffect<OutputEffectDelayModule>(factory, "OutputEffectDelay");
});

} // namespace

} // namespace VoltariumModules
