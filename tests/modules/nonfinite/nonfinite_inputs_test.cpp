// Every registered module type, every input: a non-finite or absurdly large value on one input never makes an
// output non-finite, and once a non-finite input is an ordinary value again the module sounds as an undisturbed
// twin does. (1e30 is a number: a module may pass it on, and a delay or a slewed knob may take long to forget it.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/module_services.h"
#include "support/module_rig.h"

namespace
{

constexpr float kRate = 48000.0f;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kBadValues[] = {kNaN, kInf, -kInf, 1e30f};

constexpr std::size_t kWarmBlocks = 50;
constexpr std::size_t kBadBlocks = 50;
constexpr std::size_t kRecoveryBlocks = 1000; // half a second at this rate
constexpr std::size_t kCompareBlocks = 200;   // the last ones, where the twins are compared

/** Audio (a 110 Hz sine of 2 V) and CV (a slow triangle of 0..4 V) for every input of the module under test;
    `bad` replaces both while `disturbed` is set. */
class StimulusDsp final : public nd4::Module<StimulusDsp>
{
public:
    explicit StimulusDsp(float rate) : nd4::Module<StimulusDsp>(rate) {}

    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};

    bool disturbed = false;
    float bad = 0.0f;

    void ProcessBlock(std::size_t frames) noexcept
    {
        for (std::size_t i = 0; i < frames; ++i, ++_position)
        {
            const double t = static_cast<double>(_position) / static_cast<double>(sampleRate);
            outAudio.samples[i] = disturbed ? bad : static_cast<float>(2.0 * std::sin(2.0 * M_PI * 110.0 * t));
        }
        outAudio.MarkWritten();
        const double cycle = static_cast<double>(_position) / static_cast<double>(sampleRate) * 0.7;
        const double triangle = 4.0 * std::fabs(2.0 * (cycle - std::floor(cycle + 0.5)));
        outCV.value = disturbed ? bad : static_cast<float>(triangle);
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

private:
    std::uint64_t _position = 0;
};

class Stimulus final : public Voltarium::ModuleWrapper<StimulusDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioOutput("Audio", GetDSP().outAudio);
        DeclareCVOutput("CV", GetDSP().outCV);
    }
};

template <typename Map>
std::vector<std::string> Names(const Map& map)
{
    std::vector<std::string> names;
    for (const auto& [name, id] : map)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

enum class InputKind
{
    Knob,        ///< a CV input's own value, as a host or a script may set it
    CVCable,     ///< a CV input wired to a CV output that carries the value
    Audio,       ///< an audio input wired to an output that carries the value in every sample
    Attenuator,  ///< an audio input's level
    HostAudio    ///< the host's input channels of a module that reads them
};

const char* KindName(InputKind kind)
{
    switch (kind)
    {
    case InputKind::Knob:
        return "knob";
    case InputKind::CVCable:
        return "CV cable";
    case InputKind::Audio:
        return "audio";
    case InputKind::Attenuator:
        return "attenuator";
    case InputKind::HostAudio:
        return "host audio";
    }
    return "?";
}

/** One module of the type with every audio input fed by a stimulus, rendered the way the engine does it, and the
    peak of each output over a stretch of blocks. */
class Bench
{
public:
    Bench(const std::string& type) : module(rig.Create(type)), stimulus(rig.Add<Stimulus>()), odd(rig.Add<Stimulus>())
    {
        for (const std::string& input : Names(module.GetAudioInputs().Names()))
            rig.Connect(stimulus, "outAudio", module, input.c_str());
    }

    /** Moves one input's feed to the second stimulus, which can be disturbed alone. */
    void Isolate(InputKind kind, const std::string& input)
    {
        if (kind == InputKind::Audio)
            rig.Connect(odd, "outAudio", module, input.c_str());
        else if (kind == InputKind::CVCable)
            rig.Connect(odd, "outCV", module, input.c_str());
    }

    void Disturb(InputKind kind, const std::string& input, float bad)
    {
        disturbedHost = kind == InputKind::HostAudio ? bad : 0.0f;
        hostDisturbed = kind == InputKind::HostAudio;
        if (kind == InputKind::Audio || kind == InputKind::CVCable)
        {
            StimulusDsp& dsp = VoltariumTest::DspOf<StimulusDsp>(odd);
            dsp.disturbed = true;
            dsp.bad = bad;
        }
        else if (kind == InputKind::Knob || kind == InputKind::Attenuator)
        {
            saved = kind == InputKind::Knob ? module.GetInputValue(input)
                                            : *module.GetAudioInputAttenuatorPointer(input);
            VoltariumTest::SetNow(module, input.c_str(), bad);
        }
    }

    void Restore(InputKind kind, const std::string& input)
    {
        hostDisturbed = false;
        VoltariumTest::DspOf<StimulusDsp>(odd).disturbed = false;
        if (kind == InputKind::Knob || kind == InputKind::Attenuator)
            VoltariumTest::SetNow(module, input.c_str(), saved);
    }

    /** Renders blocks; false at the first non-finite output, which `where` then names. */
    bool Run(std::size_t blocks, std::string& where)
    {
        for (std::size_t b = 0; b < blocks; ++b)
        {
            FeedHost();
            if (!rig.RunWithHost())
                rig.Run();
            if (!Check(where))
                return false;
        }
        return true;
    }

    std::map<std::string, float> peaks;

private:
    void FeedHost()
    {
        auto* reader = dynamic_cast<Voltarium::AudioInputModule*>(&module);
        if (reader == nullptr)
            return;
        for (std::size_t i = 0; i < rig.BlockLength(); ++i, ++hostPosition)
        {
            const double t = static_cast<double>(hostPosition) / kRate;
            const float x = static_cast<float>(2.0 * std::sin(2.0 * M_PI * 220.0 * t));
            hostIn[0][i] = hostDisturbed ? disturbedHost : x;
            hostIn[1][i] = hostDisturbed ? disturbedHost : -x;
        }
        float* channels[] = {hostIn[0], hostIn[1]};
        reader->SetInputBuffers(channels, 2);
    }

    /** Checks one output value; `compared` outputs also count towards the peaks. */
    bool Note(const std::string& name, float x, std::string& where, bool compared = true)
    {
        if (!std::isfinite(x))
        {
            where = name + " = " + std::to_string(x);
            return false;
        }
        if (!compared)
            return true;
        float& peak = peaks[name];
        peak = std::max(peak, std::fabs(x));
        return true;
    }

    bool Check(std::string& where)
    {
        for (const auto& [name, id] : module.GetCVOutputs().Names())
        {
            if (!Note("CV " + name, *module.GetCVOutputValuePointer(name), where))
                return false;
        }
        for (const auto& [name, id] : module.GetLeds().Names())
        {
            // A lamp lit while disturbed fades slowly, as it should: only its value is checked.
            if (!Note("LED " + name, *module.GetLedValuePointer(name), where, false))
                return false;
        }
        for (const auto& [name, id] : module.GetAudioOutputs().Names())
        {
            const nd4::OutputBuffer& buffer = VoltariumTest::Buffer(module, name.c_str());
            for (std::size_t i = 0; i < rig.BlockLength(); ++i)
            {
                if (!Note("audio " + name, buffer.samples[i], where))
                    return false;
            }
        }
        for (std::size_t i = 0; i < rig.BlockLength(); ++i)
        {
            if (!Note("host left", rig.hostLeft[i], where) || !Note("host right", rig.hostRight[i], where))
                return false;
        }
        return true;
    }

    VoltariumTest::ModuleRig rig{kRate};

public:
    Voltarium::Module& module;

private:
    Voltarium::Module& stimulus;
    Voltarium::Module& odd;
    float saved = 0.0f;
    bool hostDisturbed = false;
    float disturbedHost = 0.0f;
    std::uint64_t hostPosition = 0;
    float hostIn[2][nd4::kAudioBufferSize] = {};
};

struct Case
{
    InputKind kind;
    std::string input;
};

std::vector<Case> CasesOf(Voltarium::Module& module)
{
    std::vector<Case> cases;
    for (const std::string& input : Names(module.GetCVInputs().Names()))
    {
        cases.push_back({InputKind::Knob, input});
        cases.push_back({InputKind::CVCable, input});
    }
    for (const std::string& input : Names(module.GetAudioInputs().Names()))
    {
        cases.push_back({InputKind::Audio, input});
        cases.push_back({InputKind::Attenuator, input});
    }
    if (dynamic_cast<Voltarium::AudioInputModule*>(&module) != nullptr)
        cases.push_back({InputKind::HostAudio, "host"});
    return cases;
}

/** The disturbed module's peaks, once it has recovered, stay within what its twin reached over the whole run and
    near what the twin reaches at the same time: an output that the disturbance left stuck (silent, pinned or
    huge) differs by far more than a changed phase or a different random draw does. */
void ExpectRecovered(const std::map<std::string, float>& disturbed, const std::map<std::string, float>& twinRecent,
                     const std::map<std::string, float>& twinWhole)
{
    for (const auto& [name, peak] : twinRecent)
    {
        const float other = disturbed.at(name);
        const float whole = twinWhole.at(name);
        EXPECT_LE(other, 4.0f * whole + 0.05f) << name << " (twin " << whole << " over the run)";
        EXPECT_GE(other, 0.25f * peak - 0.05f) << name << " (twin " << peak << ")";
    }
}

} // namespace

TEST(NonFiniteInputs, EveryModuleStaysFiniteAndRecovers)
{
    const std::vector<std::string> types = VoltariumTest::RegisteredTypes();
    ASSERT_GT(types.size(), 40u);
    for (const std::string& type : types)
    {
        std::vector<Case> cases;
        {
            Bench probe(type);
            cases = CasesOf(probe.module);
        }
        for (const Case& c : cases)
        {
            for (float bad : kBadValues)
            {
                SCOPED_TRACE(testing::Message() << type << ", " << KindName(c.kind) << " " << c.input << " = " << bad);
                Bench bench(type);
                Bench twin(type);
                bench.Isolate(c.kind, c.input);
                twin.Isolate(c.kind, c.input);
                std::string where;
                std::string twinWhere;
                ASSERT_TRUE(bench.Run(kWarmBlocks, where)) << "before: " << where;
                bench.Disturb(c.kind, c.input, bad);
                if (!bench.Run(kBadBlocks, where))
                {
                    ADD_FAILURE() << "while disturbed: " << where;
                    continue;
                }
                bench.Restore(c.kind, c.input);
                // Noise is drawn from a seed of the system's: no twin sounds the same.
                const bool finiteOnly = std::isfinite(bad) || type == "NoiseSource";
                if (!bench.Run(finiteOnly ? kRecoveryBlocks : kRecoveryBlocks - kCompareBlocks, where))
                {
                    ADD_FAILURE() << "after: " << where;
                    continue;
                }
                if (finiteOnly)
                    continue;
                ASSERT_TRUE(twin.Run(kWarmBlocks + kBadBlocks + kRecoveryBlocks - kCompareBlocks, twinWhere));
                const std::map<std::string, float> twinWhole = twin.peaks;
                bench.peaks.clear();
                twin.peaks.clear();
                if (!bench.Run(kCompareBlocks, where))
                {
                    ADD_FAILURE() << "after: " << where;
                    continue;
                }
                ASSERT_TRUE(twin.Run(kCompareBlocks, twinWhere));
                std::map<std::string, float> whole = twinWhole;
                for (const auto& [name, peak] : twin.peaks)
                    whole[name] = std::max(whole[name], peak);
                ExpectRecovered(bench.peaks, twin.peaks, whole);
            }
        }
    }
}
