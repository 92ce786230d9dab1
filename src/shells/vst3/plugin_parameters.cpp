/*
 * Carries parameter values between the host, the engine and readable text. A write is limited to
 * 0..1, sent to the engine and then stored, so both sides work from the same value. A parameter
 * with a face makes its text from the scale and step names for any value, while one without asks
 * the engine, which knows only its current value. Program names go through ProgramOfValue, which
 * sets the number to look up. The engine pointer is not owned, and engine calls are left out when
 * it is null.
 */
#include "shells/vst3/plugin_parameters.h"

#include "shells/vst3/utf_text.h"

#include "parameters/host_parameter_text.h"

#include "platform/vst2/vst2_opcodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Steinberg::Vst
{

// described_ is kept apart from face_ because a described parameter may have no step names, which
// looks the same as an absent face.
GenericParameter::GenericParameter(AEffect* engine, const ParameterInfo& info, std::optional<ParameterFace> face)
    : Parameter(info), engine_(engine), face_(face.value_or(ParameterFace{})), described_(face.has_value())
{
}

bool GenericParameter::setNormalized(ParamValue value)
{
    // The engine gets the value the parameter keeps: a host's value outside 0..1 is limited first.
    value = std::clamp(value, 0.0, 1.0);
    if (engine_ != nullptr)
        engine_->setParameter(engine_, static_cast<VstInt32>(info.id), static_cast<float>(value));
    return Parameter::setNormalized(value);
}

void GenericParameter::toString(ParamValue value, String128 string) const
{
    // A described parameter shows the value asked about (an automation lane's labels, a host's own slider), not
    // only the engine's current one.
    if (described_)
    {
        kx4::vst3::Utf8ToUtf16(kx4::parameters::UnitsText(face_.scale, face_.valueNames, value), string, 128);
        return;
    }
    // Zero-filled, so an engine that writes nothing leaves an empty text and the number below is
    // shown instead: 0.5 becomes 0.50.
    char text[2048] = {};
    if (engine_ != nullptr)
        engine_->dispatcher(engine_, effGetParamDisplay, static_cast<VstInt32>(info.id), 0, text, 0.0f);
    text[sizeof(text) - 1] = '\0';
    if (text[0] == '\0')
    {
        // With a period whatever the host's locale; a float with two decimals always fits.
        const auto written = std::to_chars(text, text + sizeof(text) - 1,
                                           static_cast<double>(static_cast<float>(value)), std::chars_format::fixed, 2);
        *written.ptr = '\0';
    }
    kx4::vst3::Utf8ToUtf16(text, string, 128);
}

bool GenericParameter::fromString(const TChar* string, ParamValue& value) const
{
    std::string typed = kx4::vst3::Utf16ToUtf8(string, 128, 512);
    const auto first = typed.find_first_not_of(" \t");
    typed.erase(0, first == std::string::npos ? typed.size() : first);
    // Names are tried before numbers and before commas are replaced, so a step named with digits
    // or a comma is still found. With a minimum of 1, the third name stands for 3 units.
    for (std::size_t step = 0; step < face_.valueNames.size(); ++step)
    {
        if (typed == face_.valueNames[step])
        {
            value = face_.scale.ToNormalised(face_.scale.minimum + static_cast<double>(step));
            return true;
        }
    }
    std::replace(typed.begin(), typed.end(), ',', '.');
    if (typed.rfind("-inf", 0) == 0 && face_.scale.taper == kx4::parameters::Taper::faderDecibels)
    {
        value = 0.0;
        return true;
    }
    // Parsing stops at the first character that is no part of the number: "3,5 dB" gives 3.5.
    // Infinite or out-of-range numbers are refused, and value is then left untouched.
    double units = 0.0;
    const auto parsed = std::from_chars(typed.data(), typed.data() + typed.size(), units);
    if (parsed.ec != std::errc() || parsed.ptr == typed.data() || !std::isfinite(units))
        return false;
    value = face_.scale.ToNormalised(units);
    return true;
}

int ProgramOfValue(ParamValue value) noexcept
{
    return std::min(static_cast<int>(std::clamp(value, 0.0, 1.0) * 128.0), 127);
}

ProgramChangeParameter::ProgramChangeParameter(AEffect* engine, ParamID id)
    : Parameter(STR16("ProgramChange"), id, nullptr, 0.0, 128, ParameterInfo::kIsProgramChange), engine_(engine)
{
}

void ProgramChangeParameter::toString(ParamValue value, String128 string) const
{
    // Stays empty if the program is out of range or the engine names neither it nor a matching
    // current program.
    char name[256] = {};
    const int program = ProgramOfValue(value);
    if (engine_ != nullptr && program < engine_->numPrograms)
    {
        // An engine that names only its current program answers for that one alone.
        if (engine_->dispatcher(engine_, effGetProgramNameIndexed, program, -1, name, 0.0f) == 0 &&
            engine_->dispatcher(engine_, effGetProgram, 0, 0, nullptr, 0.0f) == program)
            engine_->dispatcher(engine_, effGetProgramName, 0, 0, name, 0.0f);
    }
    name[sizeof(name) - 1] = '\0';
    kx4::vst3::Utf8ToUtf16(name, string, 128);
}

bool ProgramChangeParameter::fromString(const TChar*, ParamValue&) const
{
    return false;
}

} // namespace Steinberg::Vst
