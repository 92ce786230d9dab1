#pragma once

// What the patch reader collects while it builds a document from a patch table: the modules by the ids the patch
// gave them, the modules that need an upgrade step once their wires exist, and what went wrong, summarised as load
// messages at the end.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/load_message.h"

namespace Voltarium
{

class Module;

struct PatchReading
{
    /** Ordered by id: the panels are refreshed in this order. A later record with an id takes the entry over. */
    std::map<std::uint32_t, Module*> idToModule;
    /** Modules whose saved state version is older than their type's, with that saved version. */
    std::vector<std::pair<Module*, std::uint32_t>> upgrades;
    /** Display names of the unknown types, in the order first met, each once. */
    std::vector<std::string> missingNames;
    std::set<std::string> missingNameSet;

    bool rowsChanged = false;   ///< a rack record went to another row than its index
    bool formatError = false;   ///< a bad rack size or a record that is not a module record
    bool missingModule = false; ///< a type this program does not know
    bool moduleError = false;   ///< an id out of range or repeated, saved values that did not all apply
    bool wireError = false;     ///< a connection record that could not be wired

    void AddMissingName(const std::string& displayName);
    /** Appends the summary messages in their fixed order. */
    void AddSummary(std::vector<LoadMessage>& messages) const;
};

} // namespace Voltarium
