// Reading and writing a patch-like Llon text of about 1 MB.

#include "core/llon/llon.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace
{

using orx::Llon;

// Module records shaped like a saved patch: named values, compact CV arrays and attenuator tables, and compact
// connection records.
Llon MakePatch(std::size_t targetBytes)
{
    Llon patch = Llon::MakeTable();
    // One string value that itself holds quotes and line breaks, not a nested table.
    patch.Index("version") = Llon("{\n  programVersion = \"1.0.0\",\n}");
    // Index hands back references into patch, so what the loop appends through modules and
    // connections grows patch itself and with it the size the loop tests.
    Llon& modules = patch.Index("modules");
    modules = Llon::MakeTable();
    Llon& connections = patch.Index("connections");
    connections = Llon::MakeTable();

    // Serializing the whole patch to measure it is costly, so the size is tested once per batch of
    // 64 records. The text therefore ends at or above targetBytes, by less than one batch.
    for (int id = 0; patch.Serialize().size() < targetBytes; id += 64)
    {
        for (int i = id; i < id + 64; ++i)
        {
            Llon record = Llon::MakeTable();
            record.Index("id") = Llon(static_cast<double>(1000 + i));
            record.Index("type") = Llon(i % 3 == 0 ? "ClassicOscillator" : "StereoLadderFilter");
            record.Index("row") = Llon(static_cast<double>(i % 8));
            // Runs from 0 to 1199 and wraps: i = 32 gives 1184, i = 33 gives 1221 % 1200 = 21.
            record.Index("x") = Llon(static_cast<double>(i * 37 % 1200));
            Llon& values = record.Index("values");
            values = Llon::MakeTable();
            for (int v = 0; v < 6; ++v)
            {
                // The second element differs from record to record, for example 1/3 at i = 0 and
                // 1/4 at i = 1, so the text is not one record repeated. The + 3 keeps the divisor
                // above zero.
                Llon cv(Llon::FloatVector{0.1f * static_cast<float>(v), 1.0f / static_cast<float>(i + 3), 0.0f, 0.0f,
                                          -2.5f});
                // Set before the assignment below, which stores the finished value in the record.
                cv.compact = true;
                values.Index("inCV" + std::to_string(v)) = cv;
            }
            Llon attenuators(Llon::FloatMap{{"inCV0", 0.5f}, {"inCV1", 1.0f}, {"inCV2", 0.333f}});
            attenuators.compact = true;
            record.Index("attenuators") = attenuators;
            record.Index("label") = Llon("Module \"" + std::to_string(i) + "\"\n");
            modules.Append(record);

            Llon connection = Llon::MakeTable();
            // Four positional entries link each record to the next one: i = 0 gives 1000,
            // outAudio1, 1001, inAudio1.
            connection.Append(Llon(static_cast<double>(1000 + i)));
            connection.Append(Llon("outAudio1"));
            connection.Append(Llon(static_cast<double>(1001 + i)));
            connection.Append(Llon("inAudio1"));
            connection.compact = true;
            connections.Append(connection);
        }
    }
    return patch;
}

const Llon& Patch()
{
    // Built on the first call and then shared by all four benchmarks; 1 << 20 is 1,048,576 bytes.
    static const Llon patch = MakePatch(1 << 20);
    return patch;
}

const std::string& PatchText()
{
    static const std::string text = Patch().Serialize();
    return text;
}

void BM_WriteString(benchmark::State& state)
{
    PatchText(); // built before timing starts
    for (auto _ : state)
        benchmark::DoNotOptimize(Patch().Serialize());
    // Each iteration handles the whole text once, so the byte total is iterations times its
    // length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PatchText().size()));
}
BENCHMARK(BM_WriteString)->Unit(benchmark::kMillisecond);

void BM_WriteStream(benchmark::State& state)
{
    PatchText(); // built before timing starts
    for (auto _ : state)
    {
        // A new stream for each iteration starts empty; making and destroying it is part of the
        // measured time.
        std::ostringstream out;
        Patch().Serialize(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PatchText().size()));
}
BENCHMARK(BM_WriteStream)->Unit(benchmark::kMillisecond);

void BM_ReadString(benchmark::State& state)
{
    PatchText(); // built before timing starts
    // The view reads the shared text in place, so no copy of the input is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(Llon::Deserialize(std::string_view(PatchText())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PatchText().size()));
}
BENCHMARK(BM_ReadString)->Unit(benchmark::kMillisecond);

void BM_ReadStream(benchmark::State& state)
{
    PatchText(); // built before timing starts
    for (auto _ : state)
    {
        // The stream takes its own copy of the text, so this time includes copying about 1 MB,
        // unlike BM_ReadString.
        std::istringstream in(PatchText());
        benchmark::DoNotOptimize(Llon::Deserialize(in));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PatchText().size()));
}
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond);

} // namespace
