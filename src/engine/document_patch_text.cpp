// Reading patch text into a document: the root, the version record and its format number. The racks, modules and
// wires of a format-1 patch are read by LoadPatchFromTable (patch_reader.cpp).

#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/document.h"
#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/patch_limits.h"

namespace Voltarium
{

namespace
{

/** The version record of a patch: its text parsed, or the table itself; nil for anything else. */
orx::Llon ReadVersionRecord(const orx::Llon& patch)
{
    const orx::Llon* version = PatchFields::Field(patch, PatchFormat::kVersionKey);
    if (PatchFields::IsString(version))
        return orx::Llon::Deserialize(version->string, true);
    if (PatchFields::IsTable(version))
        return *version;
    return {};
}

} // namespace

void Document::Deserialize(const std::string& patchText)
{
    if (patchText.size() > PatchLimits::kMaxTextBytes)
    {
        _loadMessages.push_back({0, PatchLimits::TextTooLongMessage()});
        return;
    }
    orx::Llon patch;
    try
    {
        patch = orx::Llon::Deserialize(patchText);
    }
    catch (const std::runtime_error& error)
    {
        _loadMessages.push_back({0, "Corrupted patch data"});
        std::fprintf(stderr, "Document::Deserialize: runtime error: %s\n", error.what());
        return;
    }
    if (!patch.IsTable())
    {
        _loadMessages.push_back({0, "Missing patch root"});
        return;
    }

    const orx::Llon version = ReadVersionRecord(patch);
    if (!version.IsTable() || version.Size() != PatchFormat::kVersionItems)
    {
        _loadMessages.push_back({0, "Wrong version format"});
        return;
    }
    const orx::Llon& format = version.array[PatchFormat::kVersionFormat];
    const std::optional<std::int64_t> formatNumber =
        PatchFields::TruncatedIn(&format, 0, std::numeric_limits<std::uint32_t>::max());
    if (!formatNumber || static_cast<double>(*formatNumber) != format.number)
    {
        _loadMessages.push_back({0, "Version[0] is not an integer"});
        return;
    }

    try
    {
        if (*formatNumber == PatchFormat::kFormatNumber)
        {
            if (std::optional<std::string> breach = PatchLimits::FindBreach(patch))
            {
                _loadMessages.push_back({0, *breach});
                return;
            }
            LoadPatchFromTable(patch);
            return;
        }
        const orx::Llon& name = version.array[PatchFormat::kVersionProgramName];
        const orx::Llon& programVersion = version.array[PatchFormat::kVersionProgramVersion];
        if (PatchFields::IsString(&name) && PatchFields::IsString(&programVersion))
        {
            _loadMessages.push_back({1, "Preset was created with a more recent version: " + name.string + " v" +
                                            programVersion.string + "."});
        }
        else
        {
            _loadMessages.push_back({1, "Internal patch version not recognized."});
        }
    }
    catch (const std::runtime_error& error)
    {
        _loadMessages.push_back({2, "Unexpected error"});
        std::fprintf(stderr, "Document::Deserialize: runtime error %s\n", error.what());
    }
}

std::unique_ptr<Document> Document::CreateFromLlon(double sampleRate, const orx::SharedLlon& patch,
                                                   UndoRedoManager* undoManager, const ProgramInfo& programInfo)
{
    // A table the writer refuses (nested too deeply) reads as no patch at all, which is an error of the new document.
    std::string text = "nil";
    if (patch != nullptr)
    {
        try
        {
            text = patch->Serialize(false, false);
        }
        catch (const std::runtime_error& error)
        {
            std::fprintf(stderr, "Document::CreateFromLlon: runtime error %s\n", error.what());
            text = "nil";
        }
    }
    return std::make_unique<Document>(sampleRate, text, undoManager, programInfo);
}

} // namespace Voltarium
