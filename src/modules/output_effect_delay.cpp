// The "OutputEffectDelay" module: the tempo-following echo that every patch's output passes through first.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/standard_delay.h"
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
        dsp.inWet.value = 0.0f;
        dsp.inDry.value = 10.0f;
        dsp.inCutoff.value = 4.9344244f;
        dsp.inPan.value = 0.0f;
    }

    void FillIO() override
    {
        nd4::StandardDelay& dsp = GetDSP();
        DeclareKnob("inDelay", dsp.inDelay, -4.321928f, 2.0f); // 0.05 s .. 4 s
        DeclareKnob("inFeedback", dsp.inFeedback, 0.0f, 10.0f);
        DeclareKnob("inWet", dsp.inWet, 0.0f, 10.0f);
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
