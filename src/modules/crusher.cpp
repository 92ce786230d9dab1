// The "Crusher2Ch" module over nd4::Crusher<2>: stereo sample-rate and bit-depth reduction.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/crusher.h"
#include "modules/controls/crusher_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{

// An ordinary class over a fixed two-channel DSP, so base members need no this->, unlike in a
// class template.
class Crusher : public Voltarium::ModuleWrapper<nd4::Crusher<2>>
{
public:
    // The base can be named without its namespace because a class template's own name is visible
    // inside classes derived from it.
    explicit Crusher(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Crusher<2>>(owner) {}

    void FillIO() override
    {
        nd4::Crusher<2>& dsp = GetDSP();
        DeclareControl(*this, CrusherControls::kRate, dsp.inDownsamplingRate);
        DeclareControl(*this, CrusherControls::kBits, dsp.inBitcrush);
        DeclareControl(*this, CrusherControls::kBias, dsp.inCrushBias);
        DeclareControl(*this, CrusherControls::kMix, dsp.inMix);
        // The switch drives the coupling port, and the LED of the same label shows a separate
        // output of the DSP.
        DeclareTwoPositionSwitch("AC", dsp.inACCoupling);
        DeclareLed("AC", dsp.outACCouplingLed);
        DeclareLedArray("Over", dsp.outInputClipLed);
        DeclareControl(*this, CrusherControls::kOut, dsp.inOutputGain);
        // One call takes the whole two-channel port, so no loop over channels is needed.
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        // Pairs channel 0 with channel 1, first for the input and then for the output.
        SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
        dsp.SetMonoCopy(true);
    }
};

namespace
{

// The object's constructor takes the function that does the registering, so nothing here needs to
// call it by name.
const Voltarium::ModuleRegistration crusherRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Crusher>, "Crusher2Ch", "Crusher", "Crusher", "Voltarium",
                               {"Shapers"}, 1);
});

} // namespace

} // namespace VoltariumModules
