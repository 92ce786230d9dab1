// The editing side of the graph: connection records, name translation, validation, queries, removal.

#include <gtest/gtest.h>

#include "core/diagnostic_queue.h"
#include "core/graph/graph_test_modules.h"

using namespace GraphTest;
using Voltarium::Connection;
using Voltarium::Endpoint;
using Voltarium::SynthState;

namespace
{

// Drives the graph's editing calls on a small set of modules and checks two things after each
// edit: the connection record kept by the graph, and the pointers through which the modules read
// their inputs. On a graph that is not running, an edit reaches both before the call returns.
// After SetRunning the record still changes at once, but the pointers wait for
// TryProcessOperations, which these tests call themselves in place of the audio thread. Refused
// edits must leave both sides as they were and print an exact message.
class Wiring : public ::testing::Test
{
protected:
    // Must stay the first member: the initializers below add modules to it, and members are
    // initialized in declaration order.
    SynthState state{48000.0f};
    Source* source = Add<Source>(state);
    Source* other = Add<Source>(state);
    Pass* pass = Add<Pass>(state);
    MidiThru* midi = Add<MidiThru>(state);
};

} // namespace

TEST_F(Wiring, ChoosesTheWireKindFromBothPortsAndRecordsIt)
{
    struct Case
    {
        Voltarium::Module* producer;
        const char* output;
        Voltarium::Module* consumer;
        const char* input;
    };
    // The pairs cover audio to audio, CV to hybrid, audio to CV, CV to CV and MIDI to MIDI. The
    // last two wire a module to itself, which is accepted.
    for (const Case& c : {Case{source, "outAudio", pass, "inAudio"}, Case{source, "outCV", pass, "inHybrid"},
                          Case{source, "outAudio", pass, "inCV"}, Case{other, "outCV", other, "inValue"},
                          Case{midi, "outMidi", midi, "inMidi"}})
    {
        ASSERT_TRUE(state.Connect(c.producer, c.output, c.consumer, c.input, 0)) << c.output << " to " << c.input;
        const Connection wire = state.GetIncomingConnections(Endpoint{c.consumer, c.input, 0});
        EXPECT_EQ(wire.producer, c.producer);
        EXPECT_EQ(wire.output, c.output);
    }
    // Each wire ends at a different input, so none replaces another and all five records remain.
    EXPECT_EQ(state.GetAllConnections().size(), 5u);
}

TEST_F(Wiring, RefusedRequestsLeaveNoRecordAndNoOperation)
{
    struct Case
    {
        const char* output;
        const char* input;
        std::int64_t modulationIndex;
        const char* message;
    };
    // Index 0 stands for the input's own value and modulation slots start at 1, so the bounds
    // message prints the index less one: 5 is reported as 4, and -1 as -2. An audio input has no
    // slots, so index 2 is refused there with a message of its own.
    const Case cases[] = {
        {"outCV", "outAudio", 0, "SynthState::Connect: can't connect outCV to outAudio\n"},
        {"nothing", "inCV", 0, "SynthState::Connect: can't connect nothing to inCV\n"},
        {"outCV", "inCV", 5, "SynthState::ProcessOpConnectCVToCV: modulation index out of bounds (4)\n"},
        {"outCV", "inCV", -1, "SynthState::ProcessOpConnectCVToCV: modulation index out of bounds (-2)\n"},
        {"outAudio", "inAudio", 2,
         "SynthState::Connect: can't connect outAudio to inAudio (modulation index 2 on a non-CV input)\n"},
    };
    state.SetRunning(); // queued operations stay visible
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(state.Connect(source, c.output, pass, c.input, c.modulationIndex));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_TRUE(state.GetAllConnections().empty());
    EXPECT_FALSE(state.HasPendingOperations());
    state.SetStopped();
}

TEST_F(Wiring, UnknownModulesAreReported)
{
    // The stranger is a valid module, but it belongs to another graph, so this graph has to refuse
    // it by pointer.
    SynthState elsewhere{48000.0f};
    Source* stranger = Add<Source>(elsewhere);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(state.Connect(stranger, "outCV", pass, "inCV", 0));
    state.RemoveModule(stranger);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The messages include a pointer, which differs between runs, so just the fixed part is
    // searched for.
    EXPECT_NE(printed.find("SynthState error: could not find module with pointer"), std::string::npos);
    EXPECT_NE(printed.find("SynthState::RemoveModule called with unknown module:"), std::string::npos);
    EXPECT_TRUE(state.GetAllConnections().empty());
}

TEST_F(Wiring, OldNamesAreTranslatedToTheCurrentOnes)
{
    ASSERT_TRUE(state.Connect(source, "outOld", pass, "inOld", 0)); // CV output into the renamed audio input
    EXPECT_TRUE(state.IsConnected(Endpoint{pass, "inAudio", 0}));
    // IsConnected compares the name as given. Translation happens in Connect and Disconnect, so an
    // endpoint built with an old name finds nothing.
    EXPECT_FALSE(state.IsConnected(Endpoint{pass, "inOld", 0}));
    const Connection wire = state.GetIncomingConnections(Endpoint{pass, "inAudio", 0});
    EXPECT_EQ(wire.output, "outCV");
    // Disconnect must translate both names too, because the record holds outCV and inAudio.
    EXPECT_TRUE(state.Disconnect(source, "outOld", pass, "inOld", 0));
    EXPECT_TRUE(state.GetAllConnections().empty());
}

TEST_F(Wiring, ASecondProducerReplacesTheFirst)
{
    state.Connect(source, "outCV", pass, "inCV", 0);
    // A record is identified by consumer, input and modulation index. This wire has the same three
    // as the one before, so it takes its place.
    state.Connect(other, "outCV", pass, "inCV", 0);
    ASSERT_EQ(state.GetAllConnections().size(), 1u);
    EXPECT_EQ(state.GetIncomingConnections(Endpoint{pass, "inCV", 0}).producer, other);
    // The DSP side keeps reading the CV input's own output whichever module feeds it. The change
    // of producer therefore shows in the input's producer and valueSource, checked next.
    EXPECT_EQ(pass->GetDSP().inCV.source, &pass->GetCVInputs().begin()->second.output);
    EXPECT_EQ(pass->GetCVInputs().begin()->second.producer, other);
    EXPECT_EQ(pass->GetCVInputs().begin()->second.valueSource, other->GetDSP().outCV.value.Address());
}

TEST_F(Wiring, DisconnectNeedsTheRecordedProducerAndOutput)
{
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    struct Case
    {
        Voltarium::Module* producer;
        const char* output;
        const char* input;
        const char* message;
    };
    // In turn: wrong producer, wrong output, an input without a wire, and an output given as the
    // input. The message names ports but not modules, so the first case prints outAudio on both
    // sides.
    const Case cases[] = {
        {other, "outAudio", "inAudio",
         "SynthState::Disconnect: connection from outAudio to inAudio not found (consumer connected to outAudio).\n"},
        {source, "outCV", "inAudio",
         "SynthState::Disconnect: connection from outCV to inAudio not found (consumer connected to outAudio).\n"},
        {source, "outAudio", "inHybrid",
         "SynthState::Disconnect: connection from outAudio to inHybrid not found (consumer not connected).\n"},
        {source, "outAudio", "outAudio", "SynthState::Disconnect: can't disconnect outAudio from outAudio\n"},
    };
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(state.Disconnect(c.producer, c.output, pass, c.input, 0));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    // After four refusals the original wire must survive both as a record and as the pointer the
    // DSP reads.
    EXPECT_TRUE(state.IsConnected(Endpoint{pass, "inAudio", 0}));
    EXPECT_EQ(pass->GetDSP().inAudio.source, &source->GetDSP().outAudio);
}

TEST_F(Wiring, QueriesListRecordsByModulationIndexThenName)
{
    // Connected out of order on purpose. The three wires at index 0 come back first, sorted by
    // name, and inCV at index 2 comes last although its name sorts before inHybrid.
    state.Connect(source, "outCV", pass, "inCV", 2);
    state.Connect(source, "outCV", pass, "inHybrid", 0);
    state.Connect(other, "outAudio", pass, "inCV", 0);
    state.Connect(other, "outAudio", pass, "inAudio", 0);
    const std::vector<Connection> wires = state.GetIncomingConnections(pass);
    ASSERT_EQ(wires.size(), 4u);
    EXPECT_EQ(wires[0].input, "inAudio");
    EXPECT_EQ(wires[1].input, "inCV");
    EXPECT_EQ(wires[2].input, "inHybrid");
    EXPECT_EQ(wires[3].input, "inCV");
    EXPECT_EQ(wires[3].modulationIndex, 2);

    EXPECT_THROW(
        {
            try
            {
                // Slots 0 and 2 of this input are connected but 3 is not, so the lookup has to
                // respect the index. The inner catch checks the text and rethrows, which lets
                // EXPECT_THROW check the type.
                state.GetIncomingConnections(Endpoint{pass, "inCV", 3});
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "SynthState::GetIncomingConnections called for unconnected consumer inCV (3).");
                throw;
            }
        },
        std::runtime_error);
    SynthState elsewhere{48000.0f};
    Source* stranger = Add<Source>(elsewhere);
    EXPECT_THROW(state.GetIncomingConnections(stranger), std::runtime_error);
    // For a module of another graph the list query throws, while this yes-or-no query just answers
    // false.
    EXPECT_FALSE(state.IsConnected(Endpoint{stranger, "inValue", 0}));
}

TEST_F(Wiring, RemovingAModuleDisconnectsBothWaysAndKeepsItUntilReleased)
{
    bool destroyed = false;
    // The flag is a local and the fixture's modules outlive the test body, so the module has to be
    // released before the body ends.
    pass->destroyed = &destroyed;
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    state.Connect(pass, "outCV", other, "inValue", 0);
    // This wire bypasses pass but shares an input with the one above, at index 1 instead of 0. It
    // must be the sole survivor.
    state.Connect(source, "outCV", other, "inValue", 1);

    state.RemoveModule(pass);
    const std::vector<Connection> left = state.GetAllConnections();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].consumer, other);
    EXPECT_EQ(left[0].modulationIndex, 1);
    // With the producer at index 0 gone, the input falls back to its own stored value instead of
    // pointing into the removed module.
    EXPECT_EQ(other->GetCVInputs().begin()->second.valueSource, &other->GetCVInputs().begin()->second.value);
    EXPECT_EQ(source->GetDSP().outAudio.consumerCount, 0u);
    // Removal drops the wires but not the module: the count stays at 4 until ReleaseUnusedModules
    // brings it to 3.
    EXPECT_EQ(state.GetModuleCount(), 4u);
    EXPECT_FALSE(destroyed);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(state.Connect(source, "outAudio", pass, "inAudio", 0)); // a removed module takes no new wires
    ::testing::internal::GetCapturedStderr();

    state.ReleaseUnusedModules();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(state.GetModuleCount(), 3u);
}

TEST_F(Wiring, RunningGraphsQueueEditsUntilTheAudioThreadAppliesThem)
{
    state.SetRunning();
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    EXPECT_TRUE(state.IsConnected(Endpoint{pass, "inAudio", 0})); // recorded at once
    EXPECT_TRUE(state.HasPendingOperations());
    EXPECT_NE(pass->GetDSP().inAudio.source, &source->GetDSP().outAudio); // wired later

    state.TryProcessOperations();
    EXPECT_FALSE(state.HasPendingOperations());
    EXPECT_EQ(pass->GetDSP().inAudio.source, &source->GetDSP().outAudio);
    state.SetStopped();
}

TEST_F(Wiring, AnUnknownOperationIsReportedAndTheRestStillApplies)
{
    state.SetRunning();
    // Queued ahead of a valid edit, so the check on the producer below shows that processing goes
    // on past an operation it does not know.
    state.PushBackOperation(13);
    state.Connect(source, "outCV", pass, "inCV", 0);
    ::testing::internal::CaptureStderr();
    state.TryProcessOperations();
    Voltarium::DiagnosticQueue::FlushShared(); // lines from the audio path are queued
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unknown operation type in ProcessOperations: 13\n");
    EXPECT_EQ(pass->GetCVInputs().begin()->second.producer, source);
    state.SetStopped();
}
