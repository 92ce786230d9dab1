// Reading patch text into a document: ReadPatchText takes the text as far as a checked table, LoadPatchFromTable
// (patch_reader.cpp) builds its racks, modules and wires.

#include <stdexcept>

#include "engine/document.h"
#include "engine/patch_text_reader.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

void Document::Deserialize(const std::string& patchText)
{
    orx::Llon patch;
    if (std::optional<LoadMessage> refused = ReadPatchText(patchText, patch))
    {
        _loadMessages.push_back(*refused);
        return;
    }
    try
    {
        LoadPatchFromTable(patch);
    }
    catch (const std::runtime_error& error)
    {
        _loadMessages.push_back({2, "Unexpected error"});
        kx4::os::LogText("Document::Deserialize: runtime error %s\n", error.what());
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
            ORX_LOG("runtime error %s", error.what());
            text = "nil";
        }
    }
    return std::make_unique<Document>(sampleRate, text, undoManager, programInfo);
}

} // namespace Voltarium
