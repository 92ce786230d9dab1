// The "CompactVCO" and "ClassicVCO" modules. Both are registered here, compact first, so the browser lists them in
// that order.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/classic_oscillator.h"
#include "duredod4/modules/compact_oscillator.h"
#include "modules/controls/classic_vco_controls.h"
#include "modules/controls/compact_vco_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{

// Presents two oscillators as modules: each wrapper's FillIO ties labels and control definitions
// to the ports of its DSP object, and the registration object at the end hands the factory a
// creator for both. The second module also converts saved records: UpgradeUserValues applies its
// own step, stamps the version and then passes the record to the base class.
class CompactVCO : public Voltarium::ModuleWrapper<nd4::CompactOscillator>
{
public:
    explicit CompactVCO(Voltarium::SynthState& owner) : ModuleWrapper<nd4::CompactOscillator>(owner) {}

    void FillIO() override
    {
        nd4::CompactOscillator& dsp = GetDSP();
        DeclareControl(*this, OscillatorTuningControls::kFrequency, dsp.inFrequency);
        DeclareControl(*this, OscillatorTuningControls::kFine, dsp.inFrequencyFine);
        DeclareControl(*this, OscillatorTuningControls::kHertz, dsp.inFrequencyHertz);
        DeclareCVInput("Pitch", dsp.inModularPitch);
        DeclareControl(*this, CompactVCOControls::kShape, dsp.inWaveshape);
        DeclareControl(*this, CompactVCOControls::kSubFM, dsp.inSubFM);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareAudioOutput("Out", dsp.outAudio);
    }
};

class ClassicVCO : public Voltarium::ModuleWrapper<nd4::ClassicOscillator>
{
public:
    /** Saved records older than this hold the FM amount five times larger. */
    static constexpr std::uint32_t kStateVersion = 2;

    explicit ClassicVCO(Voltarium::SynthState& owner) : ModuleWrapper<nd4::ClassicOscillator>(owner) {}

    void FillIO() override
    {
        nd4::ClassicOscillator& dsp = GetDSP();
        // The same three tuning controls as in CompactVCO, so a change to one of these definitions
        // reaches both modules.
        DeclareControl(*this, OscillatorTuningControls::kFrequency, dsp.inFrequency);
        DeclareControl(*this, OscillatorTuningControls::kFine, dsp.inFrequencyFine);
        DeclareControl(*this, OscillatorTuningControls::kHertz, dsp.inFrequencyHertz);
        DeclareControl(*this, ClassicVCOControls::kPulseWidth, dsp.inPulseWidth);
        DeclareControl(*this, ClassicVCOControls::kFMAmount, dsp.inFMAmount);
        DeclareCVInput("Pitch", dsp.inModularPitch);
        DeclareAudioInput("Hard Sync", dsp.inHardSync);
        DeclareAudioInput("FM", dsp.inFM);
        DeclareAudioOutput("Sine", dsp.outSine);
        DeclareAudioOutput("Tri", dsp.outTri);
        DeclareAudioOutput("Rect", dsp.outRect);
        DeclareAudioOutput("Saw", dsp.outSaw);
        DeclareAudioOutput("Sub", dsp.outSub);
    }

    /** Version 1 scaled "FM Amount" one fifth as strongly: its value and modulation amounts shrink by 0.2. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        // The version stamp makes the scaling run once per record: a second pass finds version 2
        // and leaves the amounts alone, where it would otherwise shrink them again.
        if (saved.stateVersion < kStateVersion)
        {
            saved.stateVersion = kStateVersion;
            // The entry is looked up by the port's name, not by a label. A record without it gets
            // the new version number and no other change from this step.
            const auto amount = saved.cvValues.find("inFMAmount");
            if (amount != saved.cvValues.end())
            {
                // The stored numbers are all scaled alike: 2.5 becomes 0.5, and 0 stays 0.
                for (float& value : amount->second)
                {
                    value *= 0.2f;
                }
            }
        }
        // The base class gets the record in either case, and after the scaling, so it sees values
        // and version that already agree.
        return Module::UpgradeUserValues(saved);
    }
};

namespace
{

// A namespace-scope constant, so it is constructed during static initialisation without a call
// from elsewhere.
const Voltarium::ModuleRegistration vcoRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<CompactVCO>, "CompactVCO", "Compact VCO", "Compact VCO",
                               "Voltarium", {"Audio Generators"}, 1);
    // Registered with the constant that UpgradeUserValues stamps, so the two cannot drift apart
    // when the version rises.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<ClassicVCO>, "ClassicVCO", "Classic VCO", "Classic VCO",
                               "Voltarium", {"Audio Generators"}, ClassicVCO::kStateVersion);
});

} // namespace

} // namespace VoltariumModules
