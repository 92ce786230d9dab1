/*
 * Checks what the module base does around a concrete class: passing on process calls, changing the
 * sample rate, resetting and answering messages. The concrete class appends a letter or word to a
 * string in each hook, so one string comparison checks both which hooks ran and in what order. A
 * rate change runs the prepare hook and then a reset, and a reset makes the inputs count as unread
 * again.
 */
#include "duredod4/duredod4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Records the order of the slots the base calls.
class Recorder final : public nd4::Module<Recorder>
{
public:
    nd4::InputVar inLevel{this, "inLevel", 1.0f};
    nd4::InputVar inGate{this, "inGate", 0.0f};
    nd4::OutputVar outValue{this, "outValue", 0.0f};

    std::string calls;
    std::size_t lastFrames = 0;

    explicit Recorder(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t frames) noexcept
    {
        calls += "P";
        lastFrames = frames;
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept
    {
        calls += "A";
        lastFrames = frames;
    }
    // The rate is part of the text, which shows that the base has stored the new sampleRate before
    // it calls this hook.
    void PrepareForSampleRate() override { calls += "prepare@" + std::to_string(int(sampleRate)) + ";"; }
    void ResetState() override { calls += "resetState;"; }
};

// Brings the module into the state after its first block: reading an input drops its
// firstReadMarker to 0, and the flag is cleared by hand. Without this, a marker or flag left from
// construction would look like the effect of a reset.
void ReadAll(Recorder& module)
{
    module.inLevel.Read();
    module.inGate.Read();
    module.resetPending = false;
}

TEST(ModuleBase, ProcessEntriesEndInTheConcreteClass)
{
    Recorder module(44100.0f);
    nd4::ModuleBase& base = module;
    // Called through the base reference, to show that the call is dispatched to the concrete class
    // with the frame count unchanged.
    base.Process(22);
    EXPECT_EQ(module.lastFrames, 22u);
    base.ProcessAlternate(7);
    EXPECT_EQ(module.lastFrames, 7u);
    EXPECT_EQ(module.calls, "PA");
}

TEST(ModuleBase, SameRateChangesNothing)
{
    // NaN compares unequal to any number, so a plain "differs from the current rate" test would
    // accept it. It must be ignored like an unchanged rate.
    for (float rate : {44100.0f, std::nanf("")})
    {
        Recorder module(44100.0f);
        ReadAll(module);
        module.SetSampleRate(rate);
        EXPECT_EQ(module.calls, "");
        EXPECT_EQ(module.sampleRate, 44100.0f);
        EXPECT_FALSE(module.resetPending);
        EXPECT_EQ(module.inLevel.firstReadMarker, 0.0f);
    }
}

TEST(ModuleBase, NewRatePreparesThenResets)
{
    Recorder module(44100.0f);
    ReadAll(module);
    module.SetSampleRate(48000.0f);
    EXPECT_EQ(module.sampleRate, 48000.0f);
    EXPECT_EQ(module.calls, "prepare@48000;resetState;");
    EXPECT_TRUE(module.resetPending);
    EXPECT_EQ(module.inLevel.firstReadMarker, 1.0f);
    EXPECT_EQ(module.inGate.firstReadMarker, 1.0f);
}

TEST(ModuleBase, ResetKeepsValuesAndConnections)
{
    Recorder module(44100.0f);
    // The input holds just a pointer to this value, so the value has to live as long as the input
    // may read it.
    const float wired = 3.0f;
    module.inLevel.source = &wired;
    module.inLevel.Read();
    module.outValue.value = 4.0f;
    module.Reset();
    EXPECT_TRUE(module.resetPending);
    EXPECT_EQ(module.inLevel.firstReadMarker, 1.0f);
    EXPECT_EQ(module.inLevel.source, &wired);
    EXPECT_EQ(module.inLevel.lastValue, 3.0f);
    EXPECT_EQ(module.outValue.value, 4.0f);
    // A reset without a rate change must not run the prepare hook.
    EXPECT_EQ(module.calls, "resetState;");
}

TEST(ModuleBase, BaseAnswersNoRequest)
{
    Recorder module(44100.0f);
    float* channels[2] = {};
    // The result 0 means that the request was not handled; even the predefined keys get it from a
    // class that does not override Message.
    EXPECT_EQ(module.Message(nd4::kSetOutputBuffersKey, 2.0, channels), 0);
    EXPECT_EQ(module.Message("anything", 0.0, nullptr), 0);
    EXPECT_TRUE(nd4::IsMessageKey("io.setInputBuffers", nd4::kSetInputBuffersKey));
    // Keys are compared with regard to case, and a null key matches nothing.
    EXPECT_FALSE(nd4::IsMessageKey("io.SetInputBuffers", nd4::kSetInputBuffersKey));
    EXPECT_FALSE(nd4::IsMessageKey(nullptr, nd4::kSetInputBuffersKey));
}

} // namespace
