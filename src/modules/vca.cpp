// The "VCA2Ch" module ("VCA") over nd4::MultiChannelVCA<2>: two signals under one voltage-controlled gain.

#include <cstdint>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_vca.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/vca_controls.h"

namespace VoltariumModules
{

/** Control kind of a CV input whose modulation-amount knobs run from 0 instead of -5. */
constexpr std::uint32_t kUnipolarAmountControl = 2;

class DualVCA : public Voltarium::ModuleWrapper<nd4::MultiChannelVCA<2>>
{
public:
    explicit DualVCA(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::MultiChannelVCA<2>& dsp = GetDSP();
        DeclareAudioInput("In 1", dsp.inSignal[0]);
        DeclareAudioInput("In 2", dsp.inSignal[1]);
        DeclareAudioInput("CV A", dsp.inAmplitude1);
        DeclareAudioInput("CV B", dsp.inAmplitude2);
        DeclareCVInput("Vel", dsp.inDynamics).controlKind = kUnipolarAmountControl;
        // The knob resets to 5; a new module starts at the port's 0, a known zero gain.
        DeclareControl(*this, VCAControls::kBias, dsp.inBias);
        DeclareSelector("Mode", dsp.inMode, {0.0f, 1.0f, 2.0f});
        DeclareAudioOutput("Out 1", dsp.outSignal[0]);
        DeclareAudioOutput("Out 2", dsp.outSignal[1]);
        DeclareLed("+", dsp.outModeUnipolarLed);
        DeclareLed("+/-", dsp.outModeBipolarLed);
        DeclareLed("Ring", dsp.outModeRingLed);
        // Patches of the one-channel VCA connect to the first channel.
        DeclareRenamedIO("inSignal", "inSignal1");
        DeclareRenamedIO("outSignal", "outSignal1");
        SetupMultiChannel(dsp.inSignal[0], dsp.inSignal[1]);
        SetupMultiChannel(dsp.outSignal[0], dsp.outSignal[1]);
    }
};

namespace
{

const Voltarium::ModuleRegistration vcaRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<DualVCA>, "VCA2Ch", "VCA", "VCA", "Voltarium", {"VCAs"},
                               1);
});

} // namespace

} // namespace VoltariumModules
