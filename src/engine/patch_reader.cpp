// Building a document's rack modules from a patch table: the rows the rack records go to, the module records and,
// after the wires, the upgrade steps, the panels' refresh and the load messages' summary.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/module.h"
#include "core/module_factory.h"
#include "engine/document.h"
#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/patch_reading.h"
#include "engine/saved_value_checks.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

/** Restores a flag when the reading ends in any way. */
class FlagRestorer
{
public:
    // The old value is stored in the initializer list, before the body overwrites the flag.
    FlagRestorer(bool& flag, bool value) : _flag(flag), _saved(flag) { _flag = value; }
    ~FlagRestorer() { _flag = _saved; }
    // A copy would write the old value back a second time, at the end of its own life.
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    bool& _flag;
    bool _saved;
};

/** The types the fixed path creates itself; a patch never places them in a rack. */
bool IsSystemOnlyType(const ModuleFactory& factory, const std::string& type)
{
    const std::vector<std::string> special = factory.GetTypeNamesForCategory("_SPECIAL_");
    return std::find(special.begin(), special.end(), type) != special.end();
}

/** The saved values of a module record. Values that do not convert are left out, with a line saying why. */
UserValues ReadUserValues(const orx::Llon& record, std::uint32_t stateVersion, std::size_t rack, std::size_t position,
                          bool& failed)
{
    using namespace PatchFormat;
    UserValues values;
    values.stateVersion = stateVersion;
    try
    {
        values.cvValues = record.array[kModuleCVValues].ToFloatVectorMap();
        values.attenuators = record.array[kModuleAttenuators].ToFloatMap();
        // An eight-item record has no strings; they stay empty and this is not a failure.
        if (record.Size() == kModuleItems)
            values.strings = record.array[kModuleStrings].ToStringMap();
        if (!HasOnlyFiniteNumbers(values))
            throw std::runtime_error("a saved number is not finite");
    }
    catch (const std::runtime_error& error)
    {
        ORX_LOG("saved values do not convert at %d, %d: %s", static_cast<int>(rack), static_cast<int>(position),
                error.what());
        failed = true;
        // Drops whatever was converted before the error, so the caller gets either all saved
        // values or none.
        return {};
    }
    return values;
}

} // namespace

// Builds modules, then wires, then runs upgrades and refreshes panels. Racks or connections that
// are not tables throw before a module is created; a bad rack record throws when its turn comes,
// after the modules of earlier racks exist. Lesser errors only set flags in reading, and the
// loading goes on.
void Document::LoadPatchFromTable(const orx::Llon& patch)
{
    const FlagRestorer loading(_loadingPatch, true);

    const orx::Llon* racks = PatchFields::Field(patch, PatchFormat::kRacksKey);
    if (!PatchFields::IsTable(racks))
        throw std::runtime_error("Document::LoadPatchFromTable: table[\"racks\"] is not a table.");
    const orx::Llon* connections = PatchFields::Field(patch, PatchFormat::kConnectionsKey);
    if (!PatchFields::IsTable(connections))
        throw std::runtime_error("Document::LoadPatchFromTable: table[\"connections\"] is not a table.");
    const orx::Llon* effects = PatchFields::Field(patch, PatchFormat::kEffectsKey);
    // Copied, because the patch is only borrowed for this call. A patch without an effects table
    // leaves an empty value here, not the record of the previous patch.
    _effectsRecord = PatchFields::IsTable(effects) ? *effects : orx::Llon();

    PatchReading reading;
    for (std::size_t i = 0; i < racks->array.size(); ++i)
    {
        const orx::Llon& rack = racks->array[i];
        if (!rack.IsTable())
            throw std::runtime_error("Document::LoadPatchFromTable: rack " + std::to_string(i) + " is not a table.");
        const std::optional<std::int64_t> savedSize =
            PatchFields::TruncatedIn(PatchFields::Field(rack, PatchFormat::kSizeKey), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max());
        // A size that is missing, not a number or outside int becomes -1, which ChooseRow reports
        // as bad.
        const int size = savedSize ? static_cast<int>(*savedSize) : -1;
        const std::int64_t row = ChooseRow(size, i, reading);

        const orx::Llon* contents = PatchFields::Field(rack, PatchFormat::kContentsKey);
        if (!PatchFields::IsTable(contents))
            throw std::runtime_error("Document::LoadPatchFromTable: contents of rack " + std::to_string(i) +
                                     " is not a table.");
        for (std::size_t j = 0; j < contents->array.size(); ++j)
            LoadModuleRecord(contents->array[j], i, j, row, reading);
    }

    // Waits for the last rack, since a wire may join modules of different racks and both ends are
    // looked up in reading.idToModule.
    LoadConnections(*connections, reading);

    // Runs once the wires exist; each module is told the version its values were saved with, not
    // its current one.
    for (const auto& [module, savedVersion] : reading.upgrades)
        module->SetupUpgradedModuleAfterConnections(_state, savedVersion);
    for (const auto& [id, module] : reading.idToModule)
    {
        if (VoltariumGUI::ModuleGUI* panel = FindPanel(module))
        {
            // One upgraded module is enough to update the controls of all loaded modules that have
            // a panel: the upgrade step also receives _state, so its changes need not stay within
            // its own module.
            if (!reading.upgrades.empty())
                panel->UpdateAutomatableControls();
            panel->repaint();
        }
    }
    // Comes after the connections and the upgrades, so the wires shown follow both.
    _rackSystem->GetConnectionHandler()->ReloadWiresFromPatch();

    reading.AddSummary(_loadMessages);
    RepairRowZero();
}

// Picks the row for a rack record: the row of the same index if its height fits, otherwise the
// first row of that height, otherwise row 0. If row 0 is the only one-unit row, a one-unit record
// at index 2 goes to row 0, and rowsChanged makes the summary warn about the order.
std::int64_t Document::ChooseRow(int size, std::size_t index, PatchReading& reading) const
{
    if (size != PatchFormat::kOneUnitRack && size != PatchFormat::kFullHeightRack)
    {
        kx4::os::LogText("Document::LoadPatchFromTable: bad Size for rack %d: %d\n", static_cast<int>(index),
                               size);
        reading.formatError = true;
    }
    // A bad size has been reported above and is then treated as full height, so the rack's modules
    // still get a row.
    const bool oneUnit = size == PatchFormat::kOneUnitRack;
    if (index < _rackSystem->GetNumRacks() && _rackSystem->IsOneURack(index) == oneUnit)
        return static_cast<std::int64_t>(index);
    reading.rowsChanged = true;
    for (std::size_t row = 0; row < _rackSystem->GetNumRacks(); ++row)
        if (_rackSystem->IsOneURack(row) == oneUnit)
            return static_cast<std::int64_t>(row);
    return 0;
}

// Loads one module record. A wrong shape, an unusable id or a type that cannot be placed costs the
// module, and the method returns early; unreadable values cost only the values. Problems are
// logged and flagged in reading, or added to the load messages, so the next record is still read.
void Document::LoadModuleRecord(const orx::Llon& record, std::size_t rack, std::size_t position, std::int64_t row,
                                PatchReading& reading)
{
    using namespace PatchFormat;
    const int i = static_cast<int>(rack);
    const int j = static_cast<int>(position);
    // The size is checked before the items are read by index below.
    if (!record.IsTable() || record.Size() == 0 ||
        (record.Size() != kModuleItems && record.Size() != kModuleItemsWithoutStrings))
    {
        kx4::os::LogText(
            "Document::LoadPatchFromTable: rack contents expected to be an array of exactly 8 elements at "
            "%d, %d.\n",
            i, j);
        reading.formatError = true;
        return;
    }
    const orx::Llon& tag = record.array[kModuleTagItem];
    if (!PatchFields::IsString(&tag) || tag.string != kModuleTag)
    {
        kx4::os::LogText("Document::LoadPatchFromTable: Expected item[0] to be \"Module\" at %d, %d.\n", i, j);
        reading.formatError = true;
        return;
    }

    const std::string type = PatchFields::StringOf(&record.array[kModuleType]);
    const std::string name = PatchFields::StringOf(&record.array[kModuleDisplayName]);
    const orx::Llon& savedId = record.array[kModuleId];
    // The fraction is cut before the range test, so 100000000.7 is taken as 100000000. The output
    // effects' ids, 90000000 and 90000001, lie below the range and cannot belong to a rack module.
    const std::optional<std::int64_t> id =
        PatchFields::TruncatedIn(&savedId, ModuleIds::kModuleIdStart, ModuleIds::kModuleIdEnd);
    if (!id)
    {
        kx4::os::LogText("Document::LoadPatchFromTable: Module id must be an integer between kModuleIdStart and "
                               "kModuleIdEnd, got %f at %d, %d\n",
                               PatchFields::IsNumber(&savedId) ? savedId.number : 0.0, i, j);
        reading.moduleError = true;
        return;
    }
    const auto moduleId = static_cast<std::uint32_t>(*id);
    if (reading.idToModule.count(moduleId) != 0)
    {
        kx4::os::LogText("Document::LoadPatchFromTable: Two modules have the same id (%d) at %d, %d\n",
                               static_cast<int>(moduleId), i, j);
        reading.moduleError = true;
    }

    ModuleFactory& factory = GetModuleFactory();
    if (!factory.TypeExists(type))
    {
        // The summary for the user lists the display name, while the log line gives the type.
        reading.AddMissingName(name);
        kx4::os::LogText("Document::LoadPatchFromTable: Unknown module type %s at %d, %d\n", type.c_str(), i, j);
        reading.missingModule = true;
        return;
    }
    if (IsSystemOnlyType(factory, type))
    {
        ORX_LOG("Module type %s cannot be placed in a rack at %d, %d", type.c_str(), i, j);
        reading.moduleError = true;
        return;
    }

    // A state version or saved values that cannot be read cost the module its values, not its place or wires.
    bool valuesLost = false;
    const orx::Llon& savedVersion = record.array[kModuleStateVersion];
    // A version that is not a number counts as 0 and the values are still read. A number that does
    // not fit, such as 4294967296 or -1, costs the module its values, because it is unknown which
    // version they belong to.
    std::uint32_t stateVersion = 0;
    if (PatchFields::IsNumber(&savedVersion))
    {
        const std::optional<std::int64_t> version =
            PatchFields::TruncatedIn(&savedVersion, 0, std::numeric_limits<std::uint32_t>::max());
        if (version)
        {
            stateVersion = static_cast<std::uint32_t>(*version);
        }
        else
        {
            ORX_LOG("bad state version %g at %d, %d", savedVersion.number, i, j);
            valuesLost = true;
        }
    }
    UserValues values;
    // valuesLost is also the output flag of this call, so from here on it covers both a bad
    // version and values that do not convert.
    if (!valuesLost)
        values = ReadUserValues(record, stateVersion, rack, position, valuesLost);
    if (valuesLost)
        reading.moduleError = true;

    std::int32_t result = kLoadGood;
    try
    {
        // Appending keeps the modules of a rack in the order of their records. Null stands for
        // lost values.
        Module* module = CreateModuleInRack(type, row, kAppend, valuesLost ? nullptr : &values, &result);
        if (module != nullptr)
        {
            ReplaceIdForModule(module, moduleId);
            // Connection records name modules by this saved id, so a module not entered here gets
            // no wires.
            reading.idToModule[moduleId] = module;
            // Module version 3 with saved version 2 is queued with the 2; equal versions are not
            // queued. A module whose values were lost holds no old state to upgrade.
            if (!valuesLost && module->GetStateVersion() > stateVersion)
                reading.upgrades.emplace_back(module, stateVersion);
        }
    }
    catch (...)
    {
        // Whatever creation throws costs this module alone. The message goes straight to the list
        // and so stands before those of the summary.
        _loadMessages.push_back({6, "Error creating " + type});
        return;
    }
    if (result != kLoadGood)
    {
        kx4::os::LogText("Document::LoadPatchFromTable: Module::LoadUserValues returned an error %d at %d, %d\n",
                               static_cast<int>(result), i, j);
        reading.moduleError = true;
    }
}

} // namespace Voltarium
