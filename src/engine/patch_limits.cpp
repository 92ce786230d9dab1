/*
 * Measures a patch table against the size bounds without changing it and words the first breach it
 * meets. FindBreach looks at the racks, then at the connections; CheckRacks passes module records
 * to CheckModuleRecord and carries the patch-wide totals from one rack to the next. An empty
 * optional means that a check found nothing, and the first text found travels straight back to the
 * caller.
 */
#include "engine/patch_limits.h"

#include <set>

#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/row_zero_types.h"

namespace Voltarium::PatchLimits
{

namespace
{

// The common wrapping of a breach: "more than 16 racks" becomes "Patch too large: more than 16
// racks."
std::string TooLarge(const std::string& what)
{
    return "Patch too large: " + what + ".";
}

// A name of exactly 256 bytes passes and one of 257 does not. Null and values that are not strings
// pass too.
bool NameTooLong(const orx::Llon* value)
{
    return PatchFields::IsString(value) && value->string.size() > kMaxNameBytes;
}

// Takes null, so that a missing item can be handed in directly. Only keys are measured, not array
// items.
bool KeysTooLong(const orx::Llon* table)
{
    if (!PatchFields::IsTable(table))
        return false;
    for (const auto& [key, value] : table->keys)
        if (key.size() > kMaxNameBytes)
            return true;
    return false;
}

// Checks one module record. savedStringBytes is the running total of the whole patch, owned by the
// caller: 10 MiB in one module and 7 MiB in the next break the 16 MiB bound at the second.
std::optional<std::string> CheckModuleRecord(const orx::Llon& record, std::size_t& savedStringBytes)
{
    using namespace PatchFormat;
    if (!record.IsTable())
        return std::nullopt;
    if (NameTooLong(PatchFields::Item(record, kModuleType)) ||
        NameTooLong(PatchFields::Item(record, kModuleDisplayName)))
        return TooLarge("a module name longer than " + std::to_string(kMaxNameBytes) + " bytes");
    const orx::Llon* cvValues = PatchFields::Item(record, kModuleCVValues);
    const orx::Llon* strings = PatchFields::Item(record, kModuleStrings);
    if (KeysTooLong(cvValues) || KeysTooLong(PatchFields::Item(record, kModuleAttenuators)) || KeysTooLong(strings))
        return TooLarge("a port or value name longer than " + std::to_string(kMaxNameBytes) + " bytes");
    if (PatchFields::IsTable(cvValues))
    {
        for (const auto& [port, values] : cvValues->keys)
            if (values.IsTable() && values.array.size() > kMaxValuesPerInput)
                return TooLarge("more than " + std::to_string(kMaxValuesPerInput) + " values for input " + port);
    }
    if (PatchFields::IsTable(strings))
    {
        // Keys do not count towards this total; KeysTooLong has bounded their length above.
        for (const auto& [key, value] : strings->keys)
            if (value.kind == orx::Llon::kString)
                savedStringBytes += value.string.size();
        if (savedStringBytes > kMaxSavedStringBytes)
            return TooLarge("more than " + std::to_string(kMaxSavedStringBytes) + " bytes of saved text");
    }
    return std::nullopt;
}

/** The system modules the reader will add to row 0: those of the build that no record of the first rack record
    (the one that goes to row 0) names. */
std::size_t RowZeroAdditions(const orx::Llon& racks)
{
    // A set, so a type that the first rack names twice still cancels only one addition.
    std::set<std::string> named;
    if (const orx::Llon* first = PatchFields::Item(racks, 0))
    {
        if (const orx::Llon* contents = PatchFields::Field(*first, PatchFormat::kContentsKey);
            PatchFields::IsTable(contents))
        {
            for (const orx::Llon& record : contents->array)
                named.insert(PatchFields::StringOf(PatchFields::Item(record, PatchFormat::kModuleType)));
        }
    }
    std::size_t additions = 0;
    for (const char* type : RowZeroSystemTypes())
        additions += named.count(type) == 0 ? 1 : 0;
    return additions;
}

std::optional<std::string> CheckRacks(const orx::Llon& racks)
{
    if (racks.array.size() > kMaxRacks)
        return TooLarge("more than " + std::to_string(kMaxRacks) + " racks");
    // Counting starts with the additions, not at zero: with two system modules to add, 254 saved
    // records still fit the bound of 256 and 255 do not.
    std::size_t modules = RowZeroAdditions(racks);
    std::size_t savedStringBytes = 0;
    for (const orx::Llon& rack : racks.array)
    {
        const orx::Llon* contents = PatchFields::Field(rack, PatchFormat::kContentsKey);
        if (!PatchFields::IsTable(contents))
            continue;
        modules += contents->array.size();
        // Tested before the loop below, so the records of a rack that goes past the bound are not
        // walked.
        if (modules > kMaxModules)
            return TooLarge("more than " + std::to_string(kMaxModules) + " modules");
        for (const orx::Llon& record : contents->array)
            if (std::optional<std::string> breach = CheckModuleRecord(record, savedStringBytes))
                return breach;
    }
    return std::nullopt;
}

std::optional<std::string> CheckConnections(const orx::Llon& connections)
{
    // The count comes first, which also limits the loop below to 16384 rounds.
    if (connections.array.size() > kMaxConnections)
        return TooLarge("more than " + std::to_string(kMaxConnections) + " connections");
    for (const orx::Llon& record : connections.array)
    {
        if (NameTooLong(PatchFields::Item(record, PatchFormat::kConnectionOutput)) ||
            NameTooLong(PatchFields::Item(record, PatchFormat::kConnectionInput)))
            return TooLarge("a port name longer than " + std::to_string(kMaxNameBytes) + " bytes");
    }
    return std::nullopt;
}

} // namespace

std::string SaveRefusedMessage(const std::string& breach)
{
    // The breach is already a full sentence, giving "Patch cannot be saved. Patch too large: more
    // than 16 racks."
    return "Patch cannot be saved. " + breach;
}

std::string TextTooLongMessage()
{
    // Needs no table, since it concerns text that is not parsed: "Patch too large: more than
    // 268435456 bytes of text."
    return TooLarge("more than " + std::to_string(kMaxTextBytes) + " bytes of text");
}

std::optional<std::string> FindBreach(const orx::Llon& patch)
{
    // A breach in the racks ends the search, so one in the connections is then not mentioned.
    if (const orx::Llon* racks = PatchFields::Field(patch, PatchFormat::kRacksKey); PatchFields::IsTable(racks))
    {
        if (std::optional<std::string> breach = CheckRacks(*racks))
            return breach;
    }
    if (const orx::Llon* connections = PatchFields::Field(patch, PatchFormat::kConnectionsKey);
        PatchFields::IsTable(connections))
    {
        return CheckConnections(*connections);
    }
    return std::nullopt;
}

} // namespace Voltarium::PatchLimits
