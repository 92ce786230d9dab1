// The Turtle writer over a description with texts that Turtle treats specially: what lilv reads back is what was
// written, in any locale.

#include "lv2_host.h"

#include "shells/lv2/turtle/description.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lv2_test
{
namespace
{

using namespace kx4::lv2;

// Writes a bundle from a description made by hand, loads it with lilv, then compares port names,
// defaults and the default state with the originals.
TEST(TurtleWriter, NamesAndThePatchReadBackAsWritten)
{
    const std::filesystem::path bundle = std::filesystem::path(std::getenv("HOME")) / "writer-test.lv2";
    std::filesystem::create_directories(bundle);

    PluginDescription description;
    description.identity = &EffectIdentity();
    description.libraryFileName = "shell.so";
    // PortLayout derives the first parameter's index from these counts, so the 3 has to agree with
    // the number of parameters added below.
    description.counts = {2, 2, 3, true};
    description.audioInputs = {{"in_l", "Input L"}, {"in_r", "Input R"}};
    description.audioOutputs = {{"out_l", "Output L"}, {"out_r", "Output R"}};
    // Covers a quote, a backslash, the triple quote that would end a long Turtle string, a tab, a
    // line break and characters outside ASCII.
    const std::string awkward[] = {"Say \"Hi\"", "Back\\slash \"\"\" and ends", "Grüße\tüber\nZeilen"};
    // 1e-7 shows whether small values survive: with six fixed decimals it would be written as
    // 0.000000.
    const float starts[] = {0.0f, 1e-7f, 0.333333f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        ParameterPort port;
        port.name = awkward[i];
        port.defaultValue = starts[i];
        description.parameters.push_back(port);
    }
    description.defaultPatch = "{\n  name = \"A \\\"quoted\\\" \"\"\" patch\",\n}\n";
    description.hasEditor = true;
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before the world loads it.
    const auto write = [&](const char* file, const std::string& text) { std::ofstream(bundle / file) << text; };
    write("manifest.ttl", ManifestTurtle(description));
    write(kPluginTurtleFile, PluginTurtle(description));
    write(kEditorTurtleFile, EditorTurtle(description));

    World world({bundle.string()});
    const LilvPlugin* plugin = world.Plugin(EffectIdentity().uri);
    ASSERT_NE(plugin, nullptr);
    const std::uint32_t first = PortLayout(description.counts).FirstParameter();
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), first + 3);
    std::vector<float> minimum(first + 3), maximum(first + 3), defaults(first + 3);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        LilvNode* name = lilv_port_get_name(plugin, lilv_plugin_get_port_by_index(plugin, first + i));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(lilv_node_as_string(name), awkward[i]);
        lilv_node_free(name);
        EXPECT_FLOAT_EQ(defaults[first + i], description.parameters[i].defaultValue);
    }

    // The default state reaches a plug-in's restore as the host hands it over.
    LilvState* state = lilv_state_new_from_world(world.Get(), world.Urids().MapFeature(), lilv_plugin_get_uri(plugin));
    ASSERT_NE(state, nullptr);
    // Stands in for the plug-in instance: its address is the handle that restore gets, and it
    // carries the key to ask for and the text received.
    struct Restored
    {
        LV2_URID key;
        std::string text;
        bool found = false;
    } restored{world.Urids().Map(kPatchStateKey), {}};
    // Static so that the extension_data lambda, which has to be a plain function pointer, can
    // return its address without a capture.
    static const LV2_State_Interface kInterface{
        nullptr, [](LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle from, uint32_t,
                    const LV2_Feature* const*) {
            auto* into = static_cast<Restored*>(handle);
            std::size_t size = 0;
            std::uint32_t type = 0;
            std::uint32_t flags = 0;
            // A key that the state lacks gives null, which leaves found false.
            if (const void* value = retrieve(from, into->key, &size, &type, &flags))
            {
                into->found = true;
                into->text.assign(static_cast<const char*>(value), size);
            }
            return LV2_STATE_SUCCESS;
        }};
    LV2_Descriptor descriptor{};
    descriptor.extension_data = [](const char* uri) -> const void* {
        return std::string(uri) == LV2_STATE__interface ? &kInterface : nullptr;
    };
    // Assembled by hand from a descriptor and a handle, with no library loaded. Restoring goes
    // through extension_data, and the null setter below means that no port values are delivered.
    LilvInstance instance{&descriptor, &restored, nullptr};
    lilv_state_restore(state, &instance, nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(restored.found);
    // The stored size counts the terminating null, and assign() keeps it, so the expected text
    // needs one as well.
    EXPECT_EQ(restored.text, description.defaultPatch + std::string(1, '\0'));
    lilv_state_free(state);
}

} // namespace
} // namespace lv2_test
