#pragma once

// Every host parameter of both builds as a musician should read it in any host: name, unit, range and default in
// that unit (the Init patch's value), steps and their names, and whether it is a switch, logarithmic or a spare
// place that hosts neither list nor automate. The format tests hold each format's answers to it.

#include <cmath>
#include <string>
#include <vector>

namespace kx4::testing
{

struct HostParameterRow
{
    std::string name;
    std::string unit; // "dB", "%", "BPM", "V"; empty for none
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    int steps = 0; // values of a stepped parameter; 0 when continuous
    bool isSwitch = false;
    bool logarithmic = false;
    bool spare = false;
    std::vector<std::string> valueNames;
};

/** A 0..20 V square-law gain at the top of its travel, in decibels. */
inline float FaderTop()
{
    return static_cast<float>(20.0 * std::log10(4.0));
}

inline std::vector<HostParameterRow> ExpectedHostParameters(bool effect)
{
    std::vector<HostParameterRow> rows;
    const auto spare = [&rows] {
        HostParameterRow row;
        row.name = "Spare " + std::to_string(rows.size() + 1);
        row.spare = true;
        rows.push_back(row);
    };
    const auto continuous = [&rows](const std::string& name, const char* unit, float low, float high, float start) {
        HostParameterRow row;
        row.name = name;
        row.unit = unit;
        row.minimum = low;
        row.maximum = high;
        row.defaultValue = start;
        rows.push_back(row);
    };
    const auto stepped = [&rows](const std::string& name, std::vector<std::string> names, float start, bool isSwitch) {
        HostParameterRow row;
        row.name = name;
        row.maximum = static_cast<float>(names.size() - 1);
        row.defaultValue = start;
        row.steps = static_cast<int>(names.size());
        row.isSwitch = isSwitch;
        row.valueNames = std::move(names);
        rows.push_back(row);
    };
    for (int i = 1; i <= 4; ++i)
        continuous("Macro " + std::to_string(i), "V", 0.0f, 10.0f, 0.0f);
    if (effect)
    {
        continuous("Input Gain", "dB", -80.0f, FaderTop(), 0.0f);
        spare();
    }
    for (int i = 1; i <= 4; ++i)
    {
        continuous("Channel " + std::to_string(i) + " Gain", "dB", -80.0f, FaderTop(), 0.0f);
        continuous("Channel " + std::to_string(i) + " Pan", "%", -100.0f, 100.0f, 0.0f);
    }
    continuous("Output Gain", "dB", -80.0f, FaderTop(), 0.0f);
    stepped("Limiter", {"Off", "On"}, 1.0f, true);
    continuous("Effect 1 Amount", "%", 0.0f, 100.0f, 0.0f);
    continuous("Effect 2 Amount", "%", 0.0f, 100.0f, 0.0f);
    if (effect)
    {
        continuous("Dry/Wet", "%", 0.0f, 100.0f, 0.0f);
        stepped("Dry/Wet Curve", {"Curve 1", "Curve 2", "Curve 3"}, 1.0f, false);
    }
    spare();
    spare();
    continuous("Tempo", "BPM", 5.0f, 500.0f, 120.0f);
    rows.back().logarithmic = true;
    stepped("Play", {"Stop", "Play"}, 0.0f, true);
    continuous("Swing", "%", -100.0f, 100.0f, 0.0f);
    stepped("Division", {"1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32"}, 4.0f, false);
    while (rows.size() < (effect ? 38u : 34u))
        spare();
    return rows;
}

} // namespace kx4::testing
