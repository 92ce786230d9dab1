#pragma once

// What the panel data tests share: the build tree's data folders and each listed panel's definition records.

#include "core/llon/llon.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace VoltariumTest
{

inline juce::File DataFolder(const char* name)
{
    return juce::File(VOLTARIUM_DATA_DIR).getChildFile(name);
}

/** One record of a definition, its keys read as the loader reads them. */
struct DefinitionRecord
{
    std::string id;
    std::string type;
    std::string link;
    bool hasMod = false;
    int mod = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

/** The records of the definition in the build tree's module folder; a failure when it is missing or unreadable. */
std::vector<DefinitionRecord> ReadDefinition(const std::string& name);

} // namespace VoltariumTest
