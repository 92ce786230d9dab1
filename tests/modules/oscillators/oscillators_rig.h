#pragma once

// The shared module rig, plus collecting an audio output over several blocks.

#include <vector>

#include "support/module_rig.h"

namespace OscillatorsTest
{

class Rig : public VoltariumTest::ModuleRig
{
public:
    using ModuleRig::ModuleRig;

    /** Renders `blocks` blocks and collects the samples of one audio output. */
    std::vector<float> Collect(const nd4::OutputBuffer& output, std::size_t blocks)
    {
        std::vector<float> samples;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            state.RenderBlock();
            samples.insert(samples.end(), output.samples, output.samples + state.GetBlockLength());
        }
        return samples;
    }
};

using VoltariumTest::DspOf;

} // namespace OscillatorsTest
