// The engine's own cost per module and block: graphs of trivial modules (empty DSP bodies) in a chain and in a
// fan, rendered through the engine's host call one block at a time.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/module.h"
#include "core/block_processor.h"

namespace
{

constexpr float kRate = 48000.0f;

/** One audio and one CV input, one audio and one CV output, and a body that does nothing. */
class TrivialDsp final : public nd4::Module<TrivialDsp>
{
public:
    explicit TrivialDsp(float rate) : nd4::Module<TrivialDsp>(rate) {}

    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::InputVar inCV{this, "inCV", 0.0f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};

    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

class Trivial final : public Voltarium::ModuleWrapper<TrivialDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioInput("In", GetDSP().inAudio);
        DeclareCVInput("CV", GetDSP().inCV);
        DeclareAudioOutput("Out", GetDSP().outAudio);
        DeclareCVOutput("CV", GetDSP().outCV);
    }
};

/** A terminal module with one audio input and an empty body. */
class TrivialEndDsp final : public nd4::Module<TrivialEndDsp>
{
public:
    explicit TrivialEndDsp(float rate) : nd4::Module<TrivialEndDsp>(rate) {}

    nd4::InputBuffer inAudio{this, "inAudio"};
    bool output = false;

    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}

    int Message(const char* key, double, void*) override
    {
        return output && nd4::IsMessageKey(key, nd4::kSetOutputBuffersKey) ? 1 : 0;
    }
};

class TrivialEnd final : public Voltarium::ModuleWrapper<TrivialEndDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override { DeclareAudioInput("In", GetDSP().inAudio); }
};

template <typename T>
T* Add(Voltarium::SynthState& graph)
{
    T* module = Voltarium::CreateModuleObject<T>(graph);
    graph.AddModule(module);
    module->Release();
    return module;
}

enum Shape
{
    kChain,
    kFan
};

/** n trivial modules: a chain (each feeding the next, the last the output) or a fan (one module feeding n - 1
    terminal ones, one of which takes the output). */
void BuildGraph(Voltarium::SynthState& graph, Shape shape, int n)
{
    if (shape == kChain)
    {
        Voltarium::Module* previous = Add<Trivial>(graph);
        for (int i = 1; i < n - 1; ++i)
        {
            Trivial* next = Add<Trivial>(graph);
            graph.Connect(previous, "outAudio", next, "inAudio", 0);
            graph.Connect(previous, "outCV", next, "inCV", 0);
            previous = next;
        }
        TrivialEnd* end = Add<TrivialEnd>(graph);
        end->GetDSP().output = true;
        graph.Connect(previous, "outAudio", end, "inAudio", 0);
        return;
    }
    Trivial* source = Add<Trivial>(graph);
    for (int i = 1; i < n; ++i)
    {
        TrivialEnd* end = Add<TrivialEnd>(graph);
        end->GetDSP().output = i == 1;
        graph.Connect(source, "outAudio", end, "inAudio", 0);
    }
}

void RenderGraph(benchmark::State& state, Shape shape)
{
    const int n = static_cast<int>(state.range(0));
    Voltarium::BlockProcessor synth;
    synth.Initialize(kRate);
    auto graph = std::make_unique<Voltarium::SynthState>(kRate);
    BuildGraph(*graph, shape, n);
    synth.SetRunningSynthState(graph.get());

    const std::uint64_t block = synth.GetBlockLength();
    std::vector<float> left(block), right(block);
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state)
    {
        synth.Process(nullptr, nullptr, channels, channels, block, 2, 2, nullptr); // exactly one block
        benchmark::DoNotOptimize(left.data());
    }
    synth.SetRunningSynthState(nullptr);
    // Time per module and block.
    state.counters["per_module"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Chain(benchmark::State& state)
{
    RenderGraph(state, kChain);
}

void BM_Fan(benchmark::State& state)
{
    RenderGraph(state, kFan);
}

} // namespace

BENCHMARK(BM_Chain)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Fan)->Arg(10)->Arg(100)->Arg(1000);
