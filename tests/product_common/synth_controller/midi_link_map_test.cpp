/*
 * Checks how MidiLinkMap ties a controller number and channel to a parameter through a table of
 * 128 values. Links are added, looked up by controller and removed again, and removed links no
 * longer show up in lookups even before Compact() runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "product_common/synth_controller/midi_link_map.h"

namespace
{

std::vector<const MidiLink*> LinksOf(const MidiLinkMap& map, int control)
{
    std::vector<const MidiLink*> links;
    // These pointers refer to the map's own links, so they are used before any Compact().
    map.ForEachLink(control, [&](const MidiLink& link) { links.push_back(&link); });
    return links;
}

} // namespace

TEST(MidiLinkMap, StretchesTheValueListOverTheControllerRange)
{
    MidiLinkMap map;
    const float two[] = {0.0f, 1.0f};
    ASSERT_TRUE(map.Add(7, MidiLinkMap::kAnyChannel, 5, two, 2));
    const auto links = LinksOf(map, 7);
    ASSERT_EQ(links.size(), 1u);
    // Two values split the 128 positions evenly: 0 to 63 take the first, 64 to 127 the second.
    EXPECT_EQ(links[0]->values[0].load(), 0.0f);
    EXPECT_EQ(links[0]->values[63].load(), 0.0f);
    EXPECT_EQ(links[0]->values[64].load(), 1.0f);
    EXPECT_EQ(links[0]->values[127].load(), 1.0f);

    float all[128];
    for (int i = 0; i < 128; ++i)
        all[i] = static_cast<float>(i);
    ASSERT_TRUE(map.Add(MidiLinkMap::kPitchBend, 0, 2, all, 128));
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(LinksOf(map, MidiLinkMap::kPitchBend)[0]->values[i].load(), static_cast<float>(i));
    // A list must hold 1 to 128 values; 129 and 0 are refused.
    EXPECT_FALSE(map.Add(7, 0, 1, all, 129));
    EXPECT_FALSE(map.Add(7, 0, 1, all, 0));
}

TEST(MidiLinkMap, AddingAgainRefillsTheSameLinkEvenWhenRemoved)
{
    MidiLinkMap map;
    const float a[] = {0.25f};
    const float b[] = {0.75f};
    map.Add(1, 3, 2, a, 1);
    map.Remove(1, 3, 2);
    EXPECT_TRUE(LinksOf(map, 1).empty());
    // The same controller, channel and parameter give one link with the new value, and a single
    // value fills every position.
    map.Add(1, 3, 2, b, 1);
    const auto links = LinksOf(map, 1);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->values[100].load(), 0.75f);
}

TEST(MidiLinkMap, RemovalMarksAndCompactFrees)
{
    MidiLinkMap map;
    const float v[] = {1.0f};
    map.Add(10, 0, 1, v, 1);
    map.Add(10, 1, 1, v, 1);
    map.Add(11, 0, 2, v, 1);
    map.Remove(10, 0, 1);
    map.Remove(10, 0, 1); // only one matching link: the second call finds none left
    ASSERT_EQ(LinksOf(map, 10).size(), 1u);
    EXPECT_EQ(LinksOf(map, 10)[0]->channel, 1);

    // Removal by parameter ignores the controller and channel, so the link to parameter 2 stays.
    map.RemoveByParameter(1);
    EXPECT_TRUE(LinksOf(map, 10).empty());
    EXPECT_EQ(LinksOf(map, 11).size(), 1u);
    map.Compact();
    map.RemoveAll();
    EXPECT_TRUE(LinksOf(map, 11).empty());
    map.Compact();
    map.Add(11, 0, 2, v, 1); // a fresh link after compaction
    EXPECT_EQ(LinksOf(map, 11).size(), 1u);
}
