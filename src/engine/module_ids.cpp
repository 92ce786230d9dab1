/*
 * Gives modules numeric ids that are unique within this object. A map from module to id answers
 * lookups, and a set of the ids in use detects collisions; Generate, Replace and Forget must
 * change both together. Modules serve only as keys and are never dereferenced here.
 */
#include "engine/module_ids.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace Voltarium
{

ModuleIds::ModuleIds(std::uint32_t seed) : _idGenerator(seed) {}

std::uint32_t ModuleIds::Generate(const Module* module)
{
    if (auto found = _moduleIds.find(module); found != _moduleIds.end())
    {
        kx4::os::LogText("Document::GenerateIdForModule error: called twice for the same module at address %p\n",
                               static_cast<const void*>(module));
        return found->second;
    }
    // Draws again until the id is free, so a random collision costs another draw and never yields
    // a duplicate.
    std::uint32_t id = _idRange(_idGenerator);
    while (IsInUse(id))
        id = _idRange(_idGenerator);
    _moduleIds.emplace(module, id);
    _idsInUse.insert(id);
    return id;
}

void ModuleIds::Replace(const Module* module, std::uint32_t newId)
{
    auto found = _moduleIds.find(module);
    if (found == _moduleIds.end())
    {
        kx4::os::LogText(
            "Document::ReplaceIdForModule error: called with a module that had no id, for module at address "
            "%p.\n",
            static_cast<const void*>(module));
        // The module ends up with a generated id here, not with newId.
        Generate(module);
        return;
    }
    // Must come before the test below, which would find the module's own id and report it as
    // taken.
    if (found->second == newId)
        return;
    if (IsInUse(newId))
    {
        kx4::os::LogText("Document::ReplaceIdForModule error: new id %u already in use.\n", newId);
        return;
    }
    // The old id is read from the map entry, so it has to leave the set before the entry is
    // overwritten. Going from 5 to 9 frees 5 for later modules.
    _idsInUse.erase(found->second);
    _idsInUse.insert(newId);
    found->second = newId;
}

void ModuleIds::Forget(const Module* module)
{
    if (auto found = _moduleIds.find(module); found != _moduleIds.end())
    {
        // Erasing the map entry invalidates the iterator, so its id is released first.
        _idsInUse.erase(found->second);
        _moduleIds.erase(found);
    }
}

std::uint32_t ModuleIds::Find(const Module* module) const
{
    const auto found = _moduleIds.find(module);
    // A module without an id yields 0, with no log line.
    return found != _moduleIds.end() ? found->second : 0;
}

} // namespace Voltarium
