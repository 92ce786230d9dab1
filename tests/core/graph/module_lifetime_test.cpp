// A module removed while the graph runs stays alive until the audio thread has finished with it.

#include <gtest/gtest.h>

#include <memory>

#include "core/graph/graph_test_modules.h"

using namespace GraphTest;
using Voltarium::SynthState;

namespace
{

constexpr std::uint64_t kBlock = 24;

class RemovalWhileRunning : public ::testing::Test
{
protected:
    std::unique_ptr<SynthState> state = std::make_unique<SynthState>(48000.0f);
    Sink* sink = Add<Sink>(*state);
    Source* source = Add<Source>(*state);
    Pass* pass = Add<Pass>(*state);
    bool sourceFreed = false;
    bool passFreed = false;

    void SetUp() override
    {
        source->destroyed = &sourceFreed;
        pass->destroyed = &passFreed;
        source->SetInputValue("inValue", 2.0f);
        state->Connect(source, "outAudio", pass, "inAudio", 0);
        state->Connect(pass, "outAudio", sink, "inSignal1", 0);
        state->SetRunning();
        HostBlock();
    }

    void HostBlock()
    {
        state->TryProcessOperations();
        state->RenderBlock();
    }
};

} // namespace

TEST_F(RemovalWhileRunning, TheProducerOutlivesTheFadeOfItsConsumers)
{
    state->RemoveModule(source);
    state->ReleaseUnusedModules(); // the audio thread has not even seen the removal yet
    EXPECT_FALSE(sourceFreed);

    state->TryProcessOperations(); // applied at the start of a host call; the fade block is still to come
    state->ReleaseUnusedModules();
    EXPECT_FALSE(sourceFreed);

    state->RenderBlock(); // pass fades the source out, pulling and reading it
    const float* out = pass->GetDSP().outAudio.samples;
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_NEAR(out[kBlock - 1], 2.0f / kBlock, 1e-6f);

    state->ReleaseUnusedModules(); // the audio side let go at the end of that block
    EXPECT_TRUE(sourceFreed);
    HostBlock();
    EXPECT_EQ(pass->GetDSP().outAudio.samples[0], 0.0f);
    state->SetStopped();
}

TEST_F(RemovalWhileRunning, NothingIsFreedWhileNoBlockIsRendered)
{
    state->RemoveModule(pass);
    state->TryProcessOperations(); // applied, but the engine renders no block (no accepting output, say)
    state->ReleaseUnusedModules();
    EXPECT_FALSE(passFreed);
    EXPECT_FALSE(sourceFreed);

    state->SetStopped();
    state.reset(); // the graph's end frees everything it held
    EXPECT_TRUE(passFreed);
    EXPECT_TRUE(sourceFreed);
}

TEST_F(RemovalWhileRunning, ARemovedConsumerReleasesItsProducers)
{
    state->RemoveModule(pass);
    state->RemoveModule(source);
    HostBlock();
    state->ReleaseUnusedModules();
    EXPECT_TRUE(passFreed);
    EXPECT_TRUE(sourceFreed);
    EXPECT_EQ(state->GetModuleCount(), 1u);
    EXPECT_EQ(sink->GetDSP().inSignal[0].source, sink->GetDSP().inSignal[0].defaultSource);
    state->SetStopped();
}

TEST(RewiringLifetime, ACVWireReplacingAnAudioWireLetsGoOfTheOldProducersBuffer)
{
    SynthState state(48000.0f);
    Source* audio = Add<Source>(state);
    Source* cv = Add<Source>(state);
    Pass* consumer = Add<Pass>(state);
    bool audioFreed = false;
    audio->destroyed = &audioFreed;

    ASSERT_TRUE(state.Connect(audio, "outAudio", consumer, "inAudio", 0));
    ASSERT_EQ(audio->GetDSP().outAudio.consumerCount, 1u);
    ASSERT_TRUE(state.Connect(cv, "outCV", consumer, "inAudio", 0)); // replaces the audio wire
    EXPECT_EQ(audio->GetDSP().outAudio.consumerCount, 0u);
    EXPECT_EQ(consumer->GetDSP().inAudio.source, consumer->GetDSP().inAudio.defaultSource);

    // Nothing holds the old producer any more: it is freed, and the consumer's removal must not touch its buffer.
    state.RemoveModule(audio);
    state.ReleaseUnusedModules();
    EXPECT_TRUE(audioFreed);
    state.RemoveModule(consumer);
    state.ReleaseUnusedModules();
    EXPECT_EQ(state.GetModuleCount(), 1u);
}
