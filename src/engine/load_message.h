#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Voltarium
{

/** One message of the patch reader. Codes 0 to 2 are errors (the document must not be used), 4 to 8 warnings
    (usable, but something was lost or changed), 10 a notice. */
struct LoadMessage
{
    std::int32_t code = 0;
    std::string text;

    static constexpr std::int32_t kLastErrorCode = 2;
    static constexpr std::int32_t kFirstWarningCode = 4;
    static constexpr std::int32_t kLastWarningCode = 8;

    /** The warning for patch data of the wrong shape, for instance a record that is not a module record. */
    static constexpr std::int32_t kPatchDataErrorCode = 4;
    static constexpr const char* kPatchDataErrorText = "Error(s) in patch data.";
    /** The warning for modules whose saved values did not all apply. */
    static constexpr std::int32_t kModulesNotLoadedCode = 7;
    static constexpr const char* kModulesNotLoadedText = "Some modules may not have been loaded properly.";

    bool IsError() const noexcept { return code <= kLastErrorCode; }
    bool IsWarning() const noexcept { return code >= kFirstWarningCode && code <= kLastWarningCode; }
};

inline bool HasErrors(std::span<const LoadMessage> messages)
{
    for (const LoadMessage& message : messages)
        if (message.IsError())
            return true;
    return false;
}

inline bool HasWarnings(std::span<const LoadMessage> messages)
{
    for (const LoadMessage& message : messages)
        if (message.IsWarning())
            return true;
    return false;
}

} // namespace Voltarium
