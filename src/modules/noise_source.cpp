// The "NoiseSource" module over nd4::NoiseSource.

#include "duredod4/modules/noise_source.h"
#include "core/module.h"
#include "core/module_registration.h"

namespace VoltariumModules
{

class NoiseSource : public Voltarium::ModuleWrapper<nd4::NoiseSource>
{
public:
    explicit NoiseSource(Voltarium::SynthState& owner) : ModuleWrapper<nd4::NoiseSource>(owner) {}

    void FillIO() override
    {
        nd4::NoiseSource& dsp = GetDSP();
        DeclareAudioOutput("Out", dsp.outNoise);
        DeclareCVOutput("CvOut", dsp.outNoiseCV);
        DeclareKnob("Density", dsp.inDensity, 0.0f, 10.0f, 10.0f);
        DeclareKnob("HP Freq", dsp.inHighpassFreq, -5.0313597f, 4.9344244f, -5.0313597f); // 8 Hz..8 kHz
        DeclareKnob("HP Q", dsp.inHighpassQ, -2.0f, 9.0f, -0.5f);
        DeclareKnob("LP Freq", dsp.inLowpassFreq, -3.7094316f, 6.2563524f, 6.2563524f); // 20 Hz..20 kHz
        DeclareKnob("LP Q", dsp.inLowpassQ, -2.0f, 9.0f, -0.5f);
        DeclareKnob("Level", dsp.inOutputLevel, -3.321928f, 3.321928f, 0.0f); // x0.1..x10
    }
};

namespace
{

const Voltarium::ModuleRegistration noiseSourceRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<NoiseSource>, "NoiseSource", "Noise Source",
                               "Noise Source", "Voltarium", {"Audio Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
