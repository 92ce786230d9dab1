/*
 * Checks the audio side of the ports: where an input takes its samples from, and how an output
 * keeps track of silence and of its consumers. An input reads a producer's buffer, a single held
 * value, a direct override pointer or, by forwarding, whatever another input reads; without these
 * it reads a shared silent buffer. Connecting and disconnecting must keep the producer's consumer
 * count exact, since NeedsFirstSampleOnly() depends on it.
 */
#include "duredod4/duredod4.h"

#include "duredod4/test_diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const std::string kVarSourceMessage = "Calling InputBuffer::SetVarSource is only allowed on a HybridInputBuffer\n";

TEST(InputBuffer, UnconnectedInputReadsSilence)
{
    nd4::InputBuffer input;
    const float* samples = input.Samples();
    for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
    {
        ASSERT_EQ(samples[i], 0.0f);
    }
    EXPECT_TRUE(input.IsSilent(256));
    EXPECT_TRUE(input.IsSilent(1));
    EXPECT_FALSE(input.IsAudioConnected());
    EXPECT_FALSE(input.IsFedByValue());
    // A step of 0 keeps a reader on sample 0, while a connected input steps by 1.
    EXPECT_EQ(input.ReadStep(), 0u);
    EXPECT_EQ(input.source, &nd4::SilentOutputBuffer);
    EXPECT_EQ(input.defaultSource, &nd4::SilentOutputBuffer);
}

TEST(OutputBuffer, FillValueMakesItNonSilent)
{
    nd4::OutputBuffer silent(nullptr, nullptr, 0.0f);
    // silentPrefix counts the leading samples known to be zero: 256 is the whole buffer, 0
    // promises nothing.
    EXPECT_EQ(silent.silentPrefix, 256u);
    nd4::OutputBuffer filled(nullptr, nullptr, 0.5f);
    EXPECT_EQ(filled.silentPrefix, 0u);
    EXPECT_EQ(filled.samples[0], 0.5f);
    EXPECT_EQ(filled.samples[255], 0.5f);
    EXPECT_FALSE(filled.constantCapable);
    EXPECT_EQ(filled.consumerCount, 0u);
}

TEST(OutputBuffer, WriteSilenceClearsOnceUntilTheNextWrittenBlock)
{
    nd4::OutputBuffer output;
    output.samples[3] = 7.0f; // a fresh output is known silent: nothing is written
    output.WriteSilence(64);
    EXPECT_EQ(output.samples[3], 7.0f);

    for (float& s : output.samples)
    {
        s = 1.0f;
    }
    // Whoever fills the samples has to call this. Otherwise the output still passes for silent,
    // and WriteSilence() would skip the clearing.
    output.MarkWritten();
    EXPECT_EQ(output.silentPrefix, 0u);

    output.WriteSilence(64);
    EXPECT_EQ(output.silentPrefix, 256u);
    for (float s : output.samples)
    {
        ASSERT_EQ(s, 0.0f); // the whole buffer, not just 64 frames
    }

    output.samples[0] = 2.0f; // a second silence write leaves the buffer alone
    output.WriteSilence(64);
    EXPECT_EQ(output.samples[0], 2.0f);

    output.MarkWritten();
    EXPECT_EQ(output.silentPrefix, 0u);
}

TEST(InputBuffer, ConnectionReadsTheProducerAndCountsConsumers)
{
    nd4::OutputBuffer producer(nullptr, nullptr, 0.25f);
    // Off by default. With it set, one sample is enough only as long as no audio input is
    // connected.
    producer.constantCapable = true;
    nd4::InputBuffer a, b;
    EXPECT_TRUE(producer.NeedsFirstSampleOnly());

    a.SetSource(&producer);
    b.SetSource(&producer);
    EXPECT_EQ(producer.consumerCount, 2u);
    EXPECT_FALSE(producer.NeedsFirstSampleOnly());
    EXPECT_EQ(a.Samples(), producer.samples);
    EXPECT_TRUE(a.IsAudioConnected());
    EXPECT_EQ(a.ReadStep(), 1u);
    EXPECT_FALSE(a.IsSilent(1));

    // A CV reader of the output only copies a pointer to sample 0; it is not an input and not counted.
    const float* cvReader = &producer.samples[0];
    EXPECT_EQ(*cvReader, 0.25f);
    EXPECT_EQ(producer.consumerCount, 2u);

    a.SetSource(&producer); // re-connecting the same wire keeps the count
    EXPECT_EQ(producer.consumerCount, 2u);

    a.ResetSource();
    b.ResetSource();
    // The count goes back from 2 to 0, one for each input that lets go.
    EXPECT_EQ(producer.consumerCount, 0u);
    EXPECT_FALSE(a.IsAudioConnected());
    b.ResetSource(); // resetting twice does not go below 0
    EXPECT_EQ(producer.consumerCount, 0u);
}

TEST(InputBuffer, SilenceFollowsTheProducersSilentPrefix)
{
    nd4::OutputBuffer producer;
    nd4::InputBuffer input;
    input.SetSource(&producer);
    EXPECT_TRUE(input.IsSilent(256));
    // With 64 silent samples a block of 64 is silent, but one of 65 reaches a sample that may not
    // be.
    producer.silentPrefix = 64;
    EXPECT_TRUE(input.IsSilent(64));
    EXPECT_FALSE(input.IsSilent(65));
}

TEST(InputBuffer, HybridInputFedByAValue)
{
    nd4::OutputBuffer producer(nullptr, nullptr, 1.0f);
    nd4::HybridInputBuffer input;
    ASSERT_TRUE(input.hybrid);
    input.SetSource(&producer);
    ASSERT_EQ(producer.consumerCount, 1u);

    float held = 3.0f;
    // Setting the value source is repeated for every block, so only the first call may lower the
    // producer's count.
    for (int block = 0; block < 5; ++block)
    {
        input.SetVarSource(&held);
    }
    EXPECT_EQ(producer.consumerCount, 0u); // dropped exactly once
    EXPECT_EQ(input.source, input.defaultSource);
    EXPECT_FALSE(input.IsAudioConnected());
    EXPECT_TRUE(input.IsFedByValue());
    EXPECT_EQ(input.FedValue(), 3.0f);
    EXPECT_EQ(input.ReadStep(), 0u);
    EXPECT_EQ(input.Samples()[0], 3.0f);
    EXPECT_FALSE(input.IsSilent(256));
    // The input keeps a pointer to the value, so the change shows without another SetVarSource(),
    // and a held 0 counts as silence.
    held = 0.0f;
    EXPECT_TRUE(input.IsSilent(256));

    input.SetSource(&producer); // back to audio
    EXPECT_FALSE(input.IsFedByValue());
    EXPECT_TRUE(input.IsAudioConnected());
    EXPECT_EQ(producer.consumerCount, 1u);
}

TEST(InputBuffer, PlainInputRefusesAValueSource)
{
    nd4::OutputBuffer producer(nullptr, nullptr, 1.0f);
    nd4::InputBuffer input;
    input.SetSource(&producer);
    float held = 3.0f;
    // The refusal still disconnects: the producer loses its consumer, and the input falls back to
    // the silent buffer.
    const std::string log = CapturedStderrOf([&] { input.SetVarSource(&held); });
    EXPECT_EQ(log, kVarSourceMessage);
    EXPECT_EQ(input.source, &nd4::SilentOutputBuffer);
    EXPECT_EQ(input.overridePtr, nullptr);
    EXPECT_FALSE(input.varSource);
    EXPECT_EQ(producer.consumerCount, 0u);
    EXPECT_TRUE(input.IsSilent(256));
}

TEST(InputBuffer, OverridePointerSuppliesSamplesDirectly)
{
    float host[256] = {};
    host[1] = 0.5f;
    nd4::InputBuffer input;
    // The override is used ahead of the source, which is still the silent buffer here, and the
    // input counts as connected.
    input.overridePtr = host;
    EXPECT_EQ(input.Samples(), host);
    EXPECT_TRUE(input.IsAudioConnected());
}

TEST(InputBuffer, ForwardChainReadsTheLastInput)
{
    nd4::OutputBuffer producer(nullptr, nullptr, 1.0f);
    nd4::HybridInputBuffer outer;
    nd4::InputBuffer middle, inner;
    // The chain is followed at each read, so inner sees what is connected to outer later on.
    inner.Forward(&middle);
    middle.Forward(&outer);

    EXPECT_EQ(inner.Samples(), nd4::SilentOutputBuffer.samples);
    EXPECT_FALSE(inner.IsAudioConnected());

    outer.SetSource(&producer);
    EXPECT_EQ(inner.Samples(), producer.samples);
    EXPECT_TRUE(inner.IsAudioConnected());
    EXPECT_EQ(inner.ReadStep(), 1u);

    float held = 2.0f;
    outer.SetVarSource(&held);
    EXPECT_TRUE(inner.IsFedByValue()); // the resolved input is hybrid, not the forwarding one
    EXPECT_EQ(inner.Samples()[0], 2.0f);
    EXPECT_EQ(inner.ReadStep(), 0u);

    outer.ResetSource();
    // With outer reset, the end of the chain is the silent buffer again, though both forwards are
    // still in place.
    EXPECT_EQ(inner.Samples(), nd4::SilentOutputBuffer.samples);
    EXPECT_TRUE(inner.IsSilent(256));
}

TEST(InputBuffer, ConnectingAForwardingInputEndsTheForward)
{
    nd4::OutputBuffer producer(nullptr, nullptr, 1.0f);
    float held = 1.0f;
    nd4::HybridInputBuffer shared;

    // One input for each call that must end a forward: SetSource(), SetVarSource() and
    // ResetSource().
    nd4::HybridInputBuffer viaSetSource, viaVarSource, viaReset;
    viaSetSource.Forward(&shared);
    viaVarSource.Forward(&shared);
    viaReset.Forward(&shared);

    viaSetSource.SetSource(&producer);
    viaVarSource.SetVarSource(&held);
    viaReset.ResetSource();

    EXPECT_EQ(viaSetSource.forward, nullptr);
    EXPECT_EQ(viaVarSource.forward, nullptr);
    EXPECT_EQ(viaReset.forward, nullptr);
    EXPECT_EQ(viaSetSource.Samples(), producer.samples);
    // Compares addresses: the samples are the held variable itself, not a copy.
    EXPECT_EQ(viaVarSource.Samples(), &held);
}

} // namespace
