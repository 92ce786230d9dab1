#include "gui/formatters/note_name_format.h"

#include "gui/formatters/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VoltariumGUI
{

namespace
{

constexpr std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Far outside any pitch a knob reaches, and inside the integer range the note arithmetic uses.
constexpr double kNoteLimit = 1.0e9;

std::string Repeat(const char* piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += piece;
    }
    return text;
}

// The arrow frame for a deviation in cents: arrows point at the name from the side it has to move to.
std::string Frame(const std::string& body, double deviation)
{
    if (deviation > -1.0 && deviation < 1.0)
    {
        return ">" + body + "<";
    }
    int arrows = 3;
    if (std::fabs(deviation) < 16.7)
    {
        arrows = 1;
    }
    else if (std::fabs(deviation) < 33.3)
    {
        arrows = 2;
    }
    if (deviation < 0.0)
    {
        return std::string(static_cast<std::size_t>(arrows), '>') + body + Repeat(kEnSpace, arrows);
    }
    return Repeat(kEnSpace, arrows) + body + std::string(static_cast<std::size_t>(arrows), '<');
}

} // namespace

std::string FormatNoteName(double volts, bool tuningArrows, bool cents)
{
    if (std::isnan(volts))
    {
        return {};
    }
    const double t = std::clamp(volts * 12.0 + 60.5, -kNoteLimit, kNoteLimit);
    // Truncation is rounding to the nearest note for t >= 0; f is the place within the note plus 50 cents.
    const double whole = std::trunc(t);
    const long long note = static_cast<long long>(whole);
    const double f = (t - whole) * 100.0;
    const int centsOff = static_cast<int>(std::trunc(f - 49.5));

    const long long octave = static_cast<long long>(std::floor(static_cast<double>(note) / 12.0)) - 1;
    const long long index = ((note % 12) + 12) % 12;

    std::string body = kNoteNames[static_cast<std::size_t>(index)] + std::to_string(octave);
    if (cents && centsOff != 0)
    {
        body += (centsOff > 0 ? " +" : " ") + std::to_string(centsOff) + "ct";
    }
    if (!tuningArrows)
    {
        return body;
    }
    return Frame(body, f - 50.0);
}

} // namespace VoltariumGUI
