#pragma once

// What the bundle's Turtle says about one plug-in, as the generator reads it from the engine.

#include "shells/lv2/identity.h"
#include "shells/lv2/port_layout.h"

#include "parameters/host_parameter_scale.h"

#include <optional>
#include <string>
#include <vector>

namespace kx4::lv2
{

struct AudioPort
{
    std::string symbol; // "out_l"
    std::string name;   // "Output L"
};

struct ParameterPort
{
    std::string name;
    float defaultValue = 0.0f; // normalised, as the engine starts
    /** The default in the port's units: the engine's description of it when that is the value the engine starts
        at, so that float rounding shows no "120.00003"; none to convert defaultValue. */
    std::optional<float> defaultUnits;
    /** The units the port carries; a port the engine describes not reads as its normalised value. */
    parameters::HostParameterScale scale;
    std::string unit;                    // "dB"; empty for none
    std::vector<std::string> valueNames; // one per step of a stepped scale, or none
    bool isSwitch = false;
    bool shown = true;
    bool automatable = true;
};

struct PluginDescription
{
    const Identity* identity = nullptr;
    std::string libraryFileName; // the shell library inside the bundle
    int minorVersion = 0;
    int microVersion = 0;
    PortCounts counts;
    std::vector<AudioPort> audioInputs;  // counts.audioInputs of them
    std::vector<AudioPort> audioOutputs; // counts.audioOutputs of them
    std::vector<ParameterPort> parameters;
    std::string defaultPatch; // the engine's state as it starts: the default state the host may load
    bool hasEditor = false;
};

/** The three files of the bundle. */
std::string ManifestTurtle(const PluginDescription& description);
std::string PluginTurtle(const PluginDescription& description);
std::string EditorTurtle(const PluginDescription& description);

inline constexpr const char* kPluginTurtleFile = "plugin.ttl";
inline constexpr const char* kEditorTurtleFile = "editor.ttl";

} // namespace kx4::lv2
