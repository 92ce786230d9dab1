// Cost of one internal block of the clock, LFO and ADSR: the DSP object alone, and the module in a graph (input
// gathering included). Arguments: sample rate; blocks are floor(0.0005 x rate) frames.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "duredod4/modules/adsr.h"
#include "duredod4/modules/clock.h"
#include "duredod4/modules/lfo.h"

namespace
{

std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
}

/** A gate that opens for `on` blocks out of every `period`, so envelopes pass through every stage. */
float GateAt(std::size_t block, std::size_t period, std::size_t on)
{
    return block % period < on ? 10.0f : 0.0f;
}

void ClockDsp(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::Clock clock(rate);
    clock.inPlay.value = 10.0f;
    clock.inSwing.value = 2.0f;
    const std::size_t frames = BlockLength(rate);
    for (auto _ : state)
    {
        clock.Process(frames);
        benchmark::DoNotOptimize(clock.outClock.value);
    }
}

void LfoDsp(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::LFO lfo(rate);
    lfo.inFrequency.value = 3.0f;
    lfo.inPulseWidth.value = 3.0f;
    lfo.inRandom.value = 5.0f;
    const std::size_t frames = BlockLength(rate);
    for (auto _ : state)
    {
        lfo.Process(frames);
        benchmark::DoNotOptimize(lfo.outSine.value);
    }
}

void AdsrDsp(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::ADSR adsr(rate);
    adsr.inSustain.value = 5.0f;
    adsr.inLinExp.value = 1.0f;
    const std::size_t frames = BlockLength(rate);
    std::size_t block = 0;
    for (auto _ : state)
    {
        adsr.inGate.value = GateAt(block++, 4000, 2500);
        adsr.Process(frames);
        benchmark::DoNotOptimize(adsr.outEnvelope.value);
    }
}

/** The module alone in a graph, run through the graph's block processing. */
void InGraph(benchmark::State& state, const std::string& type, const char* gate)
{
    Voltarium::SynthState graph(static_cast<float>(state.range(0)));
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(type, graph);
    if (module == nullptr)
    {
        state.SkipWithError("module type not registered");
        return;
    }
    module->Release();
    if (module->HasCVInput("inPlay"))
        module->SetInputValue("inPlay", 10.0f);
    float* gateValue = gate != nullptr ? module->GetCVInputValuePointer(gate) : nullptr;
    std::size_t block = 0;
    for (auto _ : state)
    {
        if (gateValue != nullptr)
            *gateValue = GateAt(block++, 4000, 2500);
        graph.RenderBlock();
    }
}

void ClockInGraph(benchmark::State& state)
{
    InGraph(state, "Clock", nullptr);
}

void MasterClockInGraph(benchmark::State& state)
{
    InGraph(state, "MasterClock", nullptr);
}

void LfoInGraph(benchmark::State& state)
{
    InGraph(state, "LFO", nullptr);
}

void AdsrInGraph(benchmark::State& state)
{
    InGraph(state, "ADSR", "inGate");
}

} // namespace

BENCHMARK(ClockDsp)->Arg(44100)->Arg(48000);
BENCHMARK(LfoDsp)->Arg(44100)->Arg(48000);
BENCHMARK(AdsrDsp)->Arg(44100)->Arg(48000);
BENCHMARK(ClockInGraph)->Arg(44100)->Arg(48000);
BENCHMARK(MasterClockInGraph)->Arg(44100)->Arg(48000);
BENCHMARK(LfoInGraph)->Arg(44100)->Arg(48000);
BENCHMARK(AdsrInGraph)->Arg(44100)->Arg(48000);
