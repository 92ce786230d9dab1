/*
 * Holds the expected automation list of each row-0 module type and the log lines for modules that
 * row 0 lacks. The order of the names matters, because CheckAutomationList compares entry by
 * entry.
 */
#pragma once

#include <string>
#include <vector>

// The automation lists the row-0 modules declare, shared by both builds' host parameter tables.

namespace Voltarium::HostParameterNames
{

inline const std::vector<std::string>& Macros()
{
    // Built on the first call and kept until the program ends, so a HostParameterStep can hold a
    // plain pointer to it.
    static const std::vector<std::string> list{"inValue1", "inValue2", "inValue3", "inValue4"};
    return list;
}

/** The output module's list in the synth build; the effect build appends the two dry/wet inputs. */
inline const std::vector<std::string>& Output()
{
    static const std::vector<std::string> list{"inChannelGain1",       "inChannelPan1",   "inChannelGain2",
                                               "inChannelPan2",        "inChannelGain3",  "inChannelPan3",
                                               "inChannelGain4",       "inChannelPan4",   "inGain",
                                               "inLimiterPassthrough", "inEffectAmount1", "inEffectAmount2"};
    return list;
}

inline const std::vector<std::string>& OutputWithDryWet()
{
    // Copies the 12 names of Output() and appends two, so the shared names keep positions 0 to 11
    // and the dry/wet inputs take 12 and 13. A name added to Output() moves both of them up.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names = Output();
        names.push_back("inDryWetPassthrough");
        names.push_back("inDryWetCurvePassthrough");
        return names;
    }();
    return list;
}

inline const std::vector<std::string>& Input()
{
    static const std::vector<std::string> list{"inGain"};
    return list;
}

inline const std::vector<std::string>& Clock()
{
    static const std::vector<std::string> list{"inTempo", "inPlay", "inSwing", "inDiv"};
    return list;
}

// Each message carries its own line end.
inline constexpr const char* kMacrosMissing = "Failed to find macros module for automation.\n";
inline constexpr const char* kInputMissing = "Failed to find StereoAudioIn for automation.\n";
inline constexpr const char* kOutputMissing = "Failed to find StereoAudioOut for automation.\n";
inline constexpr const char* kClockMissing = "Failed to find MasterClock for automation.\n";

} // namespace Voltarium::HostParameterNames
