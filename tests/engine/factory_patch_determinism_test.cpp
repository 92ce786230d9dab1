// A bounce must sound the same twice: each factory patch of the build, rendered with the same input in separate
// processes (with their own address-space layout), gives the same samples bit for bit. The test runs itself again
// as a child that only renders and prints one hash per patch.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/build_variant.h"
#include "engine/support/document_fixture.h"
#include "engine/synth.h"
#include "engine_interface/midi_event_list.h"

using namespace EngineTest;

namespace
{

constexpr const char* kChildVariable = "VOLTARIUM_RENDER_HASHES_ONLY";
constexpr float kRate = 48000.0f;
constexpr std::uint64_t kHostBlock = 512;
constexpr std::uint64_t kSeconds = 3;

std::uint64_t Fnv1a(std::uint64_t hash, const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &samples[i], sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

/** The same stereo input every time: two detuned ramps, so filters and delays have something to work on. */
void FillInput(float* left, float* right, std::uint64_t start, std::uint64_t frames)
{
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        const std::uint64_t n = start + i;
        left[i] = static_cast<float>(n % 436) / 218.0f - 1.0f;
        right[i] = static_cast<float>(n % 291) / 145.5f - 1.0f;
    }
}

/** Renders the patch for a few seconds: a held note (synth) or the fixed input (effect). Hash of every output
    sample's bits. */
std::uint64_t RenderHash(const std::string& patchText, std::string& failure)
{
    Voltarium::Synth synth;
    testing::internal::CaptureStderr();
    synth.Initialize(kRate);
    std::string in = patchText;
    std::string message;
    const int loaded = synth.SpecialRequest(OrxDSPInterface::kRequestLoadPatch, &in, &message);
    testing::internal::GetCapturedStderr();
    if (loaded != 1)
    {
        failure = "load answered " + std::to_string(loaded) + ": " + message;
        synth.Terminate();
        return 0;
    }

    std::vector<float> inLeft(kHostBlock), inRight(kHostBlock), outLeft(kHostBlock), outRight(kHostBlock);
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    MidiEventList midi;
    std::uint64_t hash = 14695981039346656037ull;
    const std::uint64_t total = static_cast<std::uint64_t>(kRate) * kSeconds;
    for (std::uint64_t done = 0; done < total; done += kHostBlock)
    {
        midi.Clear();
        if (done == 0)
            midi.Insert(10, 0x90, 45, 100, 0, 0.0f);
        if (done <= total / 2 && total / 2 < done + kHostBlock)
            midi.Insert(static_cast<std::uint32_t>(total / 2 - done), 0x80, 45, 64, 0, 0.0f);
        FillInput(inLeft.data(), inRight.data(), done, kHostBlock);
        synth.Process(&midi, nullptr, inputs, outputs, kHostBlock, 2, 2, nullptr);
        hash = Fnv1a(hash, outLeft.data(), kHostBlock);
        hash = Fnv1a(hash, outRight.data(), kHostBlock);
    }
    synth.Terminate();
    return hash;
}

/** The factory patches of this build, by name. */
std::map<std::string, std::string> ReadFactoryPatches()
{
    const juce::File folder = juce::File(VOLTARIUM_DATA_DIR)
                                  .getChildFile("Patches")
                                  .getChildFile(Voltarium::IsEffectBuild() ? "Effect" : "Synth");
    std::map<std::string, std::string> patches;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*.llon"))
        patches[file.getFileNameWithoutExtension().toStdString()] = file.loadFileAsString().toStdString();
    return patches;
}

/** "name hash" lines, one per patch. */
std::string HashLines()
{
    std::ostringstream lines;
    for (const auto& [name, text] : ReadFactoryPatches())
    {
        std::string failure;
        const std::uint64_t hash = RenderHash(text, failure);
        lines << name << ' ' << (failure.empty() ? std::to_string(hash) : "failed:" + failure) << '\n';
    }
    return lines.str();
}

std::map<std::string, std::string> ParseHashLines(const std::string& text)
{
    std::map<std::string, std::string> hashes;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        const auto space = line.find(' ');
        if (line.rfind("hash:", 0) == 0 && space != std::string::npos)
            hashes[line.substr(5, space - 5)] = line.substr(space + 1);
    }
    return hashes;
}

/** This test binary run again, rendering only; its hashes by patch name. */
std::map<std::string, std::string> ChildHashes(std::string& output)
{
    // JUCE names the file its own code lives in, which for a test linked to JUCE as a shared library is that library.
    const juce::File self("/proc/self/exe");
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    setenv(kChildVariable, "1", 1);
    juce::ChildProcess child;
    const bool started = child.start(juce::StringArray{self.getFullPathName(),
                                                       juce::String("--gtest_filter=") + test->test_suite_name() +
                                                           "." + test->name()},
                                     juce::ChildProcess::wantStdOut);
    unsetenv(kChildVariable);
    if (!started)
        return {};
    output = child.readAllProcessOutput().toStdString();
    child.waitForProcessToFinish(60000);
    return ParseHashLines(output);
}

class FactoryPatches : public DocumentTest
{
};

} // namespace

TEST_F(FactoryPatches, RenderTheSameSamplesInEveryProcess)
{
    if (std::getenv(kChildVariable) != nullptr)
    {
        std::istringstream lines(HashLines());
        for (std::string line; std::getline(lines, line);)
            std::cout << "hash:" << line << '\n';
        std::cout.flush();
        return;
    }

    const std::map<std::string, std::string> patches = ReadFactoryPatches();
    ASSERT_GE(patches.size(), 3u) << "factory patches missing from " << VOLTARIUM_DATA_DIR;
    // Rendered here and in two fresh processes: the layout of memory differs between all three.
    const std::map<std::string, std::string> here = ParseHashLines([] {
        std::string tagged;
        std::istringstream lines(HashLines());
        for (std::string line; std::getline(lines, line);)
            tagged += "hash:" + line + '\n';
        return tagged;
    }());
    std::string firstOutput, secondOutput;
    const std::map<std::string, std::string> first = ChildHashes(firstOutput);
    const std::map<std::string, std::string> second = ChildHashes(secondOutput);
    ASSERT_EQ(first.size(), patches.size()) << firstOutput;
    ASSERT_EQ(second.size(), patches.size()) << secondOutput;
    for (const auto& [name, hash] : here)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(hash.rfind("failed:", 0), std::string::npos) << hash;
        EXPECT_EQ(first.at(name), hash);
        EXPECT_EQ(second.at(name), hash);
    }
}
