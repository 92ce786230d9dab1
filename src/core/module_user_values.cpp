// Taking and applying a module's user values.
#include "core/module_user_values.h"

#include <cstdio>

#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

namespace Voltarium
{
namespace
{

/** The input description a saved name refers to, through the name table and then the description table; null,
    reported with the matching format (taking the name and the module's type), when either has no entry. */
template <typename NameMap, typename DescMap>
typename DescMap::mapped_type* FindSavedDesc(const NameMap& names, DescMap& descs, const std::string& name,
                                             const std::string& typeName, const char* unknownFormat,
                                             const char* undescribedFormat)
{
    const auto id = names.find(name);
    if (id == names.end())
    {
        kx4::os::LogText(unknownFormat, name.c_str(), typeName.c_str());
        return nullptr;
    }
    const auto desc = descs.find(id->second);
    if (desc == descs.end())
    {
        kx4::os::LogText(undescribedFormat, name.c_str(), typeName.c_str());
        return nullptr;
    }
    return &desc->second;
}

} // namespace

// The clearing is needed because a moved-from standard container is only guaranteed to be valid,
// not empty, and moving an integer merely copies it. Afterwards the source equals a
// default-constructed record.
UserValues::UserValues(UserValues&& other) noexcept
    : stateVersion(other.stateVersion), cvValues(std::move(other.cvValues)), attenuators(std::move(other.attenuators)),
      strings(std::move(other.strings)), data(std::move(other.data))
{
    other.stateVersion = 0;
    other.cvValues.clear();
    other.attenuators.clear();
    other.strings.clear();
    other.data.clear();
}

UserValues& UserValues::operator=(UserValues&& other) noexcept
{
    // Without this test, assigning a record to itself would run the clearing below on its own
    // contents and lose them.
    if (this != &other)
    {
        stateVersion = other.stateVersion;
        cvValues = std::move(other.cvValues);
        attenuators = std::move(other.attenuators);
        strings = std::move(other.strings);
        data = std::move(other.data);
        other.stateVersion = 0;
        other.cvValues.clear();
        other.attenuators.clear();
        other.strings.clear();
        other.data.clear();
    }
    return *this;
}

// Takes an int so that codes outside the enumeration can be passed as well. A new LoadResult needs
// its own case here, or it is reported as kUnknownError.
const char* GetLoadResultName(int result) noexcept
{
    switch (result)
    {
    case kLoadGood:
        return "kLoadGood";
    case kLoadTooManyModulationValues:
        return "kLoadTooManyModulationValues";
    case kLoadUnknownValues:
        return "kLoadUnknownValues";
    case kLoadStringsError:
        return "kLoadStringsError";
    case kLoadDataError:
        return "kLoadDataError";
    case kLoadNewerVersion:
        return "kLoadNewerVersion";
    case kNoSpaceLeft:
        return "kNoSpaceLeft";
    default:
        return "kUnknownError";
    }
}

// The default hands the record on unchanged, old stateVersion included, and empties the argument.
// LoadUserValues then still sees a version mismatch and skips strings and data, so an override
// that converts those must also set stateVersion to the module's current one.
UserValues Module::UpgradeUserValues(UserValues& saved)
{
    return std::move(saved);
}

// Succeeds only when there is nothing to load, so a module type that saves no strings needs no
// override. Anything else is refused, which LoadUserValues turns into kLoadStringsError.
bool Module::LoadStrings(const std::unordered_map<std::string, std::string>& strings)
{
    if (strings.empty())
    {
        return true;
    }
    kx4::os::LogText(
        "Module::LoadStrings: trying to load data from default implementation. This function should have an override "
        "for module type %s\n",
        _typeName.c_str());
    return false;
}

// Follows the same rule as LoadStrings for the raw bytes; a refusal becomes kLoadDataError.
bool Module::LoadData(const std::vector<char>& data)
{
    if (data.empty())
    {
        return true;
    }
    kx4::os::LogText(
        "Module::LoadData: trying to load data from default implementation. This function should have an override "
        "for module type %s\n",
        _typeName.c_str());
    return false;
}

// The position in each CV vector is the format: index 0 is the value and index n is the amount of
// slot n - 1, which LoadUserValues relies on. A value of 0.5 with 0.25 on the second slot is saved
// as {0.5, 0, 0.25, 0, 0}.
UserValues Module::GetUserValues()
{
    UserValues values;
    values.stateVersion = _stateVersion;
    for (const auto& [id, desc] : _varInputs)
    {
        // The own value, not what a cable currently feeds the input.
        values.cvValues.emplace(PortName(id),
                                std::vector<float>{LoadShared(desc.value), LoadShared(desc.slots[0].amount),
                                                   LoadShared(desc.slots[1].amount), LoadShared(desc.slots[2].amount),
                                                   LoadShared(desc.slots[3].amount)});
    }
    for (const auto& [id, desc] : _audioInputs)
    {
        values.attenuators.emplace(PortName(id), LoadShared(desc.attenuator));
    }
    SaveStrings(values.strings);
    SaveData(values.data);
    return values;
}

// Works in a fixed order: upgrade an older record, apply CV values, then attenuators, then strings
// and data, and only then choose one code from the flags collected on the way. A bad entry
// therefore never stops the rest from being applied.
Module::LoadResult Module::LoadUserValues(const UserValues& saved)
{
    // Declared outside the branch because record may point to it until the end of the function.
    UserValues upgraded;
    const UserValues* record = &saved;
    if (saved.stateVersion < _stateVersion)
    {
        // UpgradeUserValues may move the contents out of its argument, as the default does, so it
        // gets a copy and the caller's record stays whole. Records that need no upgrade are read
        // in place.
        UserValues copy = saved;
        upgraded = UpgradeUserValues(copy);
        record = &upgraded;
    }

    bool tooMany = false;
    bool unmatched = false;
    bool stringsFailed = false;
    bool dataFailed = false;

    for (const auto& [name, values] : record->cvValues)
    {
        // Five is the value plus four amounts. The flag is set before the name lookup, so an
        // overlong entry counts even if its name is unknown.
        if (values.size() > 5)
        {
            tooMany = true;
        }
        // CV values are looked up by current name only; a module that renamed one moves it in UpgradeUserValues.
        VarInputDesc* desc = FindSavedDesc(
            _varInputNameMap, _varInputs, name, _typeName, "Module::LoadUserValues: unknown CV input %s in module %s\n",
            "Module::LoadUserValues: unknown CV input %s in module %s (in _varInputNameMap, but not "
            "_varInputs...)\n");
        if (desc == nullptr)
        {
            unmatched = true;
            continue;
        }
        if (!values.empty())
        {
            StoreShared(desc->value, values[0]);
            // Short entries are allowed: with {0.5, 0.2, 0.1}, slots 0 and 1 are set and the loop
            // stops at slot 2, since 2 + 1 is not below 3. The remaining slots keep their present
            // amounts, and an empty entry changes nothing at all.
            for (std::size_t slot = 0; slot < desc->slots.size() && slot + 1 < values.size(); ++slot)
            {
                StoreShared(desc->slots[slot].amount, values[slot + 1]);
            }
        }
    }

    for (const auto& [savedName, level] : record->attenuators)
    {
        // Unlike CV names, attenuator names pass through CurrentPortName before the lookup, so the
        // messages below show the translated name rather than the saved one.
        const std::string& name = CurrentPortName(savedName);
        AudioInputDesc* desc =
            FindSavedDesc(_audioInputNameMap, _audioInputs, name, _typeName,
                          "Module::LoadUserValues: unknown audio input %s in module %s\n",
                          "Module::LoadUserValues: unknown audio input %s in module %s (in _audioInputNameMap, but "
                          "not _audioInputs...)\n");
        if (desc == nullptr)
        {
            unmatched = true;
            continue;
        }
        StoreShared(desc->attenuator, level);
    }

    // Only the module type can interpret strings and data, so they are handed over just when the
    // versions match exactly, after any upgrade. Both loaders run even if the first refuses; when
    // they are skipped, both failure flags stay false.
    if (record->stateVersion == _stateVersion)
    {
        stringsFailed = !LoadStrings(record->strings);
        dataFailed = !LoadData(record->data);
    }
    else
    {
        kx4::os::LogText("Module::LoadUserValues: not loading data because of mismatched version number\n");
    }

    // The order of these tests is the priority of the codes. A version 3 record loaded into a
    // version 2 module with one unknown name gives kLoadNewerVersion, although its known CV values
    // and attenuators were applied.
    if (_stateVersion < record->stateVersion)
    {
        return kLoadNewerVersion;
    }
    if (unmatched)
    {
        return kLoadUnknownValues;
    }
    if (stringsFailed)
    {
        return kLoadStringsError;
    }
    if (dataFailed)
    {
        return kLoadDataError;
    }
    // Surplus values come last, so this code is returned only when every name was matched and
    // neither loader refused.
    return tooMany ? kLoadTooManyModulationValues : kLoadGood;
}

} // namespace Voltarium
