// The "LeftRightToMidSide" and "MidSideToLeftRight" modules: one converter, its own inverse, under two names.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/mid_side.h"

namespace VoltariumModules
{

// Offers one stereo converter as two modules. The class has no notion of direction: both type
// names create the same object, and only the names shown to the user differ.
class MidSide : public Voltarium::ModuleWrapper<nd4::MidSide>
{
public:
    explicit MidSide(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::MidSide& dsp = GetDSP();
        // Labels name both uses: the word before the slash applies when converting left/right to
        // mid/side, the word after it when converting back.
        DeclareAudioInput("Left/Mid", dsp.inAudio1);
        DeclareAudioInput("Right/Side", dsp.inAudio2);
        DeclareAudioOutput("Mid/Left", dsp.outAudio1);
        DeclareAudioOutput("Side/Right", dsp.outAudio2);
        // Pairs the two inputs, and below the two outputs, as the channels of one stereo signal.
        SetupMultiChannel(dsp.inAudio1, dsp.inAudio2);
        SetupMultiChannel(dsp.outAudio1, dsp.outAudio2);
    }
};

namespace
{

const Voltarium::ModuleRegistration midSideRegistration([](Voltarium::ModuleFactory& factory) {
    // Both entries pass the same creation function, so a change to MidSide affects both modules.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MidSide>, "LeftRightToMidSide", "L/R to M/S",
                               "L/R to M/S", "Voltarium", {"Signal Processors"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MidSide>, "MidSideToLeftRight", "M/S to L/R",
                               "M/S to L/R", "Voltarium", {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
