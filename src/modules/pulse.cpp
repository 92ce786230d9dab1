// The "Pulse" module over nd4::Pulse.

#include "duredod4/modules/pulse.h"
#include "core/module.h"
#include "core/module_registration.h"

namespace VoltariumModules
{

class Pulse : public Voltarium::ModuleWrapper<nd4::Pulse>
{
public:
    /** Control kind of the velocity input's panel control. */
    static constexpr std::uint32_t kVelocityControlKind = 2;

    explicit Pulse(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Pulse>(owner) {}

    void FillIO() override
    {
        nd4::Pulse& dsp = GetDSP();
        DeclareKnob("Length", dsp.inPulseLength, 6.643856f, 16.60964f); // 100 us..100 ms
        DeclareTwoPositionSwitch("x100", dsp.inX100);
        DeclareKnob("Cutoff", dsp.inCutoff, -5.7094316f, 6.2563524f); // 5 Hz..20 kHz
        DeclareKnob("Amp", dsp.inAmplitude, 0.0f, 10.0f, 5.0f);
        DeclareButton("Trig", dsp.inManualTrig);
        DeclareKnob("Boost", dsp.inFilterGain, 0.0f, nd4::Pulse::kMaximumBoost); // x1..x1000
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

const Voltarium::ModuleRegistration pulseRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Pulse>, "Pulse", "Pulse", "Pulse", "Voltarium",
                               {"Audio Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
