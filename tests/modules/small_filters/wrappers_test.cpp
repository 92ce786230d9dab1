// The eight module types as the factory builds them: names, starting values, selector positions, and a single
// cable into "In 1" reaching both outputs through the stereo jacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_factory.h"
#include "support/module_rig.h"

namespace
{

using VoltariumTest::ModuleRig;

// Creates the small filter modules by type name through the factory and checks what a user of the
// rack meets: display names, starting values, selector positions and the stereo jacks. The first
// three tests share one rig across their table rows and only read from newly created modules,
// without running audio. The last one builds a rig per row, patches in a noise source and compares
// the two output channels after running it.
TEST(SmallFilterModules, RegisterUnderTheirKeysWithTheirDisplayNames)
{
    struct Row
    {
        const char* type;
        const char* displayName;
    };
    const Row rows[] = {
        {"MicroLP2Ch", "\u00b5LP (Low-pass)"},       {"MicroHP2Ch", "\u00b5HP (High-pass)"},
        {"MicroBP2Ch", "\u00b5BP (Band-pass)"},      {"MicroNotch2Ch", "\u00b5Notch"},
        {"MicroAP2Ch", "\u00b5AP (All-pass)"},       {"EqFilter2Ch", "Eq Filter"},
        {"ThreeBandSplitter2Ch", "3-band Splitter"}, {"StereoUtil", "Stereo Util"},
    };
    ModuleRig rig;
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(factory.GetNiceNameForTypeName(row.type), row.displayName);
        EXPECT_EQ(rig.Create(row.type).GetStateVersion(), 1u);
    }
}

TEST(SmallFilterModules, StartFromTheirPortDefaultsWithTheFmAttenuatorAtAQuarter)
{
    struct Row
    {
        const char* type;
        const char* input;
        float value;
    };
    // Each row creates its own module and reads one input before anything has set it, so the value
    // is the starting one.
    const Row rows[] = {
        {"MicroLP2Ch", "inCutoff", 1.0f},        {"MicroLP2Ch", "inQ", -0.5f},
        {"MicroLP2Ch", "inSlope", 1.0f},         {"MicroBP2Ch", "inQ", -0.5f},
        {"EqFilter2Ch", "inCutoff", 1.0f},       {"EqFilter2Ch", "inQ", -0.5f},
        {"EqFilter2Ch", "inFilterType", 2.0f},   {"StereoUtil", "inStereoWidth", 2.5f},
        {"StereoUtil", "inBassMono", -8.03136f}, {"ThreeBandSplitter2Ch", "inLowMidFreq", -0.06557556f},
    };
    ModuleRig rig;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.input);
        EXPECT_FLOAT_EQ(rig.Create(row.type).GetInputValue(row.input), row.value);
    }
    for (const char* type : {"MicroLP2Ch", "MicroNotch2Ch", "EqFilter2Ch"})
    {
        const float* attenuator = rig.Create(type).GetAudioInputAttenuatorPointer("inFM");
        // The pointer is dereferenced on the next line, so a missing attenuator has to end the
        // test here.
        ASSERT_NE(attenuator, nullptr) << type;
        // 1.25 is a quarter of 5.
        EXPECT_EQ(*attenuator, 1.25f) << type;
    }
}

TEST(SmallFilterModules, SelectorsOfferEachMembersPositions)
{
    struct Row
    {
        const char* type;
        const char* input;
        std::vector<float> values;
    };
    // The lists are compared in order as well as by content, so 0, 2, 1 for the filter type is a
    // different selector from 0, 1, 2. The band-pass and notch slopes have no position 0.
    const Row rows[] = {{"MicroLP2Ch", "inSlope", {0.0f, 1.0f, 2.0f}},
                        {"MicroAP2Ch", "inSlope", {0.0f, 1.0f, 2.0f}},
                        {"MicroBP2Ch", "inSlope", {1.0f, 2.0f}},
                        {"MicroNotch2Ch", "inSlope", {1.0f, 2.0f}},
                        {"EqFilter2Ch", "inFilterType", {0.0f, 2.0f, 1.0f}}};
    ModuleRig rig;
    for (const Row& row : rows)
    {
        const Voltarium::VarInputDesc* desc = rig.Create(row.type).GetVarInputDesc(row.input);
        ASSERT_NE(desc, nullptr) << row.type;
        EXPECT_EQ(desc->valueList, row.values) << row.type;
    }
}

TEST(SmallFilterModules, OneCableIntoTheFirstInputReachesBothOutputs)
{
    struct Row
    {
        const char* type;
        // Names without the channel digit; the loop below appends 1 and 2, so outAudioLow becomes
        // outAudioLow1 and outAudioLow2.
        std::vector<const char*> outputs;
    };
    const Row rows[] = {{"MicroLP2Ch", {"outAudio"}},
                        {"MicroHP2Ch", {"outAudio"}},
                        {"EqFilter2Ch", {"outAudio"}},
                        {"ThreeBandSplitter2Ch", {"outAudioLow", "outAudioMid", "outAudioHigh"}},
                        {"StereoUtil", {"outAudio"}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        // A fresh rig per row keeps the modules and cables of earlier rows out of the run.
        ModuleRig rig;
        Voltarium::Module& noise = rig.Create("NoiseSource");
        Voltarium::Module& module = rig.Create(row.type);
        // The second input stays without a cable, so whatever the second output carries must come
        // from the first input.
        rig.Connect(noise, "outNoise", module, "inAudio1");
        rig.Run(20);
        for (const char* output : row.outputs)
        {
            const std::string first = std::string(output) + "1";
            const std::string second = std::string(output) + "2";
            bool anySound = false;
            for (std::size_t i = 0; i < rig.BlockLength(); ++i)
            {
                const float left = VoltariumTest::Sample(module, first.c_str(), i);
                // ASSERT ends the test at the first differing sample instead of reporting a
                // failure for every sample in the block.
                ASSERT_EQ(left, VoltariumTest::Sample(module, second.c_str(), i)) << output << " " << i;
                // Two silent outputs would also be equal, so at least one nonzero sample is needed
                // to prove that the noise got through. The flag is reset for each output pair, so
                // a silent band cannot hide behind a sounding one.
                anySound |= left != 0.0f;
            }
            EXPECT_TRUE(anySound) << output;
        }
    }
}

} // namespace
