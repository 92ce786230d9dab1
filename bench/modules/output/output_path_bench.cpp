// Cost of one internal block of the fixed output path: Output module (four channels, master volume), output
// limiter and host output. First the three DSP objects chained directly, then the same modules in a graph, fed
// by a voltage source, with the engine's per-block host-buffer request and input gathering. Argument: sample
// rate; blocks are floor(0.0005 x rate) frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "duredod4/modules/internal_stereo_audio_out.h"
#include "duredod4/ports/messages.h"
#include "duredod4/modules/output_level_limiter.h"
#include "duredod4/modules/stereo_audio_out_with_mixer.h"

namespace
{

std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
}

/** The three DSP objects wired as the document wires their modules, with loud sines on all four channels so that
    the limiter works on every sample. */
struct DspChain
{
    nd4::StereoAudioOutWithMixer<4> output;
    nd4::OutputLevelLimiter<2> limiter;
    nd4::InternalStereoAudioOut host;
    nd4::OutputBuffer sources[4];
    float hostLeft[256] = {};
    float hostRight[256] = {};

    explicit DspChain(float rate) : output(rate), limiter(rate), host(rate)
    {
        for (std::size_t n = 0; n < 4; ++n)
        {
            for (std::size_t i = 0; i < 256; ++i)
            {
                sources[n].samples[i] = 20.0f * std::sin(0.05f * static_cast<float>(i * (n + 1)));
            }
            sources[n].MarkWritten();
            output.inAudio[n].SetSource(&sources[n]);
            output.inChannelPan[n].value = -4.0f + 2.5f * static_cast<float>(n);
        }
        limiter.inAudio[0].SetSource(&output.Stage().outAudioLeft);
        limiter.inAudio[1].SetSource(&output.Stage().outAudioRight);
        limiter.inThreshold.value = -0.5f;
        host.inAudioLeft.SetSource(&limiter.outAudio[0]);
        host.inAudioRight.SetSource(&limiter.outAudio[1]);
    }

    void Block(std::size_t frames) noexcept
    {
        float* channels[] = {hostLeft, hostRight};
        host.Message(nd4::kSetOutputBuffersKey, 2.0, channels);
        output.Process(frames);
        limiter.Process(frames);
        host.Process(frames);
    }
};

void OutputPathDsp(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    DspChain chain(rate);
    const std::size_t frames = BlockLength(rate);
    for (auto _ : state)
    {
        chain.Block(frames);
        benchmark::DoNotOptimize(chain.hostLeft[frames - 1]);
    }
}

/** As above, with every pan and the master volume moving each block: the ramped paths. */
void OutputPathDspMoving(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    DspChain chain(rate);
    const std::size_t frames = BlockLength(rate);
    std::size_t block = 0;
    for (auto _ : state)
    {
        const float wobble = static_cast<float>(block++ % 64) / 16.0f - 2.0f;
        for (nd4::InputVar& pan : chain.output.inChannelPan)
        {
            pan.value = wobble;
        }
        chain.output.Stage().inGain.value = 5.0f + wobble;
        chain.Block(frames);
        benchmark::DoNotOptimize(chain.hostLeft[frames - 1]);
    }
}

Voltarium::Module* Make(Voltarium::SynthState& graph, const std::string& type)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(type, graph);
    if (module != nullptr)
    {
        module->Release(); // the graph holds it
    }
    return module;
}

/** The modules in a graph, rendered as the engine renders a block: host buffers offered, then every module. */
void OutputPathInGraph(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    Voltarium::SynthState graph(rate);
    Voltarium::Module* source = Make(graph, "Voltage4");
    Voltarium::Module* output = Make(graph, "StereoAudioOut");
    Voltarium::Module* limiter = Make(graph, "InternalOutputLevelLimiter");
    Voltarium::Module* host = Make(graph, "InternalStereoAudioOut");
    if (source == nullptr || output == nullptr || limiter == nullptr || host == nullptr)
    {
        state.SkipWithError("module types not registered");
        return;
    }
    for (int n = 1; n <= 4; ++n)
    {
        const std::string channel = std::to_string(n);
        graph.Connect(source, "outValueUni" + channel, output, "inAudio" + channel, 0);
        source->SetInputValue("inValue" + channel, 10.0f);
    }
    graph.Connect(output, "outAudioLeft", limiter, "inAudio1", 0);
    graph.Connect(output, "outAudioRight", limiter, "inAudio2", 0);
    graph.Connect(limiter, "outAudio1", host, "inAudioLeft", 0);
    graph.Connect(limiter, "outAudio2", host, "inAudioRight", 0);
    graph.Connect(output, "outLimiterPassthrough", limiter, "inActive", 0);
    output->SetInputValue("inLimiterPassthrough", 10.0f);

    float left[256] = {};
    float right[256] = {};
    float* channels[] = {left, right};
    for (auto _ : state)
    {
        graph.OfferOutputBuffers(channels, 2);
        graph.RenderBlock();
        benchmark::DoNotOptimize(left[0]);
    }
}

} // namespace

BENCHMARK(OutputPathDsp)->Arg(44100)->Arg(48000)->Arg(96000);
BENCHMARK(OutputPathDspMoving)->Arg(44100)->Arg(48000)->Arg(96000);
BENCHMARK(OutputPathInGraph)->Arg(44100)->Arg(48000)->Arg(96000);
