/*
 * Pins down what an engine inherits from OrxDSPInterface when it overrides nothing, or only its
 * parameter count. The engines are called directly, with null for the arguments a default should
 * not need.
 */
#include "engine_interface/orx_dsp_interface.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Compiles only as long as the interface has no pure virtual function.
class BareEngine : public OrxDSPInterface
{};

class EngineWithParameters : public OrxDSPInterface
{
public:
    std::uint64_t GetNumParameters() override { return 7; }
};

} // namespace

TEST(OrxDSPInterface, DefaultsDescribeASilentEngineWithoutParameters)
{
    BareEngine engine;
    EXPECT_TRUE(engine.Initialize(48000.0f));
    EXPECT_EQ(engine.GetNumParameters(), 0u);
    EXPECT_EQ(engine.GetNumAutomatedParameters(), 0u);
    EXPECT_EQ(engine.GetParameter(3), 0.0f);
    EXPECT_EQ(engine.GetNumOutputFloats(), 0u);
    EXPECT_EQ(engine.GetOutputFloat(0), 0.0f);
    EXPECT_FALSE(engine.HandlesSamplingRateChange());
    EXPECT_EQ(engine.GetLatency(), 0u);
    for (int code : {10, 11, 2300, 2400, 2500, 12345})
        EXPECT_EQ(engine.SpecialRequest(code, nullptr, nullptr), 0);

    // The buffers start at 1 so that zeros afterwards prove that Process wrote the silence itself.
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    EXPECT_EQ(engine.Process(nullptr, nullptr, nullptr, outputs, 64, 0, 2, nullptr), 0);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(right, std::vector<float>(64, 0.0f));
}

TEST(OrxDSPInterface, DefaultProcessIgnoresMissingOutputs)
{
    BareEngine engine;
    std::vector<float> left(8, 1.0f);
    // One null channel is enough for Process to leave the other alone: left must keep its ones.
    float* oneMissing[] = {left.data(), nullptr};
    EXPECT_EQ(engine.Process(nullptr, nullptr, nullptr, oneMissing, 8, 0, 2, nullptr), 0);
    EXPECT_EQ(engine.Process(nullptr, nullptr, nullptr, nullptr, 8, 0, 2, nullptr), 0);
    EXPECT_EQ(left, std::vector<float>(8, 1.0f));
}

TEST(OrxDSPInterface, AutomatedCountFollowsTheParameterCount)
{
    EngineWithParameters engine;
    // Overriding GetNumParameters alone moves this count from 0 to 7, so the default must go
    // through the virtual call.
    EXPECT_EQ(engine.GetNumAutomatedParameters(), 7u);
}
