/*
 * Finds the delay and reverb records among a patch's saved effects and turns such a record into
 * values for its module. Find works by id, then by type name, and returns pointers into the table
 * it was given, so that table must outlive the result. ApplyOutputEffectRecord later takes one of
 * those records, gathers its values and hands them to the module in one call. Both read items
 * through Item and Truncated, so short records and odd numbers are met in one place.
 */
#include "engine/output_effect_records.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "core/module.h"
#include "engine/saved_value_checks.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

// Item returns references to this object, so it has to live as long as the program rather than
// inside a function call.
const orx::Llon kNil;

/** Item i of a record's array part, nil past its end; unlike Llon::Index it never grows the record. */
const orx::Llon& Item(const orx::Llon& record, std::size_t i)
{
    return i < record.array.size() ? record.array[i] : kNil;
}

/** A number truncated toward zero, when it is one and fits. */
std::optional<std::int64_t> Truncated(const orx::Llon& value)
{
    // The limit lies just below 2^63 (about 9.22e18), so the cast below cannot overflow;
    // 90000000.9 becomes 90000000.
    if (value.kind != orx::Llon::kNumber || !std::isfinite(value.number) || std::fabs(value.number) > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(value.number);
}

} // namespace

OutputEffectRecords OutputEffectRecords::Find(const orx::Llon& effects, std::vector<LoadMessage>& messages)
{
    OutputEffectRecords records;
    if (!effects.IsTable())
        return records;
    bool formatError = false;
    for (std::size_t i = 0; i < effects.array.size(); ++i)
    {
        const orx::Llon& effect = effects.array[i];
        if (!effect.IsTable())
        {
            kx4::os::LogText("Document::CreateInputOutputPaths: effect record %d is not a table.\n",
                                   static_cast<int>(i));
            formatError = true;
            continue;
        }
        // A record without a usable id gives an empty optional, which equals neither id below, so
        // it is passed over without a log line.
        const std::optional<std::int64_t> id = Truncated(Item(effect, 3));
        const orx::Llon& type = Item(effect, 1);
        const char* typeName = type.kind == orx::Llon::kString ? type.string.c_str() : "";
        if (id == kReverbId)
        {
            if (type.kind == orx::Llon::kString && type.string == "OutputEffectReverb")
                records.reverb = &effect;
            else
                kx4::os::LogText("Document::CreateInputOutputPaths: expected effect 1 to be a reverb, got %s\n",
                                       typeName);
        }
        else if (id == kDelayId)
        {
            if (type.kind == orx::Llon::kString && type.string == "OutputEffectDelay")
                records.delay = &effect;
            else
                kx4::os::LogText("Document::CreateInputOutputPaths: expected effect 0 to be a delay, got %s\n",
                                       typeName);
        }
    }
    // Sent once after the loop: three bad items write three log lines but add one message.
    if (formatError)
        messages.push_back({LoadMessage::kPatchDataErrorCode, LoadMessage::kPatchDataErrorText});
    return records;
}

void ApplyOutputEffectRecord(Module& module, const orx::Llon& record, std::vector<LoadMessage>& messages)
{
    // Values are collected here first and reach the module only in the last line, so a conversion
    // that fails halfway changes nothing in it. Only std::runtime_error is caught; other
    // exceptions go on to the caller.
    UserValues values;
    try
    {
        const std::optional<std::int64_t> version = Truncated(Item(record, 2));
        // A version that is missing, not a number, zero or negative counts as 0.
        values.stateVersion = version && *version > 0 ? static_cast<std::uint32_t>(*version) : 0;
        values.cvValues = Item(record, 5).ToFloatVectorMap();
        values.attenuators = Item(record, 6).ToFloatMap();
        if (!HasOnlyFiniteNumbers(values))
            throw std::runtime_error("a saved number is not finite");
    }
    catch (const std::runtime_error& error)
    {
        // The effect keeps its defaults; the rest of the patch is still good.
        ORX_LOG("saved values of %s not applied: %s", module.GetTypeName().c_str(), error.what());
        messages.push_back({LoadMessage::kModulesNotLoadedCode, LoadMessage::kModulesNotLoadedText});
        return;
    }
    module.LoadUserValues(values);
}

} // namespace Voltarium
