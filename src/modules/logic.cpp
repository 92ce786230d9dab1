// The "MultiLogic", "MultiInverter", "Bias" and "Scale" modules over their nd4 classes, registered in that order.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/bias.h"
#include "duredod4/modules/multi_inverter.h"
#include "duredod4/modules/multi_logic.h"
#include "duredod4/modules/scale.h"

namespace VoltariumModules
{

// Publishes four small signal utilities as modules, each class binding the members of its DSP
// object to labels in FillIO. MultiLogic alone also converts saved records: its state version is
// passed to the factory at registration and compared again when a record is upgraded. The other
// three are registered at version 1 and leave upgrading to their base class.
class MultiLogic : public Voltarium::ModuleWrapper<nd4::MultiLogic>
{
public:
    // Used both as the registered version and as the threshold in UpgradeUserValues, so the two
    // cannot drift apart. A further change of the saved format needs a higher number and its own
    // conversion step.
    static constexpr std::uint32_t kStateVersion = 2;

    explicit MultiLogic(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MultiLogic>(owner) {}

    void FillIO() override
    {
        nd4::MultiLogic& dsp = GetDSP();
        DeclareAudioInput("A", dsp.inA);
        DeclareAudioInput("B", dsp.inB);
        DeclareTwoPositionSwitch("Not A", dsp.inANot);
        DeclareTwoPositionSwitch("Not B", dsp.inBNot);
        DeclareTwoPositionSwitch("Not Out", dsp.inOutNot);
        DeclareAudioOutput("And", dsp.outAnd);
        DeclareAudioOutput("Or", dsp.outOr);
        DeclareAudioOutput("Xor", dsp.outXor);
        DeclareLed("A", dsp.outALed);
        DeclareLed("B", dsp.outBLed);
        DeclareLed("Not A", dsp.outANotLed);
        DeclareLed("Not B", dsp.outBNotLed);
        DeclareLed("And", dsp.outAndLed);
        DeclareLed("Or", dsp.outOrLed);
        DeclareLed("Xor", dsp.outXorLed);
        DeclareLed("Not Out", dsp.outOutNotLed);
    }

    /** Up to version 1 "inA" and "inB" were CV inputs: their values go, and each becomes an audio input at unity
        gain unless the record already holds its attenuator. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        // Records already at version 2 or later skip the conversion, so a second call leaves them
        // as they are.
        if (saved.stateVersion < kStateVersion)
        {
            // The record is changed in place and marked as current before the base class sees it.
            saved.stateVersion = kStateVersion;
            for (const char* name : {"inA", "inB"})
            {
                // A version 1 record with a CV value of 3 for "inA" loses that 3, since it would
                // have no meaning for an audio input. Erasing a name that is not there does
                // nothing.
                saved.cvValues.erase(name);
                // try_emplace writes only when the name has no entry: a stored attenuator of 2.5
                // stays 2.5, a missing one becomes 5.
                saved.attenuators.try_emplace(name, kUnityAttenuator);
            }
        }
        // The base class's own upgrade runs for every record, converted or not, and its result is
        // what the caller gets.
        return Module::UpgradeUserValues(saved);
    }

private:
    // On the attenuator's scale 5 is a gain of 1, not a gain of five.
    static constexpr float kUnityAttenuator = 5.0f;
};

// Carries four separate paths, for gate, envelope, LFO and audio. The first three have lamps on
// both the input and the output side; the audio path has none.
class MultiInverter : public Voltarium::ModuleWrapper<nd4::MultiInverter>
{
public:
    explicit MultiInverter(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MultiInverter>(owner) {}

    void FillIO() override
    {
        nd4::MultiInverter& dsp = GetDSP();
        DeclareCVInput("In Gate", dsp.inGate);
        DeclareCVInput("In Env", dsp.inEnv);
        DeclareCVInput("In LFO", dsp.inLFO);
        DeclareLed("In Gate Led", dsp.outInGateLed);
        DeclareLed("In Env Led", dsp.outInEnvLed);
        // The LFO path has three lamps per side: one for the level, which becomes a meter below,
        // and a "+" and "-" pair that keeps its default decay.
        DeclareLed("In LFO Led", dsp.outInLFOLed);
        DeclareLed("In LFO Led+", dsp.outInLFOPosLed);
        DeclareLed("In LFO Led-", dsp.outInLFONegLed);
        DeclareAudioInput("In Audio", dsp.inAudio);
        DeclareAudioOutput("Out Audio", dsp.outAudio);
        DeclareCVOutput("Out Gate", dsp.outGate);
        DeclareCVOutput("Out Env", dsp.outEnv);
        DeclareCVOutput("Out LFO", dsp.outLFO);
        DeclareLed("Out Gate Led", dsp.outOutGateLed);
        DeclareLed("Out Env Led", dsp.outOutEnvLed);
        DeclareLed("Out LFO Led", dsp.outOutLFOLed);
        DeclareLed("Out LFO Led+", dsp.outOutLFOPosLed);
        DeclareLed("Out LFO Led-", dsp.outOutLFONegLed);

        // Level meters: they show their level exactly instead of flashing and fading.
        for (nd4::OutputLed* meter : {&dsp.outInEnvLed, &dsp.outInLFOLed, &dsp.outOutEnvLed, &dsp.outOutLFOLed})
        {
            // The loop goes over pointers because a braced list of the lamps themselves would hold
            // copies, and the decay set on a copy would never reach the DSP object.
            meter->decay = 0.0f;
        }
    }
};

// One input feeds six outputs with fixed offsets. There is no knob: the amount is chosen by the
// output that is patched.
class Bias : public Voltarium::ModuleWrapper<nd4::Bias>
{
public:
    explicit Bias(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Bias>(owner) {}

    void FillIO() override
    {
        nd4::Bias& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareAudioOutput("Minus 5", dsp.outMinus5);
        DeclareAudioOutput("Minus 2", dsp.outMinus2);
        DeclareAudioOutput("Minus 1", dsp.outMinus1);
        DeclareAudioOutput("Plus 5", dsp.outPlus5);
        DeclareAudioOutput("Plus 2", dsp.outPlus2);
        DeclareAudioOutput("Plus 1", dsp.outPlus1);
    }
};

// Built like Bias, with three dividing and three multiplying outputs in place of the offsets.
class Scale : public Voltarium::ModuleWrapper<nd4::Scale>
{
public:
    explicit Scale(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Scale>(owner) {}

    void FillIO() override
    {
        nd4::Scale& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareAudioOutput("Div 10", dsp.outDiv10);
        DeclareAudioOutput("Div 5", dsp.outDiv5);
        DeclareAudioOutput("Div 2", dsp.outDiv2);
        DeclareAudioOutput("Mult 10", dsp.outMult10);
        DeclareAudioOutput("Mult 5", dsp.outMult5);
        DeclareAudioOutput("Mult 2", dsp.outMult2);
    }
};

namespace
{

const Voltarium::ModuleRegistration logicRegistration([](Voltarium::ModuleFactory& factory) {
    // The version comes from the class constant, because UpgradeUserValues compares saved records
    // against that same number.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MultiLogic>, "MultiLogic", "Logic", "Logic", "Voltarium",
                               {"Signal Processors"}, MultiLogic::kStateVersion);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MultiInverter>, "MultiInverter", "Inverter", "Inverter",
                               "Voltarium", {"Signal Processors"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Bias>, "Bias", "Bias", "Bias", "Voltarium",
                               {"Signal Processors"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Scale>, "Scale", "Scale", "Scale", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
