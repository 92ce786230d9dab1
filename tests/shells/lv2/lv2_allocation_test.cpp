// The host's audio-thread call into both LV2 plug-ins: notes, transport positions, control changes, the enable
// switch, blocks from one frame to more than a slice, an input that shares its buffer with an output, without one
// heap call or write. The libraries' allocator calls resolve to this binary's guarded ones.

#include "lv2_host.h"

#include "realtime/allocation_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace lv2_test
{
namespace
{

struct Bundle
{
    const char* name;
    const char* path;
    const char* uri;
    std::uint32_t parameters;
};

const Bundle kBundles[] = {
    {"synth", VOLTARIUM_KX4_LV2_SYNTH, "urn:orrexa:voltarium-kx4:synth", 34},
    {"effect", VOLTARIUM_KX4_LV2_EFFECT, "urn:orrexa:voltarium-kx4:effect", 38},
};

constexpr std::uint32_t kMaxBlock = 4096;

/** Blocks of every kind the host may run, each with events. */
void RunEveryKindOfBlock(Instance& instance, const Bundle& bundle, int round)
{
    std::uint32_t frame = 0;
    for (const std::uint32_t block : {1u, 24u, 64u, 511u, 512u, 2049u, 4096u})
    {
        Event position{block / 2, {}};
        position.beatsPerMinute = 100.0 + round;
        position.speed = 1.0;
        position.bar = frame / 96000.0;
        position.barBeat = 1.5;
        std::vector<Event> events{{0, {0x90, 60, 100}}, position, {block - 1, {0x80, 60, 0}}};
        if (block == 1)
            events = {{0, {0xB0, 1, 64}}};
        for (std::uint32_t p = 0; p < bundle.parameters; p += 5)
            instance.Control(("param_" + std::to_string(p)).c_str()) = static_cast<float>((round + p) % 3) * 0.5f;
        instance.Run(block, events);
        frame += block;
    }
}

TEST(Lv2AudioThread, NeverTouchesTheHeap)
{
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    World world({VOLTARIUM_KX4_LV2_SYNTH, VOLTARIUM_KX4_LV2_EFFECT});
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        Instance instance(world, bundle.uri, 48000.0, kMaxBlock);
        ASSERT_TRUE(instance.Valid()) << instance.Log();
        instance.Activate();
        const bool effect = std::string(bundle.name) == "effect";
        // The host's own parts (its URI map, its symbol lookups) warm up first; the plug-in's first blocks too. The
        // effect's bypass does not: its first long bypassed block must find the room the plug-in prepared.
        for (int round = 0; round < 3; ++round)
            RunEveryKindOfBlock(instance, bundle, round);

        const std::size_t before = realtime::AllocationGuard::Violations();
        for (int round = 5; round < 9; ++round)
        {
            if (effect)
                instance.Control("enabled") = round % 2 == 0 ? 0.0f : 1.0f;
            // The host's own lists and symbol lookups are made outside the guard.
            std::vector<std::uint32_t> ports;
            for (std::uint32_t p = 0; p < bundle.parameters; p += 5)
                ports.push_back(instance.Index(("param_" + std::to_string(p)).c_str()));
            const std::uint32_t blocks[] = {1u, 24u, 64u, 511u, 512u, 2049u, 4096u};
            std::vector<std::vector<Event>> events;
            for (const std::uint32_t block : blocks)
            {
                Event position{block / 2, {}};
                position.beatsPerMinute = 100.0 + round;
                position.speed = round % 2;
                position.bar = round;
                position.barBeat = 0.5;
                events.push_back({{0, {0x90, 60, 100}}, position, {block - 1, {0x80, 60, 0}}});
            }
            const realtime::AllocationGuard guard;
            for (std::size_t b = 0; b < std::size(blocks); ++b)
            {
                for (const std::uint32_t port : ports)
                    instance.Controls()[port] = static_cast<float>((round + port) % 3) * 0.5f;
                instance.Run(blocks[b], events[b]);
            }
        }
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
        instance.Deactivate();
    }
}

} // namespace
} // namespace lv2_test
