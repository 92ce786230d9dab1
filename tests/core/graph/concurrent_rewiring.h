#pragma once

// A graph rendered on one thread while another thread rewires it with every kind of edit: wires of all five
// kinds made and removed, modules added, removed and released, MIDI settings sent. Shared by the graph tests
// (run under the thread sanitizer) and the real-time test (run with the allocation guard).

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "core/graph/graph_test_modules.h"
#include "core/block_processor.h"

namespace GraphTest
{

struct RewiringResult
{
    std::uint64_t blocksRendered = 0;
    std::uint64_t edits = 0;
    std::uint64_t modulesReleased = 0;
};

/** Runs host calls of varying length on the calling thread, at least `hostCalls` of them and on until the other
    thread has made `edits` edits; each Process call goes through `around(call)` so the caller can watch it. Knob
    values are not touched while audio runs. */
template <typename Around>
RewiringResult RunConcurrentRewiring(int hostCalls, std::uint64_t edits, Around around)
{
    constexpr float kRate = 48000.0f;
    Voltarium::BlockProcessor synth;
    synth.Initialize(kRate);
    auto state = std::make_unique<Voltarium::SynthState>(kRate);
    Voltarium::SynthState& graph = *state;

    Sink* sink = Add<Sink>(graph);
    HostIn* hostIn = Add<HostIn>(graph);
    HostMidi* hostMidi = Add<HostMidi>(graph);
    std::vector<Source*> sources;
    std::vector<Pass*> passes;
    std::vector<MidiThru*> midis;
    for (int i = 0; i < 4; ++i)
    {
        sources.push_back(Add<Source>(graph));
        sources.back()->SetInputValue("inValue", 0.1f * static_cast<float>(i + 1));
        passes.push_back(Add<Pass>(graph));
        midis.push_back(Add<MidiThru>(graph));
    }
    graph.Connect(hostIn, "outSignal1", passes[0], "inAudio", 0);
    graph.Connect(passes[0], "outAudio", sink, "inSignal1", 0);
    graph.Connect(hostMidi, "outMidi", midis[0], "inMidi", 0);
    synth.SetRunningSynthState(&graph);

    RewiringResult result;
    std::atomic<std::uint64_t> editCount{0};
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        std::mt19937 rng(1234);
        auto pick = [&](auto& list) { return list[rng() % list.size()]; };
        while (!stop.load(std::memory_order_acquire))
        {
            switch (rng() % 9)
            {
            case 0:
                graph.Connect(pick(sources), "outAudio", pick(passes), "inAudio", 0);
                break;
            case 1:
                graph.Connect(pick(sources), "outCV", pick(passes), "inHybrid", 0);
                break;
            case 2:
                graph.Connect(pick(passes), "outAudio", pick(passes), "inCV", static_cast<std::int64_t>(rng() % 5));
                break;
            case 3:
                graph.Connect(pick(sources), "outCV", pick(passes), "inCV", 0);
                break;
            case 4:
                graph.Connect(pick(midis), "outMidi", pick(midis), "inMidi", 0);
                break;
            case 5:
            case 6: {
                const std::vector<Voltarium::Connection> wires = graph.GetAllConnections();
                if (!wires.empty())
                {
                    const Voltarium::Connection& w = wires[rng() % wires.size()];
                    graph.Disconnect(w.producer, w.output, w.consumer, w.input, w.modulationIndex);
                }
                break;
            }
            case 7: {
                // Replace a module: its wires go, it fades out, and it is freed once the audio side let go.
                const std::size_t index = rng() % passes.size();
                graph.RemoveModule(passes[index]);
                passes[index] = Add<Pass>(graph);
                graph.Connect(passes[index], "outAudio", sink, "inSignal2", 0);
                const std::size_t before = graph.GetModuleCount();
                graph.ReleaseUnusedModules();
                result.modulesReleased += before - graph.GetModuleCount();
                break;
            }
            default: {
                Voltarium::GlobalMidiSettings settings;
                settings.mod1 = static_cast<std::uint8_t>(rng() % 128);
                graph.SetGlobalMidiSettings(settings);
                break;
            }
            }
            editCount.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });

    std::vector<float> left(2048), right(2048);
    MidiEventList midi;
    std::mt19937 sizes(99);
    const std::uint64_t firstBlock = graph.GetBlockCounter();
    for (int call = 0; call < hostCalls || editCount.load(std::memory_order_relaxed) < edits; ++call)
    {
        const std::size_t frames = 1 + sizes() % 512;
        midi.Clear();
        midi.Insert(static_cast<std::uint32_t>(sizes() % frames), 0x90, 60, 100, 0, 0.0f);
        float* channels[] = {left.data(), right.data()};
        around([&] { synth.Process(&midi, nullptr, channels, channels, frames, 2, 2, nullptr); });
    }
    stop.store(true, std::memory_order_release);
    editor.join();
    result.edits = editCount.load();
    result.blocksRendered = graph.GetBlockCounter() - firstBlock;

    synth.SetRunningSynthState(nullptr);
    state.reset();
    return result;
}

} // namespace GraphTest
