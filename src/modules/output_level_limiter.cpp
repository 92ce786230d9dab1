// The hidden output level limiter ("InternalOutputLevelLimiter") over nd4::OutputLevelLimiter<2>.

#include "duredod4/modules/output_level_limiter.h"
#include "core/module.h"
#include "core/module_registration.h"

namespace VoltariumModules
{

/** The last stage before the host output. Only the on/off switch (driven by the Output module's limiter switch)
    and the audio are declared; threshold, attack and release keep fixed values: -3 dB of full scale, 0.2 ms and
    0.4 s. No panel, no saved values. */
class InternalOutputLevelLimiter : public Voltarium::ModuleWrapper<nd4::OutputLevelLimiter<2>>
{
public:
    /** 2^-0.5 of host full scale. */
    static constexpr float kThresholdExponent = -0.5f;

    explicit InternalOutputLevelLimiter(Voltarium::SynthState& owner) : ModuleWrapper<nd4::OutputLevelLimiter<2>>(owner)
    {}

    void FillIO() override
    {
        nd4::OutputLevelLimiter<2>& dsp = GetDSP();
        DeclareCVInput("inActive", dsp.inActive);
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        dsp.inThreshold.value = kThresholdExponent;
    }
};

namespace
{

const Voltarium::ModuleRegistration outputLevelLimiterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<InternalOutputLevelLimiter>, "InternalOutputLevelLimiter",
                               "", "", "_INTERNAL_", {"_SPECIAL_"}, 1);
});

} // namespace

} // namespace VoltariumModules
