// The "Level" module over nd4::Level: a meter of the range a signal covers between screen updates.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/level.h"

namespace VoltariumModules
{

class Level : public Voltarium::ModuleWrapper<nd4::Level>
{
public:
    explicit Level(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::Level& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareCVOutput("Level", dsp.outLevel);
        DeclareTwoPositionSwitch("Mode", dsp.inMode);
        DeclareLed("Bipolar", dsp.outBipolarLed);
        DeclareLed("Unipolar", dsp.outUnipolarLed);
    }
};

namespace
{

const Voltarium::ModuleRegistration levelRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Level>, "Level", "Level", "Level", "Voltarium",
                               {"Visualizers"}, 1);
});

} // namespace

} // namespace VoltariumModules
