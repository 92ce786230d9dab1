/*
 * Turns patch text into a table by a chain of checks that stops at the first failure and returns
 * its message. The order matters: length comes before the parse, the root and version record
 * before the format number, and the bounds last. The caller's table is emptied at the start but
 * stays filled when a later check refuses it, so only an empty result makes it usable.
 */
#include "engine/patch_text_reader.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/patch_limits.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

/** The version record of a patch: its text parsed, or the table itself; nil for anything else. */
orx::Llon ReadVersionRecord(const orx::Llon& patch)
{
    const orx::Llon* version = PatchFields::Field(patch, PatchFormat::kVersionKey);
    // The writer nests the record as serialized text, so this branch, a second parse, is the one
    // its patches take.
    if (PatchFields::IsString(version))
        return orx::Llon::Deserialize(version->string, true);
    if (PatchFields::IsTable(version))
        return *version;
    return {};
}

/** The message for a patch of another format: a newer program's name and version when the record has them. */
LoadMessage OtherFormatMessage(const orx::Llon& version)
{
    // Indexing by position relies on the caller having compared the record's size first.
    const orx::Llon& name = version.array[PatchFormat::kVersionProgramName];
    const orx::Llon& programVersion = version.array[PatchFormat::kVersionProgramVersion];
    if (PatchFields::IsString(&name) && PatchFields::IsString(&programVersion))
        return {1,
                "Preset was created with a more recent version: " + name.string + " v" + programVersion.string + "."};
    return {1, "Internal patch version not recognized."};
}

} // namespace

std::optional<LoadMessage> ReadPatchText(const std::string& text, orx::Llon& patch)
{
    patch = orx::Llon();
    if (text.size() > PatchLimits::kMaxTextBytes)
        return LoadMessage{0, PatchLimits::TextTooLongMessage()};
    try
    {
        patch = orx::Llon::Deserialize(text);
    }
    catch (const std::runtime_error& error)
    {
        kx4::os::LogText("Document::Deserialize: runtime error: %s\n", error.what());
        return LoadMessage{0, "Corrupted patch data"};
    }
    if (!patch.IsTable())
        return LoadMessage{0, "Missing patch root"};

    const orx::Llon version = ReadVersionRecord(patch);
    if (!version.IsTable() || version.Size() != PatchFormat::kVersionItems)
        return LoadMessage{0, "Wrong version format"};
    const orx::Llon& format = version.array[PatchFormat::kVersionFormat];
    const std::optional<std::int64_t> formatNumber =
        PatchFields::TruncatedIn(&format, 0, std::numeric_limits<std::uint32_t>::max());
    // A stored 1.5 is truncated to 1, which no longer equals the stored number, so it cannot pass
    // as format 1.
    if (!formatNumber || static_cast<double>(*formatNumber) != format.number)
        return LoadMessage{0, "Version[0] is not an integer"};
    // Tested before the bounds, which apply to this format alone.
    if (*formatNumber != PatchFormat::kFormatNumber)
        return OtherFormatMessage(version);
    if (std::optional<std::string> breach = PatchLimits::FindBreach(patch))
        return LoadMessage{0, *breach};
    return std::nullopt;
}

} // namespace Voltarium
