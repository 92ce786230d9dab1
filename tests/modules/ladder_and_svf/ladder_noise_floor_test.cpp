// The ladder filter's noise floor, which lets a silent filter break into self-oscillation, must start the same
// way in every filter object wherever it lives in memory: otherwise a patch renders differently in each run.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;

/** Both channels of a filter left to self-oscillate on silent inputs for half a second, interleaved. */
std::vector<float> SelfOscillation(nd4::MultiChannelLadderFilter<2>& dsp)
{
    Source silence;
    dsp.channel1.inAudio.SetSource(&silence.buffer);
    dsp.channel2.inAudio.SetSource(&silence.buffer);
    dsp.inCutoff.value = 2.0f;
    dsp.inEmphasis.value = 10.75f;
    const std::size_t block = BlockLength(kRate);
    std::vector<float> out;
    for (std::size_t done = 0; done < static_cast<std::size_t>(kRate / 2); done += block)
    {
        dsp.Process(block);
        for (std::size_t i = 0; i < block; ++i)
        {
            out.push_back(dsp.channel1.outAudio.samples[i]);
            out.push_back(dsp.channel2.outAudio.samples[i]);
        }
    }
    return out;
}

} // namespace

TEST(LadderNoiseFloor, FiltersAtDifferentAddressesOscillateAlikeAndTheirTwoChannelsApart)
{
    // One on the heap and one on the stack: their addresses differ in every run.
    auto onHeap = std::make_unique<nd4::MultiChannelLadderFilter<2>>(kRate);
    nd4::MultiChannelLadderFilter<2> onStack(kRate);
    const std::vector<float> heapOut = SelfOscillation(*onHeap);
    const std::vector<float> stackOut = SelfOscillation(onStack);

    ASSERT_EQ(heapOut.size(), stackOut.size());
    std::size_t differing = 0;
    std::size_t channelsApart = 0;
    float peak = 0.0f;
    for (std::size_t i = 0; i < heapOut.size(); ++i)
    {
        differing += heapOut[i] != stackOut[i];
        peak = std::fmax(peak, std::fabs(heapOut[i]));
        if (i % 2 == 1)
            channelsApart += heapOut[i] != heapOut[i - 1];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(peak, 1.0f) << "the noise floor started no oscillation";
    // Each channel has its own seed, so the two oscillations are not copies of each other.
    EXPECT_GT(channelsApart, 0u);
}
