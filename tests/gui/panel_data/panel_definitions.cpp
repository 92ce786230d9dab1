/*
 * Turns a panel's definition file into a list of plain records for the tests, reading each key
 * through small lookups that put a default in place of a missing, nil or wrongly typed value, so
 * that a gap in a record does not stop the reading.
 */
#include "panel_definitions.h"

#include <gtest/gtest.h>

#include <exception>

namespace VoltariumTest
{

namespace
{

// A nil value counts as missing. The pointer leads into the record's own map, so it lasts no
// longer than the record.
const orx::Llon* Find(const orx::Llon& record, const char* key)
{
    const auto found = record.keys.find(key);
    return found != record.keys.end() && !found->second.IsNil() ? &found->second : nullptr;
}

std::string Text(const orx::Llon& record, const char* key)
{
    const orx::Llon* value = Find(record, key);
    return value != nullptr && value->kind == orx::Llon::kString ? value->string : "";
}

// The cast drops the fraction, so 12.7 gives 12.
int Integer(const orx::Llon& record, const char* key)
{
    const orx::Llon* value = Find(record, key);
    return value != nullptr && value->kind == orx::Llon::kNumber ? static_cast<int>(value->number) : 0;
}

} // namespace

std::vector<DefinitionRecord> ReadDefinition(const std::string& name)
{
    const juce::File file = DataFolder("Modules").getChildFile(juce::String(name) + ".orx-gui");
    if (!file.existsAsFile())
    {
        // ASSERT macros need a function that returns void, so the failure is noted here and the
        // caller goes on with an empty list.
        ADD_FAILURE() << "no definition " << file.getFullPathName();
        return {};
    }
    orx::Llon root;
    try
    {
        root = orx::Llon::Deserialize(file.loadFileAsString().toStdString());
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << name << ": " << error.what();
        return {};
    }
    std::vector<DefinitionRecord> records;
    for (const orx::Llon& value : root.array)
    {
        EXPECT_TRUE(value.IsTable()) << name << ": a record that is no table";
        DefinitionRecord record;
        record.id = Text(value, "id");
        record.type = Text(value, "type");
        record.link = Text(value, "link");
        // Tells a mod of 0 from no mod at all, since Integer() gives 0 for both.
        record.hasMod = Find(value, "mod") != nullptr;
        record.mod = Integer(value, "mod");
        record.x = Integer(value, "x");
        record.y = Integer(value, "y");
        record.w = Integer(value, "w");
        record.h = Integer(value, "h");
        records.push_back(record);
    }
    EXPECT_FALSE(records.empty()) << name << " lists no control";
    return records;
}

} // namespace VoltariumTest
