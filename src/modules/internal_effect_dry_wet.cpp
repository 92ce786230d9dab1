// The hidden "InternalEffectDryWet" of the effect build: blends the host input (dry, inputs 1) with the output
// chain (wet, inputs 2). "inCrossfade" 0 is dry only, 10 wet only.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/crossfader.h"

namespace VoltariumModules
{

class InternalEffectDryWet : public Voltarium::ModuleWrapper<nd4::Crossfader<2, 2>>
{
public:
    explicit InternalEffectDryWet(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Crossfader<2, 2>>(owner) {}

    // Steps, reset and modulation stay undeclared: they never fire and the modulation is silent.
    void FillIO() override
    {
        nd4::Crossfader<2, 2>& dsp = GetDSP();
        DeclareCVInput("Curve", dsp.inCrossfadeCurve);
        DeclareCVInput("Crossfade", dsp.inCrossfade);
        DeclareStereoAudioInput("In", dsp.inSignal[0]);
        DeclareStereoAudioInput("In", dsp.inSignal[1]);
        DeclareStereoAudioOutput("Out", dsp.outSignal);
    }
};

namespace
{

const Voltarium::ModuleRegistration internalEffectDryWetRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<InternalEffectDryWet>, "InternalEffectDryWet", "", "",
                               "_INTERNAL_", {"_SPECIAL_"}, 1);
});

} // namespace

} // namespace VoltariumModules
