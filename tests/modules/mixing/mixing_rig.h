#pragma once

// Stand-ins for a DSP object's neighbours: a producer's buffer, an audio input reading an output (which makes the
// output worth a whole block), and a CV value feeding a hybrid input.

#include <gtest/gtest.h>

#include <cstddef>

#include "duredod4/duredod4.h"
#include "support/module_rig.h"

namespace MixingTest
{

using VoltariumTest::DspOf;

constexpr float kRate = 44100.0f;
/** The internal block at 44.1 kHz. */
constexpr std::size_t kBlock = 22;

/** A producer's output buffer. */
struct Source
{
    nd4::OutputBuffer buffer;

    explicit Source(float value = 0.0f)
    {
        Fill([value](std::size_t) { return value; });
    }

    template <typename F>
    void Fill(F f)
    {
        bool silent = true;
        for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
        {
            buffer.samples[i] = f(i);
            silent = silent && buffer.samples[i] == 0.0f;
        }
        buffer.silentPrefix = silent ? nd4::kAudioBufferSize : 0;
    }

    void Feed(nd4::InputBuffer& input) { input.SetSource(&buffer); }
};

/** An audio input of some other module reading `output`, for as long as it lives. */
struct Reader
{
    nd4::InputBuffer input;

    explicit Reader(nd4::OutputBuffer& output) { input.SetSource(&output); }
    ~Reader() { input.ResetSource(); }
};

/** A CV cable into a hybrid input: one value per block. */
struct CvFeed
{
    float value;

    CvFeed(nd4::InputBuffer& input, float v) : value(v) { input.SetVarSource(&value); }
};

/** Marks samples past sample 0, so a test sees whether a block wrote a single frame or the whole block. */
inline void MarkUnwritten(nd4::OutputBuffer& output)
{
    for (std::size_t i = 1; i < nd4::kAudioBufferSize; ++i)
    {
        output.samples[i] = -12345.0f;
    }
}

inline bool WroteSingleFrame(const nd4::OutputBuffer& output)
{
    return output.samples[1] == -12345.0f;
}

} // namespace MixingTest
