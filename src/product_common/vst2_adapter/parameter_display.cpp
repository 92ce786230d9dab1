/*
 * Turns a parameter's value into the text a host shows. A normalised value takes one of two paths:
 * a parameter with a described host face is formatted from that face, while others are first
 * converted to a plain value, which then shows as a value name or goes through the number
 * formatter. Both paths read NaN as 0.
 */
#include "product_common/vst2_adapter/parameter_display.h"

#include "parameters/host_parameter_text.h"
#include "platform/vst2/vst2_strings.h"

#include <algorithm>
#include <cmath>

namespace
{

void CopyText(char* text, const char* source, std::uint64_t size)
{
    // One byte is kept for the closing zero. With a size of 0 the subtraction would wrap to a huge
    // count, so nothing is written.
    if (size > 0)
    {
        copyVstString(text, source, static_cast<std::size_t>(size - 1));
    }
}

/** Which value name a plain value shows, clamped into the list. Names that match the steps one to one are picked
    by rounding; otherwise the range is cut into as many equal shares as there are names. */
std::size_t ValueNameIndex(const ParameterDefinition& definition, float plain, std::size_t count)
{
    const double minimum = definition.GetMinimum();
    const double range = static_cast<double>(definition.GetMaximum()) - minimum;
    // Needs at least one name, or count - 1 would wrap; FormatValue tests for an empty list first.
    const double last = static_cast<double>(count - 1);
    double position = 0.0;
    // A range of 0 to 3 with four names matches one to one, and 1.6 gives floor(2.1) = 2, the
    // third name.
    if (static_cast<std::size_t>(std::trunc(range)) + 1 == count)
    {
        position = std::floor(plain + 0.5 - minimum);
    }
    else if (range > 0.0)
    {
        // A range of 0 to 127 with four names gives floor(64 * 4 / 127) = 2 for 64. The maximum
        // gives 4, one past the end, which the final clamp brings back to 3.
        position = std::floor((plain - minimum) * static_cast<double>(count) / range);
    }
    if (!(position >= 0.0)) // also NaN
    {
        return 0;
    }
    return static_cast<std::size_t>(std::min(position, last));
}

} // namespace

float DisplayedPlainValue(const ParameterDefinition& definition, float normalised) noexcept
{
    const float n = std::isnan(normalised) ? 0.0f : normalised;
    if (!definition.IsStepped())
    {
        return definition.NormalisedToPlain(n);
    }
    const double low = definition.GetLowest();
    const double steps = static_cast<double>(definition.GetMaximum()) - low;
    // Each value gets an equal share of the normalised range. With values 0 to 3, 0.5 gives
    // floor(4 * 0.5) = 2, and 1.0 would give 4, which the minimum holds at 3.
    const double step = std::min(std::floor((steps + 1.0) * n), steps);
    return static_cast<float>(low + step);
}

void FormatValue(const MultiParameterStorage& storage, std::uint64_t index, float plain, char* text,
                 std::uint64_t size)
{
    const ParameterDefinition* definition = storage.GetDefinition(index);
    if (definition == nullptr)
    {
        CopyText(text, "N/A", size);
        return;
    }
    const auto& names = definition->GetValueNames();
    // A continuous parameter goes to the formatter even when it has names.
    if (definition->IsStepped() && !names.empty())
    {
        CopyText(text, names[ValueNameIndex(*definition, plain, names.size())].c_str(), size);
        return;
    }
    definition->GetFormatter().valueToText(plain * definition->GetFormatterFactor(), definition->GetMinimum(),
                                           definition->GetMaximum(), definition->GetDefault(), text, size);
}

void FormatFaceValue(const HostFace& face, float normalised, char* text, std::uint64_t size)
{
    CopyText(text, kx4::parameters::UnitsText(face.scale, face.valueNames, normalised).c_str(), size);
}

void FormatParameterDisplay(const MultiParameterStorage& storage, std::uint64_t index, float normalised, char* text,
                            std::uint64_t size)
{
    const ParameterDefinition* definition = storage.GetDefinition(index);
    if (definition != nullptr && definition->GetHostFace().described)
    {
        FormatFaceValue(definition->GetHostFace(), std::isnan(normalised) ? 0.0f : normalised, text, size);
        return;
    }
    // The 0.0f for an unknown index is not shown, as FormatValue looks the index up again and
    // writes "N/A".
    FormatValue(storage, index, definition != nullptr ? DisplayedPlainValue(*definition, normalised) : 0.0f, text,
                size);
}
