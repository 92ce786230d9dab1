// The "Pulse" module over nd4::Pulse.

#include "duredod4/modules/pulse.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/pulse_controls.h"

namespace VoltariumModules
{

// Puts a panel on the nd4::Pulse processor, which computes the sound. FillIO fetches the wrapped
// processor with GetDSP and binds its members to labelled knobs, switches, ports and LEDs, so the
// panel and the processor meet only in those members. The registration object after the class
// gives the module factory the function that creates the module.
class Pulse : public Voltarium::ModuleWrapper<nd4::Pulse>
{
public:
    /** Control kind of the velocity input's panel control. */
    static constexpr std::uint32_t kVelocityControlKind = 2;

    explicit Pulse(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Pulse>(owner) {}

    void FillIO() override
    {
        nd4::Pulse& dsp = GetDSP();
        DeclareControl(*this, PulseControls::kLength, dsp.inPulseLength);
        DeclareTwoPositionSwitch("x100", dsp.inX100);
        DeclareControl(*this, PulseControls::kCutoff, dsp.inCutoff);
        DeclareControl(*this, PulseControls::kAmplitude, dsp.inAmplitude);
        // This button and the "Trig" input below share a label but drive separate processor
        // inputs, inManualTrig and inTrig.
        DeclareButton("Trig", dsp.inManualTrig);
        DeclareControl(*this, PulseControls::kBoost, dsp.inFilterGain);
        DeclareCVInput("Vel", dsp.inDynamics).SetControlKind(kVelocityControlKind);
        DeclareCVInput("Trig", dsp.inTrig);
        DeclareAudioOutput("Pulse", dsp.outPulse);
        DeclareAudioOutput("LP", dsp.outLP);
        DeclareAudioOutput("BP", dsp.outBP);
        DeclareAudioOutput("HP", dsp.outHP);
        DeclareLed("Trig", dsp.outTrigLed);
        DeclareLed("Clip", dsp.outClipLed);
        DeclareLed("x100", dsp.outX100Led);
    }
};

namespace
{

// Nothing refers to this object by name; constructing it during static initialisation is what
// hands the callback over.
const Voltarium::ModuleRegistration pulseRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Pulse>, "Pulse", "Pulse", "Pulse", "Voltarium",
                               {"Audio Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
