#pragma once

// The layout of a patch table: its keys and the items of its records.
//
//   { connections = { {producer id, output, consumer id, input, modulation index}, ... },
//     effects = { delay record, reverb record },
//     racks = { {size = 0 or 1, contents = { module record, ... }}, ... },
//     version = "{1, program name, "major.minor.patch"}" as Llon text }
//
// A module record: "Module", type name, state version, id, display name, CV values (port -> {value, amounts
// 1-4}), audio-input attenuators (port -> value), saved strings (key -> text), "" (unused). Records of eight items,
// without the strings, are read as well.

#include <cstddef>
#include <cstdint>

namespace Voltarium::PatchFormat
{

/** The only format this program reads and writes. */
constexpr std::uint32_t kFormatNumber = 1;

constexpr const char* kVersionKey = "version";
constexpr const char* kRacksKey = "racks";
constexpr const char* kConnectionsKey = "connections";
constexpr const char* kEffectsKey = "effects";
constexpr const char* kSizeKey = "size";
constexpr const char* kContentsKey = "contents";
constexpr const char* kModuleTag = "Module";

/** Rack record sizes. */
constexpr int kOneUnitRack = 0;
constexpr int kFullHeightRack = 1;

/** Items of the version record. */
enum VersionItem : std::size_t
{
    kVersionFormat = 0,
    kVersionProgramName = 1,
    kVersionProgramVersion = 2,
    kVersionItems = 3
};

/** Items of a module record. */
enum ModuleItem : std::size_t
{
    kModuleTagItem = 0,
    kModuleType = 1,
    kModuleStateVersion = 2,
    kModuleId = 3,
    kModuleDisplayName = 4,
    kModuleCVValues = 5,
    kModuleAttenuators = 6,
    kModuleStrings = 7,
    kModuleUnused = 8,
    kModuleItemsWithoutStrings = 8,
    kModuleItems = 9
};

/** Items of a connection record. */
enum ConnectionItem : std::size_t
{
    kConnectionProducer = 0,
    kConnectionOutput = 1,
    kConnectionConsumer = 2,
    kConnectionInput = 3,
    kConnectionModulationIndex = 4
};

/** The highest modulation index of a connection: slots 1 to 4 of a CV input. */
constexpr std::int64_t kMaxModulationIndex = 4;

} // namespace Voltarium::PatchFormat
