#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Voltarium
{

/** Everything the user set on one module, as saved in patches, undo snapshots and duplicated modules.

    Keys are port names. GetUserValues writes five floats per CV input ([value, amount 1..4]); a record read from a
    patch may hold fewer or more. Moving a record leaves the source empty. */
struct UserValues
{
    UserValues() = default;
    UserValues(const UserValues&) = default;
    UserValues& operator=(const UserValues&) = default;
    UserValues(UserValues&& other) noexcept;
    UserValues& operator=(UserValues&& other) noexcept;

    std::uint32_t stateVersion = 0; ///< state version of the module type when the record was taken
    std::unordered_map<std::string, std::vector<float>> cvValues;
    std::unordered_map<std::string, float> attenuators;
    std::unordered_map<std::string, std::string> strings; ///< module-specific, see Module::SaveStrings
    std::vector<char> data;                               ///< module-specific, see Module::SaveData

    bool operator==(const UserValues&) const = default;
};

/** Outcome of Module::LoadUserValues, first applicable code wins. Values are applied whatever the code. */
enum LoadResult : int
{
    kLoadGood = 0,
    kLoadTooManyModulationValues = 1, ///< a CV entry held more than five floats; the first five were applied
    kLoadUnknownValues = 2,           ///< some names matched no input and were skipped
    kLoadStringsError = 3,            ///< LoadStrings refused the strings
    kLoadDataError = 4,               ///< LoadData refused the bytes
    kLoadNewerVersion = 5,            ///< the record comes from a newer version of the module type
    kNoSpaceLeft = 6                  ///< no room in the rack for a new module (set by the document)
};

/** The code's name ("kLoadGood" ...); "kUnknownError" for any value without a name. */
const char* GetLoadResultName(int result) noexcept;

} // namespace Voltarium
