// The "LFO" module over nd4::LFO.

#include "duredod4/modules/lfo.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/lfo_controls.h"

namespace VoltariumModules
{

// Publishes one low-frequency oscillator as a module: four knobs and two CV inputs go in, and the
// sine, triangle, rectangle and start-of-cycle signals come out together, each with its own lamp.
class LFO : public Voltarium::ModuleWrapper<nd4::LFO>
{
public:
    explicit LFO(Voltarium::SynthState& owner) : ModuleWrapper<nd4::LFO>(owner) {}

    void FillIO() override
    {
        nd4::LFO& dsp = GetDSP();
        // The four knobs take their definitions from LFOControls, while the amplitude and reset
        // below are declared as plain CV inputs with no such definition.
        DeclareControl(*this, LFOControls::kFrequency, dsp.inFrequency);
        DeclareControl(*this, LFOControls::kPulseWidth, dsp.inPulseWidth);
        DeclareControl(*this, LFOControls::kPhase, dsp.inPhase);
        DeclareControl(*this, LFOControls::kRandom, dsp.inRandom);
        DeclareCVInput("Amp", dsp.inAmplitude);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareCVOutput("Sine", dsp.outSine);
        // Output and lamp share a label but are bound to separate DSP members, so a new waveform
        // needs both declarations.
        DeclareLed("Sine", dsp.outSineLed);
        DeclareCVOutput("Tri", dsp.outTriangle);
        DeclareLed("Tri", dsp.outTriangleLed);
        DeclareCVOutput("Rect", dsp.outRectangle);
        DeclareLed("Rect", dsp.outRectangleLed);
        DeclareCVOutput("SOC", dsp.outStartOfCycle);
        DeclareLed("SOC", dsp.outStartOfCycleLed);
    }
};

namespace
{

const Voltarium::ModuleRegistration lfoRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<LFO>, "LFO", "LFO", "LFO", "Voltarium", {"CV Generators"},
                               1);
});

} // namespace

} // namespace VoltariumModules
