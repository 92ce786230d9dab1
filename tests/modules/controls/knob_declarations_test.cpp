// Each module's knob declarations against the DSP class they declare: every key names a CV input of the class,
// and the port starts where the declaration says. The DSP class keeps its own copy of each start value (it runs
// without a wrapper too), so this is what keeps the two from drifting apart.

#include <gtest/gtest.h>

#include <string>

#include "core/module_wrapper.h"
#include "duredod4/ports/io_registry.h"
#include "modules/controls/adsr_controls.h"
#include "modules/controls/audio_delay_controls.h"
#include "modules/controls/classic_vco_controls.h"
#include "modules/controls/clock_controls.h"
#include "modules/controls/compact_vco_controls.h"
#include "modules/controls/crossfader_controls.h"
#include "modules/controls/crusher_controls.h"
#include "modules/controls/eq_filter_controls.h"
#include "modules/controls/gate_cv_sequencer_controls.h"
#include "modules/controls/gate_sequencer_controls.h"
#include "modules/controls/ladder_filter_controls.h"
#include "modules/controls/lfo_controls.h"
#include "modules/controls/lpg_controls.h"
#include "modules/controls/macros_controls.h"
#include "modules/controls/micro_filter_controls.h"
#include "modules/controls/mixer_controls.h"
#include "modules/controls/noise_source_controls.h"
#include "modules/controls/output_effect_delay_controls.h"
#include "modules/controls/output_effect_reverb_controls.h"
#include "modules/controls/panner_controls.h"
#include "modules/controls/polarizing_mixer_controls.h"
#include "modules/controls/portamento_controls.h"
#include "modules/controls/pulse_controls.h"
#include "modules/controls/quantizer_controls.h"
#include "modules/controls/saturator_controls.h"
#include "modules/controls/slew_limiter_controls.h"
#include "modules/controls/state_variable_filter_controls.h"
#include "modules/controls/stereo_audio_in_controls.h"
#include "modules/controls/stereo_audio_out_controls.h"
#include "modules/controls/stereo_mixer_controls.h"
#include "modules/controls/stereo_util_controls.h"
#include "modules/controls/three_band_splitter_controls.h"
#include "modules/controls/vca_controls.h"
#include "modules/controls/vorrel_filter_controls.h"
#include "support/module_rig.h"

namespace
{

using VoltariumModules::KnobFields;

/** The port a key names: the key itself, or the first element of the array it names. */
std::string PortName(const nd4::ModuleBase& dsp, const std::string& key)
{
    // A registered key is used as it stands. Otherwise it is taken as an array name, so an
    // unregistered "inLevel" would become "inLevel1". Nothing is checked here: a misspelt key also
    // comes back with the 1 added, and the caller finds that the registry does not contain it. For
    // an array, only the first element is compared with the declaration.
    return nd4::GetIORegistry(dsp).ioByName.contains(key) ? key : key + "1";
}

// Creates the module by its registered type name, reaches the DSP object inside its wrapper, and
// walks the declared knobs, comparing each with the port of that name. Controls has to supply the
// DSP type and the kKnobs list of pointers.
template <class Controls>
void ExpectDeclarationsMatchTheDSP(const char* type)
{
    SCOPED_TRACE(type);
    VoltariumTest::ModuleRig rig;
    // The pointer form of the cast yields null when the type name is registered with a different
    // DSP class than Controls names. The assertion below then ends this call before the pointer is
    // used. The rig owns the module, so the wrapper and the DSP reference are valid only while the
    // rig lives.
    auto* wrapper = dynamic_cast<Voltarium::ModuleWrapper<typename Controls::DSP>*>(&rig.Create(type));
    ASSERT_NE(wrapper, nullptr);
    typename Controls::DSP& dsp = wrapper->GetDSP();
    for (const KnobFields* knob : Controls::kKnobs)
    {
        // Together with the outer trace, a failure message names both the module type and the knob
        // key.
        SCOPED_TRACE(knob->key);
        const std::string name = PortName(dsp, knob->key);
        // A failed ASSERT returns from this function only: the remaining knobs of this type are
        // skipped, but the test goes on to the next type. The order matters too, since the lookups
        // below need a name that exists.
        ASSERT_TRUE(nd4::GetIORegistry(dsp).ioByName.contains(name));
        // The value below is read as an input variable, so the port has to be a CV input before
        // its id is used for that.
        ASSERT_EQ(nd4::GetIOTypeByName(dsp, name), nd4::kCVInput);
        // The port's own value, as the DSP class and the wrapper's constructor left it.
        EXPECT_EQ(nd4::GetInputVar(dsp, nd4::GetIOIdByName(dsp, name)).value, knob->start);
        // Equal limits pass. This checks only the order of the two limits, not whether the start
        // value lies between them.
        EXPECT_LE(knob->minimum, knob->maximum);
    }
}

TEST(KnobDeclarations, KeysAndStartValuesMatchTheDSP)
{
    using namespace VoltariumModules;
    // The list is kept by hand: a new module type is covered only once it has its own line here
    // and its controls header is included above.
    ExpectDeclarationsMatchTheDSP<ADSRControls>("ADSR");
    ExpectDeclarationsMatchTheDSP<ClassicVCOControls>("ClassicVCO");
    ExpectDeclarationsMatchTheDSP<ClockControls>("Clock");
    ExpectDeclarationsMatchTheDSP<CompactVCOControls>("CompactVCO");
    ExpectDeclarationsMatchTheDSP<CrossfaderControls>("Crossfader2Ch");
    ExpectDeclarationsMatchTheDSP<CrusherControls>("Crusher2Ch");
    ExpectDeclarationsMatchTheDSP<AudioDelayControls>("Delay2Ch");
    ExpectDeclarationsMatchTheDSP<EqFilterControls>("EqFilter2Ch");
    ExpectDeclarationsMatchTheDSP<GateCVSequencerControls>("GateCVSequencer8");
    ExpectDeclarationsMatchTheDSP<GateSequencerControls>("GateSequencer8");
    ExpectDeclarationsMatchTheDSP<LFOControls>("LFO");
    ExpectDeclarationsMatchTheDSP<LPGControls>("LPG");
    ExpectDeclarationsMatchTheDSP<LadderFilterControls>("LadderFilter2Ch");
    ExpectDeclarationsMatchTheDSP<MacrosControls>("Macros4Small");
    // Clock and MasterClock share one set of declarations, so both type names must wrap the same
    // DSP class or the cast in the helper fails. Macros4Small and Voltage4 share MacrosControls
    // under the same rule.
    ExpectDeclarationsMatchTheDSP<ClockControls>("MasterClock");
    ExpectDeclarationsMatchTheDSP<MicroFilterControls>("MicroLP2Ch");
    ExpectDeclarationsMatchTheDSP<MixerControls>("Mixer5");
    ExpectDeclarationsMatchTheDSP<NoiseSourceControls>("NoiseSource");
    ExpectDeclarationsMatchTheDSP<OutputEffectDelayControls>("OutputEffectDelay");
    ExpectDeclarationsMatchTheDSP<OutputEffectReverbControls>("OutputEffectReverb");
    ExpectDeclarationsMatchTheDSP<PannerControls>("Panner");
    ExpectDeclarationsMatchTheDSP<PolarizingMixerControls>("PolarizingMixer5");
    ExpectDeclarationsMatchTheDSP<PortamentoControls>("Portamento");
    ExpectDeclarationsMatchTheDSP<PulseControls>("Pulse");
    ExpectDeclarationsMatchTheDSP<QuantizerControls>("Quantizer");
    ExpectDeclarationsMatchTheDSP<StateVariableFilterControls>("SVF2Ch");
    ExpectDeclarationsMatchTheDSP<SaturatorControls>("Saturator2Ch");
    ExpectDeclarationsMatchTheDSP<SlewLimiterControls>("SlewLimiter");
    ExpectDeclarationsMatchTheDSP<StereoAudioInControls>("StereoAudioIn");
    ExpectDeclarationsMatchTheDSP<StereoAudioOutControls>("StereoAudioOut");
    ExpectDeclarationsMatchTheDSP<StereoMixerControls>("StereoMix5");
    ExpectDeclarationsMatchTheDSP<StereoUtilControls>("StereoUtil");
    ExpectDeclarationsMatchTheDSP<ThreeBandSplitterControls>("ThreeBandSplitter2Ch");
    ExpectDeclarationsMatchTheDSP<VCAControls>("VCA2Ch");
    ExpectDeclarationsMatchTheDSP<MacrosControls>("Voltage4");
    ExpectDeclarationsMatchTheDSP<VorrelFilterControls>("VorrelFilter2Ch");
}

} // namespace
