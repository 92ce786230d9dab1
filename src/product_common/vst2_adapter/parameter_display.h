#pragma once

// The text a host shows for a parameter's value.

#include "parameters/multi_parameter_storage.h"

#include <cstdint>

/** The plain value the display shows for a normalised one. A stepped parameter takes whole steps from its minimum
    (−maximum when bipolar) to its maximum; others follow ParameterDefinition::NormalisedToPlain. NaN counts as 0. */
float DisplayedPlainValue(const ParameterDefinition& definition, float normalised) noexcept;

/** Writes the text of plain value `plain` of parameter `index` (at most size − 1 bytes and a zero): "N/A" beyond
    the storage's parameters; the value name of a stepped parameter that has names, its index always within the
    list whatever the value; otherwise the parameter's formatter. */
void FormatValue(const MultiParameterStorage& storage, std::uint64_t index, float plain, char* text,
                 std::uint64_t size);

/** Writes the text of a described parameter's value in its units (HostFace::described): its step's name, or the
    number (a fader at its floor reads "-inf"), without the unit, which hosts ask for apart. */
void FormatFaceValue(const HostFace& face, float normalised, char* text, std::uint64_t size);

/** FormatFaceValue for a described parameter; DisplayedPlainValue, then FormatValue for the others. */
void FormatParameterDisplay(const MultiParameterStorage& storage, std::uint64_t index, float normalised, char* text,
                            std::uint64_t size);
