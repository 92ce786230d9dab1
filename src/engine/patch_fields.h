#pragma once

// Reading the fields of a patch table without changing it, and turning its numbers into integers only when they
// are finite and in range: a patch from outside may hold NaN, infinities or numbers far beyond any integer type.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/llon/llon.h"

namespace Voltarium::PatchFields
{

/** The value under key, or null when the table has none (or is not a table). */
inline const orx::Llon* Field(const orx::Llon& table, std::string_view key)
{
    if (!table.IsTable())
        return nullptr;
    const auto found = table.keys.find(key);
    return found != table.keys.end() ? &found->second : nullptr;
}

/** Item i of the array part, or null when there is none. */
inline const orx::Llon* Item(const orx::Llon& table, std::size_t i)
{
    return table.IsTable() && i < table.array.size() ? &table.array[i] : nullptr;
}

inline bool IsTable(const orx::Llon* value)
{
    return value != nullptr && value->IsTable();
}

inline bool IsNumber(const orx::Llon* value)
{
    return value != nullptr && value->kind == orx::Llon::kNumber;
}

inline bool IsString(const orx::Llon* value)
{
    return value != nullptr && value->kind == orx::Llon::kString;
}

/** The string, or an empty one for anything else. */
inline std::string StringOf(const orx::Llon* value)
{
    return IsString(value) ? value->string : std::string();
}

/** The number truncated toward zero, when it is finite and the truncated value lies within [low, high]. The
    bounds must be exact as doubles (within 2^53). */
inline std::optional<std::int64_t> TruncatedIn(double number, std::int64_t low, std::int64_t high)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double truncated = std::trunc(number);
    if (truncated < static_cast<double>(low) || truncated > static_cast<double>(high))
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

/** As above for a value that must be a number; nothing for any other kind. */
inline std::optional<std::int64_t> TruncatedIn(const orx::Llon* value, std::int64_t low, std::int64_t high)
{
    if (!IsNumber(value))
        return std::nullopt;
    return TruncatedIn(value->number, low, high);
}

} // namespace Voltarium::PatchFields
