// What each applied operation does to the audio side: lists, port sources and input descriptions.

#include <gtest/gtest.h>

#include "core/diagnostic_queue.h"
#include "core/graph/graph_test_modules.h"

using namespace GraphTest;
using Voltarium::SynthState;

namespace
{

// Checks the audio side straight after each graph call. The graph starts stopped, and there
// Connect, Disconnect and AddModule have taken effect by the time they return. After SetRunning a
// change waits in the queue, so those tests call TryProcessOperations before they look.
class OperationEffects : public ::testing::Test
{
protected:
    // Has to be declared before the modules, whose initializers add them to it. The graph then
    // holds the only references, so the raw pointers below are good only while their modules stay
    // in it.
    SynthState state{48000.0f};
    Source* source = Add<Source>(state);
    Pass* pass = Add<Pass>(state);

    // Pass declares a single CV input, inCV, so the first entry is that one. With a second CV
    // input the result would depend on the container's order.
    Voltarium::VarInputDesc& CV() { return pass->GetCVInputs().begin()->second; }
    // Pass has two audio inputs, so the description is looked up by the address of its port. The
    // returned reference is to the live description and shows later changes too.
    Voltarium::AudioInputDesc& AudioIn(const nd4::InputBuffer& port)
    {
        for (auto& [id, desc] : pass->GetAudioInputs())
        {
            if (desc.port == &port)
                return desc;
        }
        // There is no description to refer to here, so a port that does not belong to pass ends
        // the test with an exception.
        throw std::logic_error("no such input");
    }
};

} // namespace

TEST_F(OperationEffects, AddAndRemoveKeepTheRenderedLists)
{
    Led* led = Add<Led>(state);
    Sink* sink = Add<Sink>(state);
    // Has an audio output, so it joins the audio input modules but not the terminal ones. The
    // fixture's source and pass have outputs as well, which leaves led and sink, in order of
    // addition.
    HostIn* hostIn = Add<HostIn>(state);
    // Terminal: no CV, audio or MIDI output; an LED does not count.
    EXPECT_EQ(state.GetTerminalModules(), (std::vector<Voltarium::Module*>{led, sink}));
    ASSERT_EQ(state.GetAudioInputModules().size(), 1u);
    EXPECT_EQ(state.GetAudioInputModules()[0], static_cast<Voltarium::AudioInputModule*>(hostIn));

    state.RemoveModule(led);
    state.RemoveModule(hostIn);
    EXPECT_EQ(state.GetTerminalModules(), (std::vector<Voltarium::Module*>{sink}));
    EXPECT_TRUE(state.GetAudioInputModules().empty());
}

TEST_F(OperationEffects, CVWiresPointTheInputOrItsSlotAtTheProducer)
{
    state.Connect(source, "outCV", pass, "inCV", 0);
    // The description holds the address of the producer's own value, not a copy of it.
    EXPECT_EQ(CV().valueSource, source->GetDSP().outCV.value.Address());
    EXPECT_EQ(CV().sourceKind, Voltarium::kSourceCVOutput);
    EXPECT_EQ(CV().producer, source);

    state.Connect(source, "outAudio", pass, "inCV", 4); // audio into the last modulation slot: reads sample 0
    // Index 0 means the input itself and higher indices count its slots from 1, so index 4 lands
    // in slots[3].
    EXPECT_EQ(CV().slots[3].source, &source->GetDSP().outAudio.samples[0]);
    EXPECT_EQ(CV().slots[3].sourceKind, Voltarium::kSourceAudioOutput);
    EXPECT_EQ(source->GetDSP().outAudio.consumerCount, 0u); // CV readers are not counted

    state.Disconnect(source, "outCV", pass, "inCV", 0);
    state.Disconnect(source, "outAudio", pass, "inCV", 4);
    // An unwired input points back at storage of its own, the description's value or the slot's
    // unconnected field, and not at null.
    EXPECT_EQ(CV().valueSource, &CV().value);
    EXPECT_EQ(CV().producer, nullptr);
    EXPECT_EQ(CV().slots[3].source, &CV().slots[3].unconnected);
    EXPECT_EQ(CV().slots[3].producer, nullptr);
}

TEST_F(OperationEffects, AudioWiresSetThePortSourceAndComplete)
{
    nd4::InputBuffer& port = pass->GetDSP().inAudio;
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    EXPECT_EQ(port.source, &source->GetDSP().outAudio);
    EXPECT_EQ(source->GetDSP().outAudio.consumerCount, 1u);
    // Transition values seen in these tests: 2 is a finished connection, 3 a disconnection still
    // fading out, 0 no wire.
    EXPECT_EQ(AudioIn(port).transition, 2); // stopped graph: no fade

    state.Disconnect(source, "outAudio", pass, "inAudio", 0);
    EXPECT_EQ(port.source, port.defaultSource);
    EXPECT_EQ(source->GetDSP().outAudio.consumerCount, 0u);
    EXPECT_EQ(AudioIn(port).producer, nullptr);
    EXPECT_EQ(AudioIn(port).transition, 0);

    state.Connect(source, "outCV", pass, "inHybrid", 0);
    const Voltarium::AudioInputDesc& hybrid = AudioIn(pass->GetDSP().inHybrid);
    // A hybrid input fed by CV keeps the address of the whole output variable, where a CV input
    // keeps the address of the value inside it.
    EXPECT_EQ(hybrid.cvSource, &source->GetDSP().outCV);
    EXPECT_EQ(hybrid.sourceKind, Voltarium::kSourceCVOutput);
    state.Disconnect(source, "outCV", pass, "inHybrid", 0);
    EXPECT_EQ(hybrid.cvSource, nullptr);
}

TEST_F(OperationEffects, RunningAudioDisconnectWaitsForTheFade)
{
    // Wired while stopped, so the connection is already complete when the disconnection is queued.
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    state.SetRunning();
    state.Disconnect(source, "outAudio", pass, "inAudio", 0);
    state.TryProcessOperations();
    // Applying the operation only marks the fade. The port must keep its source for now, because
    // the next block still reads the producer to fade it out; that block then resets the port to
    // its default.
    EXPECT_EQ(AudioIn(pass->GetDSP().inAudio).transition, 3);
    EXPECT_EQ(pass->GetDSP().inAudio.source, &source->GetDSP().outAudio);
    state.RenderBlock();
    EXPECT_EQ(AudioIn(pass->GetDSP().inAudio).transition, 0);
    EXPECT_EQ(pass->GetDSP().inAudio.source, pass->GetDSP().inAudio.defaultSource);
    state.SetStopped();
}

TEST_F(OperationEffects, MidiWiresAndHostMidi)
{
    MidiThru* a = Add<MidiThru>(state);
    MidiThru* b = Add<MidiThru>(state);
    HostMidi* host = Add<HostMidi>(state);
    // Adding the module is enough: the graph hooks up its MIDI input and its transport pointer
    // without a Connect call.
    EXPECT_EQ(host->GetDSP().inMidi.source, &state.GetMidiOutput());
    EXPECT_EQ(host->transport, &state.GetTransport());

    state.Connect(a, "outMidi", b, "inMidi", 0);
    EXPECT_EQ(b->GetDSP().inMidi.source, &a->GetDSP().outMidi);
    state.Disconnect(a, "outMidi", b, "inMidi", 0);
    // An unwired MIDI port gets the shared empty buffer, so MidiDsp can loop over its events
    // without checking for a source.
    EXPECT_EQ(b->GetDSP().inMidi.source, &nd4::EmptyMidiBuffer);
    EXPECT_EQ(b->GetMidiInputs().begin()->second.producer, nullptr);
}

TEST_F(OperationEffects, GlobalMidiSettingsReachEveryConsumer)
{
    HostMidi* first = Add<HostMidi>(state);
    HostMidi* second = Add<HostMidi>(state);
    Voltarium::GlobalMidiSettings settings;
    settings.mpeEnabled = true;
    settings.mod2 = 74;
    state.SetGlobalMidiSettings(settings);
    for (HostMidi* consumer : {first, second})
    {
        // Consumers must point at the graph's own record, since the local settings object ends
        // with this test. The assertion comes first because the next lines read through the
        // pointer.
        ASSERT_EQ(consumer->settings, &state.GetGlobalMidiSettings());
        EXPECT_TRUE(consumer->settings->mpeEnabled);
        EXPECT_EQ(consumer->settings->mod2, 74);
    }
}

TEST_F(OperationEffects, MissingDescriptionsAreReportedPerKind)
{
    struct Case
    {
        std::int32_t code;
        bool wrongOutput; // a valid input, but the output id is not of the producer's kind
        const char* message;
    };
    const Case cases[] = {
        {Voltarium::kOpConnectCVToCV, false, "SynthState::ProcessOpConnectCVToCV: could not find input description"},
        {Voltarium::kOpConnectCVToCV, true, "SynthState::ProcessOpConnectCVToCV: could not find output description"},
        {Voltarium::kOpConnectCVToAudio, false,
         "SynthState::ProcessOpConnectCVToAudio: could not find input description"},
        {Voltarium::kOpConnectAudioToAudio, false,
         "SynthState::ProcessOpConnectAudioToAudio: could not find input description"},
        {Voltarium::kOpConnectMidiToMidi, false,
         "SynthState::ProcessOpConnectMidiToMidi: could not find input description"},
        {Voltarium::kOpDisconnectCVToCV, false,
         "SynthState::ProcessOpDisconnectCVToCV: could not find input description"},
        {Voltarium::kOpDisconnectAudioToAudio, false,
         "SynthState::ProcessOpDisconnectAudioToAudio: could not find input description"},
        {Voltarium::kOpDisconnectMidiToMidi, false,
         "SynthState::ProcessOpDisconnectMidiToMidi: could not find input description"},
    };
    state.SetRunning();
    for (const Case& c : cases)
    {
        // Queued by hand with ports of the wrong kind: what the queue meets if a description is missing.
        Voltarium::ModuleEntry producer, consumer;
        producer.module = source;
        consumer.module = pass;
        // Both ids exist on their modules, so queuing succeeds, but one is of the wrong direction.
        // By default pass is asked for an input called outCV, which is its output; with
        // wrongOutput set, source is asked for an output called inValue, which is its knob.
        const char* input = c.wrongOutput ? "inCV" : "outCV";
        ASSERT_TRUE(
            state.PushBackWireOperation(c.code, &producer, c.wrongOutput ? "inValue" : "outCV", &consumer, input, 0));
        ::testing::internal::CaptureStderr();
        // The lookup by kind fails only here, when the operation is applied. The flush has to
        // follow before the capture ends, or the message would be missed.
        state.TryProcessOperations();
        Voltarium::DiagnosticQueue::FlushShared(); // lines from the audio path are queued
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this accepts any
        // text after the expected message.
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    }
    ::testing::internal::CaptureStderr();
    Voltarium::ModuleEntry producer, consumer;
    producer.module = source;
    consumer.module = pass;
    // An id the producer lacks altogether is refused at queuing time: the message appears without
    // a flush and nothing is left pending.
    EXPECT_FALSE(
        state.PushBackWireOperation(Voltarium::kOpConnectCVToCV, &producer, "outNothing", &consumer, "inCV", 0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "PushBackWireOperation: failed to find output outNothing\n");
    EXPECT_FALSE(state.HasPendingOperations());
    state.SetStopped();
}
