// The pin lists: naming, channel look-up and the host's pin-properties query.

#include <gtest/gtest.h>

#include <cstring>

#include "core/build_variant.h"
#include "platform/vst2/vst2_properties.h"
#include "product_common/kernel/pin_list.h"

TEST(PinList, NamesStereoPairsThenMonoPins)
{
    // The list starts with an entry of its own so that the comparison below fails if BuildPinList
    // appends to what is there instead of replacing it.
    PinList list{{"old", 1}};
    BuildPinList(list, "Output", 3, 2);
    // Three pairs and two mono pins make 3 * 2 + 2 = 8 channels. The first pin keeps the bare
    // name; later names count channels from 1.
    const PinList expected{{"Output", 2}, {"Output 3/4", 2}, {"Output 5/6", 2}, {"Output 7", 1}, {"Output 8", 1}};
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].channels, expected[i].channels);
    }
    EXPECT_EQ(GetTotalChannelCount(list), 8);
    // Look-ups take a channel counted from 0, so channel 3 is the second half of "Output 3/4", and
    // 8 is already one past the end.
    EXPECT_EQ(FindPinForChannel(list, 3)->name, "Output 3/4");
    EXPECT_EQ(FindPinForChannel(list, 7)->name, "Output 8");
    EXPECT_EQ(FindPinForChannel(list, 8), nullptr);

    BuildPinList(list, "Input", 0, 0);
    EXPECT_TRUE(list.empty());
}

TEST(PinList, AnswersPinProperties)
{
    PinList list;
    BuildPinList(list, "Output", 1, 1);
    struct Case
    {
        std::int32_t declared, index;
        bool answered;
        const char* label;
        std::int32_t flags;
    };
    // The index counts channels, not pins: indexes 0 and 1 both land on the stereo pin, and 2
    // reaches the mono one.
    const Case cases[] = {
        {3, 0, true, "Output", kVstPinIsActive | kVstPinIsStereo},
        {3, 1, true, "Output", kVstPinIsActive | kVstPinIsStereo},
        {3, 2, true, "Output 3", kVstPinIsActive},
        {3, 3, false, "", 0}, // beyond the list
        {2, 2, false, "", 0}, // beyond what the host was told
        {3, -1, false, "", 0},
    };
    for (const Case& c : cases)
    {
        // Zeroed first, so a refused query still shows the empty label and zero flags its case
        // expects.
        VstPinProperties properties{};
        properties.arrangementType = 77;
        EXPECT_EQ(GetPinProperties(list, c.declared, c.index, &properties), c.answered) << c.index;
        EXPECT_STREQ(properties.label, c.label) << c.index;
        EXPECT_EQ(properties.flags, c.flags) << c.index;
        EXPECT_EQ(properties.arrangementType, 77); // left as the host gave it
    }
    EXPECT_FALSE(GetPinProperties(list, 3, 0, nullptr));

    // A 100-character name must be cut to the label's size, with the last byte kept for the
    // terminating zero.
    PinList longName{{std::string(100, 'x'), 2}};
    VstPinProperties properties{};
    ASSERT_TRUE(GetPinProperties(longName, 2, 0, &properties));
    EXPECT_EQ(std::strlen(properties.label), sizeof(properties.label) - 1);
}

TEST(PinList, TheBuildsPins)
{
    EXPECT_EQ(GetTotalChannelCount(GetOutputPins()), 2);
    EXPECT_EQ(GetOutputPins().front().name, "Output");
    if (Voltarium::IsEffectBuild())
    {
        // Asserted rather than expected, since front() on an empty vector is undefined.
        ASSERT_EQ(GetInputPins().size(), 1u);
        EXPECT_EQ(GetInputPins().front().name, "Input");
        EXPECT_EQ(GetInputPins().front().channels, 2);
    }
    else
    {
        EXPECT_TRUE(GetInputPins().empty());
        VstPinProperties properties{};
        EXPECT_FALSE(GetPinProperties(GetInputPins(), 0, 0, &properties));
    }
}
