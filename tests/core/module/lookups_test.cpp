// Reaching a module's values by port name, the wiring of its inputs and the test module running on its own.
#include <gtest/gtest.h>

#include "core/diagnostic_queue.h"
#include "core/module.h"
#include "test_module.h"

namespace
{

using namespace VoltariumTest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Addresses are compared rather than values, so a lookup that handed back a copy would fail even
// if the numbers matched. Writes through these pointers have to reach the module itself.
TEST(ModuleLookups, PointersDesignateTheDescribedFields)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    TestDsp& dsp = module->GetDSP();
    Voltarium::VarInputDesc& level = *module->GetVarInputDesc("inLevel");

    EXPECT_EQ(module->GetCVInputValuePointer("inLevel"), &level.value);
    EXPECT_EQ(module->GetModulationAmountPointer("inLevel", 0), &level.slots[0].amount);
    // Slots count from zero and this is the last one; index 4 is the miss tried in the next test.
    EXPECT_EQ(module->GetModulationAmountPointer("inLevel", 3), &level.slots[3].amount);
    EXPECT_EQ(module->GetCVOutputValuePointer("outLevel"), dsp.outLevel.valuePtr);
    // Names of array ports count from one while the C++ array counts from zero, so "outLeds2" is
    // outLeds[1].
    EXPECT_EQ(module->GetLedValuePointer("outLeds2"), dsp.outLeds[1].valuePtr);
    EXPECT_EQ(module->GetAudioInputAttenuatorPointer("inHybrid"), &module->GetAudioInputs().At("inHybrid").attenuator);
}

// Callers may probe with a name or index they are unsure of: a miss is answered with null. The
// names used here mostly exist but belong to another kind of port, so finding the name alone isn't
// enough.
TEST(ModuleLookups, AnyMissOrWrongKindGivesNull)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);

    // The first index past the four slots.
    EXPECT_EQ(module->GetModulationAmountPointer("inLevel", 4), nullptr);
    EXPECT_EQ(module->GetModulationAmountPointer("inNothing", 0), nullptr);
    EXPECT_EQ(module->GetCVInputValuePointer("outLevel"), nullptr);
    EXPECT_EQ(module->GetCVOutputValuePointer("outLed"), nullptr) << "an LED is no CV output here";
    EXPECT_EQ(module->GetLedValuePointer("outLevel"), nullptr);
    EXPECT_EQ(module->GetAudioInputAttenuatorPointer("inLevel"), nullptr);
    EXPECT_EQ(module->GetVarInputDesc("inAudio"), nullptr);
    EXPECT_EQ(module->GetAudioInputAttenuatorPointer("inSignal"), nullptr) << "old names are not translated";
    EXPECT_FALSE(module->HasAudioInput("inSignal"));
    EXPECT_TRUE(module->HasAudioInput("inAudio"));
}

TEST(ModuleLookups, SetInputValueWritesCVValueOrAudioAttenuator)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);

    // The two good writes fall inside the capture too, so the exact text expected below also
    // proves that they print nothing.
    CaptureStderr();
    module->SetInputValue("inMode", 2.0f);
    module->SetInputValue("inAudio", 1.25f);
    module->SetInputValue("outLevel", 9.0f);
    module->SetInputValue("inSignal", 9.0f);
    const float mode = module->GetInputValue("inMode");
    // Reading is narrower than writing: SetInputValue accepts an audio input's name for its
    // attenuator, but GetInputValue knows CV inputs only.
    const float notCV = module->GetInputValue("inAudio");
    EXPECT_EQ(GetCapturedStderr(),
              "Error in Module::SetInputValue: no CV input or audio input attenuator called outLevel\n"
              "Error in Module::SetInputValue: no CV input or audio input attenuator called inSignal\n"
              "Error in Module::GetInputValue: no CV input called inAudio\n");

    EXPECT_EQ(mode, 2.0f);
    // A failed read gives zero, not the 1.25 just stored in the attenuator.
    EXPECT_EQ(notCV, 0.0f);
    EXPECT_EQ(*module->GetAudioInputAttenuatorPointer("inAudio"), 1.25f);
    // The rejected write of 9 must not have reached the output that bears the name.
    EXPECT_EQ(module->GetDSP().outLevel.value, 0.0f);
}

TEST(ModuleLookups, InitInputPointersPointsPortsAtTheGatheredOutput)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    TestDsp& dsp = module->GetDSP();
    Voltarium::VarInputDesc& level = *module->GetVarInputDesc("inLevel");

    // Before the first gathering the port reads the (zero) output, no longer its own default.
    EXPECT_EQ(dsp.inLevel.source, &level.output);
    EXPECT_EQ(dsp.inLevel.Peek(), 0.0f);
    // With no cable, the value and each slot amount are read from the descriptor's own storage, so
    // these source pointers are never left null.
    EXPECT_EQ(level.valueSource, &level.value);
    for (Voltarium::ModulationSlot& slot : level.slots)
    {
        EXPECT_EQ(slot.amountSource, &slot.amount);
        EXPECT_EQ(slot.source, &slot.unconnected);
    }
    for (auto& [id, audio] : module->GetAudioInputs())
    {
        EXPECT_EQ(audio.attenuatorSource, &audio.attenuator);
    }

    level.output = 4.0f; // what the gathering would write
    // Each input has an output of its own: the 4 written for "inLevel" must not show up here, and
    // this one is still at zero although the port was built with a default of 1.
    EXPECT_EQ(dsp.inCV[0].Peek(), 0.0f);
    EXPECT_EQ(dsp.inLevel.Read(), 4.0f);
}

TEST(ModuleLookups, ModuleWithEveryKindOfIOProcessesABlockOnItsOwn)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    TestDsp& dsp = module->GetDSP();

    nd4::OutputBuffer source;
    for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
    {
        // A ramp, so that every sample tells which index it was read from.
        source.samples[i] = static_cast<float>(i);
    }
    source.MarkWritten();
    // The port is given a pointer to this local buffer, so the buffer has to live until Process
    // has run.
    dsp.inAudio.SetSource(&source);

    nd4::OutputMidi midiSource;
    midiSource.Append(nd4::MidiEvent::Make(0x90, 60, 100));
    dsp.inMidi.source = &midiSource;

    // Nothing gathers modulation in this test, so the level is put straight where the port reads
    // it. Writing the knob's value instead would leave the port at zero.
    module->GetVarInputDesc("inLevel")->output = 2.0f;
    constexpr std::size_t kFrames = 24;
    dsp.Process(kFrames);

    EXPECT_EQ(dsp.outLevel.value, 2.0f);
    EXPECT_EQ(*module->GetLedValuePointer("outLed"), 2.0f);
    EXPECT_EQ(dsp.outAudio.samples[0], 0.0f);
    // Sample 23 of the ramp is 23, times the level 2 gives 46. Sample 0 is zero at any level, so
    // this is the check that shows both the gain and the stepping through the input.
    EXPECT_EQ(dsp.outAudio.samples[kFrames - 1], 2.0f * (kFrames - 1));
    // Stops the test here if nothing was copied, since the next line reads the first event.
    ASSERT_EQ(dsp.outMidi.block.count, 1u);
    EXPECT_EQ(dsp.outMidi.block.events[0].Data1(), 60);
    // ProcessBlock clears this flag at its start.
    EXPECT_FALSE(dsp.resetPending);
}

TEST(ModuleServices, AudioInputModuleHandsHostInputToItsDSP)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    TestDsp& dsp = module->GetDSP();
    // The services are looked for from the base type, as code that knows only a Module would have
    // to do it.
    Voltarium::Module* asModule = module.get();

    auto* audioIn = dynamic_cast<Voltarium::AudioInputModule*>(asModule);
    ASSERT_NE(audioIn, nullptr);
    float left[4] = {1, 2, 3, 4};
    float right[4] = {};
    float* host[2] = {left, right};

    CaptureStderr();
    audioIn->SetInputBuffers(host, 2);
    // Queued lines reach stderr only when flushed. Without this the check for silence would pass
    // even if an error had been reported.
    Voltarium::DiagnosticQueue::FlushShared();
    EXPECT_EQ(GetCapturedStderr(), "");
    // TestDsp keeps the pointer to the first channel and copies no samples.
    EXPECT_EQ(dsp.hostInput, left);

    CaptureStderr();
    // TestDsp::Message takes one or two channels. It drops the old pointer before it checks the
    // count, so a refused call also ends the use of the earlier buffer.
    audioIn->SetInputBuffers(host, 3);
    Voltarium::DiagnosticQueue::FlushShared(); // the audio thread's lines are queued
    EXPECT_EQ(GetCapturedStderr(), "Error in AudioInputModule::SetInputBuffers: io.setInputBuffers returned 0\n");
    EXPECT_EQ(dsp.hostInput, nullptr);

    // An object that offers the service without being a module.
    struct Stray : Voltarium::AudioInputModule
    {
    } stray;
    CaptureStderr();
    // The default SetInputBuffers has to find the Module behind the object; here there is none, so
    // it reports that and stops.
    stray.SetInputBuffers(host, 2);
    Voltarium::DiagnosticQueue::FlushShared();
    EXPECT_EQ(GetCapturedStderr(), "Error in AudioInputModule::SetInputBuffers: object isn't a subclass of Module\n");
}

TEST(ModuleServices, ServicesAreFoundByCastFromModule)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    Voltarium::Module* asModule = module.get();

    auto* midiIn = dynamic_cast<Voltarium::MidiInputModule*>(asModule);
    ASSERT_NE(midiIn, nullptr);
    EXPECT_EQ(midiIn->GetMidiInput(), &module->GetDSP().inMidi);

    Voltarium::SynthState::TransportInfo transport;
    EXPECT_EQ(transport.tempo, 120.0);
    EXPECT_FALSE(transport.playing || transport.restart || transport.started || transport.stopped);
    dynamic_cast<Voltarium::ExternalSyncModule*>(asModule)->SetTransport(&transport);
    // The module keeps the address, so later changes to the transport are seen without another
    // call.
    EXPECT_EQ(module->transport, &transport);

    Voltarium::GlobalMidiSettings settings;
    dynamic_cast<Voltarium::GlobalMidiSettingsConsumer*>(asModule)->SetGlobalMidiSettings(&settings);
    EXPECT_EQ(module->midiSettings, &settings);

    // Wraps the same DSP, which has a MIDI input and understands "io.setInputBuffers", yet offers
    // no service: what counts is the interfaces the wrapper inherits, not the ports.
    struct Plain final : Voltarium::ModuleWrapper<TestDsp>
    {
        using ModuleWrapper::ModuleWrapper;
        void FillIO() override {}
    };
    auto plain = Make<Plain>(*state);
    Voltarium::Module* plainModule = plain.get();
    EXPECT_EQ(dynamic_cast<Voltarium::MidiInputModule*>(plainModule), nullptr);
    EXPECT_EQ(dynamic_cast<Voltarium::AudioInputModule*>(plainModule), nullptr);
}

TEST(ModuleLifetime, TheLastReleaseDestroysTheModule)
{
    // Static because a local class can't use the automatic variables of the function around it.
    static int destroyed = 0;
    struct Counted final : Voltarium::ModuleWrapper<TestDsp>
    {
        using ModuleWrapper::ModuleWrapper;
        ~Counted() override { ++destroyed; }
        void FillIO() override {}
    };
    auto state = NewState();
    // Held by a plain pointer, as the test does the releasing by hand; a ModulePtr would release
    // once more at the end.
    Counted* module = Voltarium::CreateModuleObject<Counted>(*state);
    module->AddRef();
    // One reference comes from the creation and one from AddRef.
    EXPECT_EQ(module->GetRefCount(), 2u);
    module->Release();
    EXPECT_EQ(destroyed, 0);
    // The count goes from one to zero, which runs the destructor; the pointer must not be used
    // after this.
    module->Release();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
