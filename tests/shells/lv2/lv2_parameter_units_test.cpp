// The control ports as a musician reads them: each host parameter's range, default, unit and kind in the Turtle; port
// values in those units reaching the modules as the editor shows them; and a session saved while the ports carried
// normalised values loading with the same patch.

#include "lv2_host.h"
#include "support/host_parameter_table.h"

#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace lv2_units_test
{
namespace
{

using lv2_test::Instance;
using lv2_test::World;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;
using kx4::testing::HostParameterRow;

/** The LV2 unit a row's unit stands for: a units: symbol, or the symbol of a unit of our own. */
std::string Lv2Unit(const HostParameterRow& row)
{
    if (row.unit == "dB")
        return "db";
    if (row.unit == "%")
        return "pc";
    if (row.unit == "BPM")
        return "bpm";
    return row.unit;
}

std::string KindOf(const HostParameterRow& row)
{
    if (row.spare)
        return "notOnGUI, notAutomatic";
    if (row.isSwitch)
        return "toggled";
    if (row.steps > 0)
        return "integer, enumeration (" + std::to_string(row.steps) + " points)";
    return row.logarithmic ? "logarithmic" : "linear";
}

struct Bundle
{
    const char* name;
    const char* uri;
    bool effect;
};

const Bundle kBundles[] = {{"synth", "urn:orrexa:voltarium-kx4:synth", false},
                           {"effect", "urn:orrexa:voltarium-kx4:effect", true}};

class Lv2Units : public ::testing::Test
{
protected:
    Lv2Units() { setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1); }

    bool Has(const LilvPlugin* plugin, const LilvPort* port, const char* property)
    {
        return lilv_port_has_property(plugin, port, world_.Node(property));
    }

    /** The port's unit: its units: symbol, the symbol of a unit of its own, or empty. */
    std::string UnitOf(const LilvPlugin* plugin, const LilvPort* port)
    {
        LilvNodes* units = lilv_port_get_value(plugin, port, world_.Node(LV2_UNITS__unit));
        std::string unit;
        if (units != nullptr && lilv_nodes_size(units) == 1)
        {
            const LilvNode* node = lilv_nodes_get_first(units);
            if (lilv_node_is_uri(node))
            {
                unit = lilv_node_as_uri(node);
                unit = unit.substr(unit.find('#') + 1);
            }
            else if (LilvNode* symbol = lilv_world_get(world_.Get(), node, world_.Node(LV2_UNITS__symbol), nullptr))
            {
                unit = lilv_node_as_string(symbol);
                lilv_node_free(symbol);
            }
        }
        lilv_nodes_free(units);
        return unit;
    }

    World world_{{VOLTARIUM_KX4_LV2_SYNTH, VOLTARIUM_KX4_LV2_EFFECT}};
};

TEST_F(Lv2Units, EveryControlReadsInItsUnits)
{
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        const LilvPlugin* plugin = world_.Plugin(bundle.uri);
        ASSERT_NE(plugin, nullptr);
        const std::vector<HostParameterRow> rows = kx4::testing::ExpectedHostParameters(bundle.effect);
        std::cout << "LV2 " << bundle.name << ": index | name | unit | minimum | maximum | default | properties\n";
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const HostParameterRow& row = rows[i];
            const std::string symbol = "param_" + std::to_string(i);
            SCOPED_TRACE(symbol + " " + row.name);
            LilvNode* symbolNode = lilv_new_string(world_.Get(), symbol.c_str());
            const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbolNode);
            lilv_node_free(symbolNode);
            ASSERT_NE(port, nullptr);

            LilvNode* name = lilv_port_get_name(plugin, port);
            EXPECT_EQ(lilv_node_as_string(name), row.name);
            lilv_node_free(name);
            LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
            lilv_port_get_range(plugin, port, &defaultValue, &minimum, &maximum);
            ASSERT_TRUE(defaultValue != nullptr && minimum != nullptr && maximum != nullptr);
            EXPECT_NEAR(lilv_node_as_float(minimum), row.minimum, 1e-4);
            EXPECT_NEAR(lilv_node_as_float(maximum), row.maximum, 1e-4);
            EXPECT_NEAR(lilv_node_as_float(defaultValue), row.defaultValue, 1e-4);
            const std::string unit = UnitOf(plugin, port);
            // Steps carry names instead of a unit.
            EXPECT_EQ(unit, row.steps > 0 ? "" : Lv2Unit(row));

            const bool enumeration = row.steps > 0 && !row.isSwitch;
            EXPECT_EQ(Has(plugin, port, LV2_CORE__toggled), row.isSwitch);
            EXPECT_EQ(Has(plugin, port, LV2_CORE__enumeration), enumeration);
            EXPECT_EQ(Has(plugin, port, LV2_CORE__integer), enumeration);
            EXPECT_EQ(Has(plugin, port, LV2_PORT_PROPS__logarithmic), row.logarithmic);
            EXPECT_EQ(Has(plugin, port, LV2_PORT_PROPS__notOnGUI), row.spare);
            EXPECT_EQ(Has(plugin, port, LV2_PORT_PROPS__notAutomatic), row.spare);
            std::vector<std::string> points;
            if (LilvScalePoints* list = lilv_port_get_scale_points(plugin, port))
            {
                // lilv gives them in no order: place each by its value.
                points.resize(lilv_scale_points_size(list));
                LILV_FOREACH(scale_points, p, list)
                {
                    const LilvScalePoint* point = lilv_scale_points_get(list, p);
                    const auto at = static_cast<std::size_t>(lilv_node_as_float(lilv_scale_point_get_value(point)));
                    ASSERT_LT(at, points.size());
                    points[at] = lilv_node_as_string(lilv_scale_point_get_label(point));
                }
                lilv_scale_points_free(list);
            }
            EXPECT_EQ(points, enumeration ? row.valueNames : std::vector<std::string>{});

            std::cout << "  " << i << " | " << row.name << " | " << (unit.empty() ? "-" : unit) << " | "
                      << lilv_node_as_float(minimum) << " | " << lilv_node_as_float(maximum) << " | "
                      << lilv_node_as_float(defaultValue) << " | " << KindOf(row) << "\n";
            lilv_node_free(defaultValue);
            lilv_node_free(minimum);
            lilv_node_free(maximum);
        }
    }
}

/** The value of a module input in the patch of a saved state ("inTempo = {1,..." gives 1); NaN when absent. */
double PatchValue(const std::string& state, const std::string& input)
{
    const auto at = state.find(input + " = {");
    return at == std::string::npos ? std::nan("") : std::strtod(state.c_str() + at + input.size() + 4, nullptr);
}

TEST_F(Lv2Units, PortValuesInUnitsReachTheModulesAsTheEditorShowsThem)
{
    struct Case
    {
        const char* symbol;
        float port;
        const char* input;
        double expected; // the module's value, in the units of its knob
    };
    // The synth: each port set to a value a musician reads, and the knob it drives.
    const Case cases[] = {
        {"param_0", 7.5f, "inValue1", 7.5},                     // volts
        {"param_4", -6.0206f, "inChannelGain1", 2.5},           // half the amplitude of 5 V
        {"param_5", 50.0f, "inChannelPan1", 2.5},               // half right
        {"param_12", -80.0f, "inGain", 0.0},                    // the fader's floor: silence
        {"param_13", 0.0f, "inLimiterPassthrough", 10.0},       // the limiter off
        {"param_14", 40.0f, "inEffectAmount1", 4.0},            // percent
        {"param_18", 90.0f, "inTempo", std::log2(90.0 / 60.0)}, // beats per minute
        {"param_20", -50.0f, "inSwing", -2.5},                  // percent
        {"param_21", 2.0f, "inDiv", 2.0},                       // 1/8
        {"param_15", 250.0f, "inEffectAmount2", 10.0},          // above the range: its top
    };
    Instance synth(world_, kBundles[0].uri, kRate, kBlock);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    synth.Run(kBlock);
    for (const Case& c : cases)
        synth.Control(c.symbol) = c.port;
    synth.Run(kBlock);
    const std::string state = synth.SaveState();
    for (const Case& c : cases)
        EXPECT_NEAR(PatchValue(state, c.input), c.expected, 1e-3) << c.symbol << " at " << c.port;
    EXPECT_EQ(synth.Log(), "");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The patch's literal in a state lilv wrote, without the editor's zoom, which a state carries since sessions
    older than these fixtures: the patch itself is what must come back. */
std::string PatchText(const std::string& state)
{
    const std::string key = "voltarium-kx4:state#patch> \"\"\"";
    const auto start = state.find(key);
    if (start == std::string::npos)
        return "";
    const auto end = state.find("\"\"\"", start + key.size());
    std::string patch = state.substr(start + key.size(), end - start - key.size());
    const auto entry = patch.find("kx4Editor = {");
    const auto zoom = patch.find("zoom=", entry);
    if (entry != std::string::npos && zoom != std::string::npos && zoom < patch.find('\n', entry))
        patch.erase(zoom, patch.find(',', zoom) + 1 - zoom);
    return patch;
}

TEST_F(Lv2Units, ASessionSavedWhilePortsWereNormalisedLoadsWithTheSamePatch)
{
    // Sessions of the earlier plug-ins: a macro, a pan, the output gain, the limiter, an effect amount, a spare, the
    // tempo, the swing and the division (and on the effect the input gain, dry/wet and its curve) moved away from
    // their defaults, every port saved as a value from 0 to 1.
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        const std::string saved =
            ReadFile(std::string(VOLTARIUM_LV2_SESSIONS) + "/" + bundle.name + "-normalised-ports.ttl");
        const std::string patch = PatchText(saved);
        ASSERT_NE(patch, "");
        Instance instance(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(instance.Valid()) << instance.Log();
        ASSERT_TRUE(instance.RestoreState(saved));
        instance.Activate();
        for (int block = 0; block < 4; ++block)
            instance.Run(kBlock);
        const std::string again = instance.SaveState();
        EXPECT_EQ(PatchText(again), patch);
        EXPECT_EQ(instance.Log(), "");

        // Saved again, the host's ports still hold the old values, and the state says so port by port: it loads
        // the same way.
        const std::size_t count = bundle.effect ? 38 : 34;
        EXPECT_NE(again.find("state#portUnits> \"" + std::string(count, '0') + "\""), std::string::npos);
        Instance next(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(next.RestoreState(again));
        next.Activate();
        next.Run(kBlock);
        EXPECT_EQ(PatchText(next.SaveState()), patch);

        // A port the host moves now acts in its units, and is saved as such; the others stay as they were.
        const char* tempo = bundle.effect ? "param_22" : "param_18";
        next.Control(tempo) = 60.0f;
        next.Run(kBlock);
        const std::string moved = next.SaveState();
        EXPECT_NEAR(PatchValue(moved, "inTempo"), 0.0, 1e-4);
        Instance last(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(last.RestoreState(moved));
        last.Activate();
        last.Run(kBlock);
        EXPECT_EQ(PatchText(last.SaveState()), PatchText(moved));
        EXPECT_EQ(last.Log(), "");
    }
}

} // namespace
} // namespace lv2_units_test
