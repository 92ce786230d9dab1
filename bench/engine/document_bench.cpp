// Time to build the default document of the build (graph, system modules, rack view with panels, host
// parameter links and fixed path), and to destroy it, on the thread that runs the framework's messages.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <memory>

#include "engine/document.h"
#include "engine/support/build_data_folders.h"

namespace
{

const Voltarium::Document::ProgramInfo kProgram{"Voltarium KX-4", 0x20002};

/** The framework and the build tree's data folders, once for the program. */
void SetUpOnce()
{
    // Left running to the end: shutting the framework down from a static destructor would come after the
    // framework's own statics are gone.
    static juce::ScopedJuceInitialiser_GUI* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    static const bool done = [] {
        EngineTest::UseBuildDataFolders();
        return true;
    }();
    (void)done;
}

/** Cold: glibc hands each build fresh pages, as when a document is built while the old one still lives. Most of
    the time is then the first touch of the output delay's lines (a few MB sized for its longest delay). */
void BuildDefaultDocument(benchmark::State& state)
{
    SetUpOnce();
    for (auto _ : state)
    {
        auto document = std::make_unique<Voltarium::Document>(48000.0, "", nullptr, kProgram);
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildDefaultDocument)->Unit(benchmark::kMillisecond);

/** Warm: the allocator keeps the pages of the last document, so only the building itself is timed. */
void BuildDefaultDocumentWarm(benchmark::State& state)
{
    SetUpOnce();
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    BuildDefaultDocument(state);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
}
BENCHMARK(BuildDefaultDocumentWarm)->Unit(benchmark::kMillisecond);

void DestroyDefaultDocument(benchmark::State& state)
{
    SetUpOnce();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<Voltarium::Document>(48000.0, "", nullptr, kProgram);
        state.ResumeTiming();
        document.reset();
    }
}
BENCHMARK(DestroyDefaultDocument)->Unit(benchmark::kMillisecond);

} // namespace
