#pragma once

#include "parameters/parameter_definition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/** The normalised values (0 to 1) of an instance's parameters, each with its definition. The host storage
    (MultiParameterStorageVST) tells the host about automation, gestures and new definitions; the private storage
    (MultiParameterStoragePrivate) holds the engine parameters that the host does not see.

    Values may be read and written from any thread without a lock. Definitions change only under the instance's
    Lua lock, and readers notice through each definition's revision. */
class MultiParameterStorage
{
public:
    virtual ~MultiParameterStorage() = default;

    MultiParameterStorage(const MultiParameterStorage&) = delete;
    MultiParameterStorage& operator=(const MultiParameterStorage&) = delete;

    /** Grows with new definitions (linear 0 to 1, default 0.5) or drops the last ones. Set-up only. */
    virtual void Resize(std::uint64_t count);

    /** The normalised value; 0 beyond the count. */
    virtual float GetValue(std::uint64_t index) const noexcept = 0;
    /** Stores a normalised value; ignored beyond the count. */
    virtual void SetValue(std::uint64_t index, float value) noexcept = 0;
    /** Stores a normalised value and tells the host, which records it as automation. */
    virtual void SetValueAutomated(std::uint64_t index, float value) = 0;
    /** The user starts or ends a gesture on the parameter. */
    virtual void BeginEdit(std::uint64_t index) = 0;
    virtual void EndEdit(std::uint64_t index) = 0;
    /** Names, ranges or displays of the parameters changed. */
    virtual void InfoChanged() = 0;
    /** Many values changed at once, by the plug-in itself (a patch opened in its editor): the host reads them all
        again, and records none of them as the user's. */
    virtual void ValuesChanged() = 0;

    /** Defines parameter index (ParameterDefinition::Define) and the face hosts are shown: `face`, else the one
        the definition implies. Indexes at or beyond the count, minimum, maximum or default values that are not
        finite, and a face whose scale is not finite or runs from high to low, change nothing; returns whether the
        definition was taken. */
    bool DefineParameter(std::uint64_t index, std::string_view name, float minimum, float maximum, float defaultValue,
                         bool stepped, bool canAutomate, const char* formatterName, float formatterFactor,
                         std::vector<std::string> valueNames, bool bipolar = false,
                         std::optional<HostFace> face = std::nullopt);

    std::uint64_t GetNumParameters() const noexcept { return definitions_.size(); }
    /** Null beyond the count. */
    const ParameterDefinition* GetDefinition(std::uint64_t index) const noexcept
    {
        return index < definitions_.size() ? &definitions_[index] : nullptr;
    }

    /** The longest parameter name and value text the owner shows, in bytes. */
    std::uint64_t GetMaxNameLength() const noexcept { return maxNameLength_; }
    std::uint64_t GetMaxValueLength() const noexcept { return maxValueLength_; }

protected:
    MultiParameterStorage(std::uint64_t maxNameLength, std::uint64_t maxValueLength)
        : maxNameLength_(maxNameLength), maxValueLength_(maxValueLength)
    {}

private:
    std::vector<ParameterDefinition> definitions_;
    std::uint64_t maxNameLength_;
    std::uint64_t maxValueLength_;
};
