// Reading patch text into a document. Only the root and the output effects' settings are taken so far; row 0 gets
// the build's system modules, as the patch reader's repair of row 0 would give them, so that the document is
// complete. The racks, modules and wires of a patch are the patch reader's.

#include <cstdio>
#include <stdexcept>

#include "engine/document.h"

namespace Voltarium
{

void Document::Deserialize(const std::string& patchText)
{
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
    const auto effects = patch.keys.find("effects");
    if (effects != patch.keys.end() && effects->second.IsTable())
        _effectsRecord = effects->second;

    const bool wasLoading = _loadingPatch;
    _loadingPatch = true;
    try
    {
        CreateDefaultModules();
    }
    catch (const std::runtime_error& error)
    {
        _loadingPatch = wasLoading;
        _loadMessages.push_back({2, "Unexpected error"});
        std::fprintf(stderr, "Document::Deserialize: runtime error %s\n", error.what());
        return;
    }
    _loadingPatch = wasLoading;
}

std::unique_ptr<Document> Document::CreateFromLlon(double sampleRate, const orx::SharedLlon& patch,
                                                   UndoRedoManager* undoManager, const ProgramInfo& programInfo)
{
    const std::string text = patch != nullptr ? patch->Serialize(false, false) : orx::Llon().Serialize(false, false);
    return std::make_unique<Document>(sampleRate, text, undoManager, programInfo);
}

} // namespace Voltarium
