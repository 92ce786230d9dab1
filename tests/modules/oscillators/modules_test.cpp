// The four module types as the engine sees them: registration, panel declarations, saved-value upgrades and
// signals through a real graph.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "duredod4/modules/classic_oscillator.h"
#include "duredod4/modules/compact_oscillator.h"
#include "duredod4/modules/pulse.h"
#include "modules/oscillators/oscillators_rig.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

// The comparison with this marker is exact, so a port whose real default were -1000 could not be
// told apart from one without a default.
constexpr float kNone = -1000.0f; // no default in a declaration row

// One row stands for one CV input, whether or not it has a knob. The range is compared only for
// rows of the knob kind; in other rows minimum and maximum merely fill the columns.
struct Knob
{
    const char* port;
    const char* displayName;
    std::uint32_t controlKind;
    float minimum;
    float maximum;
    float defaultValue; // kNone: no default
};

// Each pair holds the port's identifier first and its displayed name second. An empty list is an
// expectation as well: the module must then have no port of that sort.
struct Declared
{
    const char* type;
    std::vector<Knob> inputs;
    std::vector<std::pair<const char*, const char*>> audioInputs;
    std::vector<std::pair<const char*, const char*>> audioOutputs;
    std::vector<std::pair<const char*, const char*>> cvOutputs;
    std::vector<std::pair<const char*, const char*>> leds;
};

// lowest() is the most negative float, whereas min() would be the smallest positive normal one.
constexpr float kLow = std::numeric_limits<float>::lowest();
constexpr float kHigh = std::numeric_limits<float>::max();

} // namespace

TEST(OscillatorModules, TypesAreRegisteredAsAudioGeneratorsCompactBeforeClassic)
{
    struct Case
    {
        const char* type;
        const char* displayName;
        std::uint32_t stateVersion;
    };
    const Case cases[] = {{"CompactVCO", "Compact VCO", 1},
                          {"ClassicVCO", "Classic VCO", 2},
                          {"NoiseSource", "Noise Source", 1},
                          {"Pulse", "Pulse", 1}};
    // The factory is a shared singleton that this test only reads, so the types must have been
    // registered before the test body runs.
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    const std::vector<std::string> generators = factory.GetTypeNamesForCategory("Audio Generators");
    const std::vector<std::string> collection = factory.GetTypeNamesForCollection("Voltarium");
    Rig rig(44100.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(factory.GetNiceNameForTypeName(c.type), c.displayName);
        EXPECT_NE(std::find(generators.begin(), generators.end(), c.type), generators.end());
        EXPECT_NE(std::find(collection.begin(), collection.end(), c.type), collection.end());
        Voltarium::Module& module = rig.Create(c.type);
        EXPECT_EQ(module.GetTypeName(), c.type);
        EXPECT_EQ(module.GetStateVersion(), c.stateVersion);
    }
    // Both searches run over the same vector, which makes their iterators comparable. A missing
    // ClassicVCO would give end() and still pass this line, so the membership checks in the loop
    // are needed beside it.
    EXPECT_LT(std::find(generators.begin(), generators.end(), "CompactVCO"),
              std::find(generators.begin(), generators.end(), "ClassicVCO"));
}

TEST(OscillatorModules, PanelsDeclareEveryPortWithItsNameRangeAndDefault)
{
    using Voltarium::kControlButton;
    using Voltarium::kControlKnob;
    using Voltarium::kControlNone;
    using Voltarium::kControlSelector;
    // Values are compared exactly, so a literal must round to the very float the module declares.
    // Many ranges are base-2 exponents: a cut-off of -5.0313597 is 261.62558 x 2^-5.0313597 = 8 Hz
    // and 6.2563524 is 20 kHz, a level of ±3.321928 is a gain of 0.1 to 10, a pulse length of
    // 6.643856 to 16.60964 is 100 us to 100 ms, and a boost of 9.965784 is x1000.
    const std::vector<Declared> modules = {
        {"CompactVCO",
         {{"inFrequency", "Freq", kControlKnob, -5, 5, 0},
          {"inFrequencyFine", "Fine", kControlKnob, -5, 5, 0},
          {"inFrequencyHertz", "Hertz", kControlKnob, -5, 5, 0},
          {"inModularPitch", "Pitch", kControlNone, kLow, kHigh, kNone},
          {"inWaveshape", "Shape", kControlKnob, 0, 10, kNone},
          {"inSubFM", "Sub FM", kControlKnob, 0, 10, kNone},
          {"inReset", "Reset", kControlNone, kLow, kHigh, kNone}},
         {},
         {{"outAudio", "Out"}},
         {},
         {}},
        {"ClassicVCO",
         {{"inFrequency", "Freq", kControlKnob, -5, 5, 0},
          {"inFrequencyFine", "Fine", kControlKnob, -5, 5, 0},
          {"inFrequencyHertz", "Hertz", kControlKnob, -5, 5, 0},
          {"inPulseWidth", "PW", kControlKnob, 0.5f, 9.5f, 5},
          {"inFMAmount", "FM Amount", kControlKnob, 0, 10, 0},
          {"inModularPitch", "Pitch", kControlNone, kLow, kHigh, kNone}},
         {{"inHardSync", "Hard Sync"}, {"inFM", "FM"}},
         {{"outSine", "Sine"}, {"outTri", "Tri"}, {"outRect", "Rect"}, {"outSaw", "Saw"}, {"outSub", "Sub"}},
         {},
         {}},
        {"NoiseSource",
         {{"inDensity", "Density", kControlKnob, 0, 10, 10},
          {"inHighpassFreq", "HP Freq", kControlKnob, -5.0313597f, 4.9344244f, -5.0313597f},
          {"inHighpassQ", "HP Q", kControlKnob, -2, 9, -0.5f},
          {"inLowpassFreq", "LP Freq", kControlKnob, -3.7094316f, 6.2563524f, 6.2563524f},
          {"inLowpassQ", "LP Q", kControlKnob, -2, 9, -0.5f},
          {"inOutputLevel", "Level", kControlKnob, -3.321928f, 3.321928f, 0}},
         {},
         {{"outNoise", "Out"}},
         {{"outNoiseCV", "CvOut"}},
         {}},
        {"Pulse",
         {{"inPulseLength", "Length", kControlKnob, 6.643856f, 16.60964f, kNone},
          {"inX100", "x100", kControlSelector, kLow, kHigh, kNone},
          {"inCutoff", "Cutoff", kControlKnob, -5.7094316f, 6.2563524f, kNone},
          {"inAmplitude", "Amp", kControlKnob, 0, 10, 5},
          {"inManualTrig", "Trig", kControlButton, kLow, kHigh, kNone},
          {"inFilterGain", "Boost", kControlKnob, 0, 9.965784f, kNone},
          {"inDynamics", "Vel", 2, kLow, kHigh, kNone},
          {"inTrig", "Trig", kControlNone, kLow, kHigh, kNone}},
         {},
         {{"outPulse", "Pulse"}, {"outLP", "LP"}, {"outBP", "BP"}, {"outHP", "HP"}},
         {},
         {{"outTrigLed", "Trig"}, {"outClipLed", "Clip"}, {"outX100Led", "x100"}}},
    };
    Rig rig(48000.0f);
    for (const Declared& d : modules)
    {
        SCOPED_TRACE(d.type);
        Voltarium::Module& module = rig.Create(d.type);
        // The count and the lookups work together: a port missing from the module fails its
        // lookup, and one missing from the table makes the count differ.
        EXPECT_EQ(module.GetCVInputs().size(), d.inputs.size());
        for (const Knob& k : d.inputs)
        {
            SCOPED_TRACE(k.port);
            const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(k.port);
            // The descriptor is dereferenced below, so a missing port must stop here. This
            // assertion sits in the test body and therefore ends the whole test, including the
            // modules still to come.
            ASSERT_NE(desc, nullptr);
            EXPECT_EQ(desc->displayName, k.displayName);
            EXPECT_EQ(desc->controlKind, k.controlKind);
            if (k.controlKind == kControlKnob)
            {
                EXPECT_EQ(desc->minimum, k.minimum);
                EXPECT_EQ(desc->maximum, k.maximum);
            }
            // The marker is turned into a yes or no here, so a port that gains or loses its
            // default fails even when the default value itself is not compared.
            EXPECT_EQ(desc->hasDefault, k.defaultValue != kNone);
            if (desc->hasDefault)
            {
                EXPECT_EQ(desc->defaultValue, k.defaultValue);
            }
        }
        // The lambda is generic because it is handed several port collections; each needs only
        // size() and Find().
        const auto check = [](const auto& ports, const auto& expected) {
            EXPECT_EQ(ports.size(), expected.size());
            for (const auto& [port, displayName] : expected)
            {
                const auto* desc = ports.Find(port);
                // Inside the lambda a failed assertion returns from the lambda alone, so the
                // remaining port lists of the module are still checked.
                ASSERT_NE(desc, nullptr) << port;
                EXPECT_EQ(desc->displayName, displayName) << port;
            }
        };
        check(module.GetAudioInputs(), d.audioInputs);
        check(module.GetAudioOutputs(), d.audioOutputs);
        check(module.GetCVOutputs(), d.cvOutputs);
        check(module.GetLeds(), d.leds);
        EXPECT_EQ(module.GetAutomationList(), nullptr);
        EXPECT_TRUE(module.GetRenamedPorts().empty());
    }
}

TEST(OscillatorModules, ClassicVersionOneRecordsScaleTheirFMAmountByOneFifth)
{
    struct Case
    {
        std::uint32_t version;
        bool withAmount;
        float expectedValue;
        float expectedModulation;
    };
    // Records older than version 2 have the value and all four modulation amounts divided by five,
    // so 10 becomes 2 and 1 becomes 0.2. Version 0 is treated like version 1.
    const Case cases[] = {
        {1, true, 2.0f, 0.2f},  // [10, 1, 1, 1, 1] loads as [2, 0.2, 0.2, 0.2, 0.2]
        {0, true, 2.0f, 0.2f},  //
        {2, true, 10.0f, 1.0f}, // current records pass unchanged
        {1, false, 0.0f, 1.0f}, // nothing to convert: the port default stays
    };
    Rig rig(44100.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.withAmount ? " with" : " without"));
        // Each case gets a module of its own, so the last row sees the real port default and not
        // an amount loaded by an earlier case.
        Voltarium::Module& module = rig.Create("ClassicVCO");
        Voltarium::UserValues saved;
        saved.stateVersion = c.version;
        // Pulse width goes along as a control: it sits in the same old record and must come
        // through unscaled. The first number is the value, the other four are the modulation
        // amounts of slots 0 to 3.
        saved.cvValues["inPulseWidth"] = {3.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        if (c.withAmount)
        {
            saved.cvValues["inFMAmount"] = {10.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        }

        // The upgrade works on a copy, which leaves the record in its old version for the
        // comparison below and for the load that follows.
        Voltarium::UserValues copy = saved;
        const Voltarium::UserValues upgraded = module.UpgradeUserValues(copy);
        EXPECT_EQ(upgraded.stateVersion, std::max(c.version, 2u));
        EXPECT_EQ(upgraded.cvValues.at("inPulseWidth"), saved.cvValues.at("inPulseWidth"));

        // Loading receives the record that has not been upgraded, so the scaled results below show
        // that the load converts old records by itself, and does so once: a second division would
        // give 0.4 instead of 2.
        EXPECT_EQ(module.LoadUserValues(saved), Voltarium::kLoadGood);
        EXPECT_FLOAT_EQ(module.GetInputValue("inFMAmount"), c.expectedValue);
        for (std::size_t slot = 0; slot < 4; ++slot)
        {
            EXPECT_FLOAT_EQ(*module.GetModulationAmountPointer("inFMAmount", slot), c.expectedModulation);
        }
        EXPECT_FLOAT_EQ(module.GetInputValue("inPulseWidth"), 3.0f);
    }
}

TEST(OscillatorModules, ACompactVCOHardSyncsAClassicVCOThroughTheGraph)
{
    // The compact saw rises through 0.2 V once per cycle, so the classic's sub-octave restarts at the compact's
    // frequency instead of running at half its own.
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        Rig rig(rate);
        Voltarium::Module& master = rig.Create("CompactVCO");
        Voltarium::Module& slave = rig.Create("ClassicVCO");
        // The master plays 261.62558 / 2 = 130.8 Hz. The other oscillator, at 0.5 V, plays 370 Hz,
        // so its free-running sub is 185 Hz; the two possible results lie far enough apart that
        // they cannot be confused.
        master.SetInputValue("inFrequency", -1.0f);
        slave.SetInputValue("inFrequency", 0.5f);
        rig.Connect(master, "outAudio", slave, "inHardSync");
        // About one second of sound, rounded down to whole blocks because the graph renders
        // nothing smaller.
        const std::size_t blocks = static_cast<std::size_t>(rate) / rig.state.GetBlockLength();
        const std::vector<float> sub = rig.Collect(DspOf<nd4::ClassicOscillator>(slave).outSub, blocks);
        // Measured after the first sync, which cuts the free-running start short.
        EXPECT_NEAR(MeasuredFrequency(std::vector<float>(sub.begin() + 2000, sub.end()), rate), 261.62558 / 2.0, 0.05);

        // Without the cable the same instance must fall back to half its own frequency, which ties
        // the earlier result to the sync connection and shows that nothing of it lingers.
        rig.state.Disconnect(&master, "outAudio", &slave, "inHardSync", 0);
        const std::vector<float> free = rig.Collect(DspOf<nd4::ClassicOscillator>(slave).outSub, blocks);
        EXPECT_NEAR(MeasuredFrequency(free, rate), 261.62558 * std::sqrt(2.0) / 2.0, 0.05);
    }
}

TEST(OscillatorModules, ThePulseButtonFiresAPulseAndLightsItsLedThroughTheGraph)
{
    Rig rig(44100.0f);
    Voltarium::Module& pulse = rig.Create("Pulse");
    Voltarium::Module& noise = rig.Create("NoiseSource");
    rig.Connect(noise, "outNoiseCV", pulse, "inCutoff"); // a modulated cut-off must not disturb the trigger
    const nd4::Pulse& dsp = DspOf<nd4::Pulse>(pulse);
    // One block with the button at rest comes first, so the 10 V set next is a rise.
    rig.state.RenderBlock();
    pulse.SetInputValue("inManualTrig", 10.0f);
    const std::vector<float> out = rig.Collect(dsp.outPulse, 2);
    // At 44.1 kHz, 206 us is 9.08 samples, played as 9. The button stays down for both blocks, so
    // firing on its level instead of its rise would produce more samples.
    EXPECT_EQ(std::count(out.begin(), out.end(), 10.0f), 9); // the port default, 206 us
    // The trigger sets the LED to 10 in the first block, and the second block applies one step of
    // decay.
    EXPECT_FLOAT_EQ(*pulse.GetLedValuePointer("outTrigLed"), 10.0f * 0.99899852f);
}
