/*
 * Gathers what went wrong while a patch was read and turns it into messages for the user. The
 * reader sets flags and adds names as it goes; AddSummary, called after the wires, adds at most
 * one message per kind of problem, however often it occurred.
 */
#include "engine/patch_reading.h"

namespace Voltarium
{

void PatchReading::AddMissingName(const std::string& displayName)
{
    // The set decides whether a name is new and the vector keeps the order of first appearance: A,
    // B, A is listed as "A, B".
    if (missingNameSet.insert(displayName).second)
        missingNames.push_back(displayName);
}

void PatchReading::AddSummary(std::vector<LoadMessage>& messages) const
{
    if (rowsChanged)
        messages.push_back({10, "Module may not appear in the same order they were saved in."});
    if (formatError)
        messages.push_back({LoadMessage::kPatchDataErrorCode, LoadMessage::kPatchDataErrorText});
    // Distinct names are counted, not modules, so three missing modules sharing one name get the
    // singular text.
    if (missingModule && missingNames.size() == 1)
    {
        messages.push_back({5, "This patch contains a module that does not exist in this version of the program: " +
                                   missingNames.front() + ". You might want to check if an upgrade is available."});
    }
    else if (missingModule)
    {
        std::string names;
        for (const std::string& name : missingNames)
            names += (names.empty() ? "" : ", ") + name;
        messages.push_back({5, "This patch contains modules that don't exist in this version of the program: " + names +
                                   ". You might want to check if an upgrade is available."});
    }
    if (moduleError)
        messages.push_back({LoadMessage::kModulesNotLoadedCode, LoadMessage::kModulesNotLoadedText});
    if (wireError)
        messages.push_back({7, "At least one wire could not be connected."});
}

} // namespace Voltarium
