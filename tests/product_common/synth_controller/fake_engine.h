#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include <lua.hpp>

#include "engine_interface/lua_table_argument.h"
#include "engine_interface/orx_dsp_interface.h"
#include "engine_interface/orx_parameter_controller_interface.h"
#include "product_common/synth_controller/synth_instance.h"

namespace synth_test
{

/** An engine that plays a constant level and records what reached it. Sized in advance: its audio-thread calls
    never allocate. */
class FakeEngine : public OrxDSPInterface
{
public:
    static constexpr std::size_t kParameters = 4;
    static constexpr std::size_t kMaxEvents = 64;

    float level = 0.5f;
    float parameters[kParameters] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::atomic<int> processCalls{0};
    std::atomic<int> parameterSets{0};
    // Events seen by the last Process call.
    MidiEvent events[kMaxEvents];
    std::size_t eventCount = 0;

    // Field "level" of the last table a script passed with request 2500; -1 when none.
    double tableLevel = -1.0;

    // When set, Process counts the calls during which the audio thread did not hold the hand-over word, and lasts
    // at least this long, so that anyone taking the word from under it has the time to do so.
    const SynthInstance* instance = nullptr;
    std::chrono::microseconds processTime{0};
    std::atomic<int> processedWithoutTheWord{0};

    /** Request 2500 with a table reads its field "level" through the reference and answers 7. */
    int SpecialRequest(int code, void* in, void*) override
    {
        if (code != kRequestCableOpacity || in == nullptr)
            return 0;
        const auto* table = static_cast<LuaTableArgument*>(in);
        lua_rawgeti(table->L, LUA_REGISTRYINDEX, table->reference);
        lua_getfield(table->L, -1, "level");
        tableLevel = lua_tonumber(table->L, -1);
        lua_pop(table->L, 2);
        return 7;
    }

    std::uint64_t GetNumParameters() override { return kParameters; }
    std::uint64_t GetNumAutomatedParameters() override { return kParameters; }
    float GetParameter(std::uint64_t i) override { return i < kParameters ? parameters[i] : 0.0f; }
    void SetParameter(std::uint64_t i, float value) override
    {
        if (i < kParameters)
            parameters[i] = value;
        parameterSets.fetch_add(1);
    }

    std::int64_t Process(MidiEventList* midi, void*, float**, float** outputs, std::uint64_t frames, std::uint64_t,
                         std::uint64_t outputCount, ProcessTimeInfo*) noexcept override
    {
        const auto start = std::chrono::steady_clock::now();
        CheckTheWord();
        eventCount = 0;
        for (std::uint64_t i = 0; midi != nullptr && i < midi->GetCount() && eventCount < kMaxEvents; ++i)
            if (midi->At(i).frame < frames)
                events[eventCount++] = midi->At(i);
        for (std::uint64_t c = 0; c < outputCount; ++c)
            for (std::uint64_t j = 0; j < frames; ++j)
                outputs[c][j] = level;
        processCalls.fetch_add(1);
        while (std::chrono::steady_clock::now() - start < processTime)
            CheckTheWord();
        CheckTheWord();
        return 0;
    }

private:
    void CheckTheWord() noexcept
    {
        if (instance != nullptr && instance->GetHandOver() != SynthInstance::kAudio)
            processedWithoutTheWord.fetch_add(1);
    }
};

/** Plain values in an array; no host behind it. */
class FakeParameters : public OrxParameterControllerInterface
{
public:
    std::atomic<float> values[FakeEngine::kParameters] = {};

    void SetParameter(std::uint64_t i, float value) override
    {
        if (i < FakeEngine::kParameters)
            values[i].store(value);
    }
    float GetParameter(std::uint64_t i) override { return i < FakeEngine::kParameters ? values[i].load() : 0.0f; }
};

/** A stereo slice buffer of up to 512 frames. */
struct Buffers
{
    std::vector<float> left = std::vector<float>(512), right = std::vector<float>(512);
    float* channels[2] = {left.data(), right.data()};
};

} // namespace synth_test
