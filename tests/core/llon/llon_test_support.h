#pragma once

// Helpers shared by the Llon tests.

#include "core/llon/llon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace orx::llon_test
{

enum class Zeros
{
    Signed,   ///< -0 differs from 0, as the text format keeps them apart
    OneValue, ///< -0 equals 0, as in a Lua chunk, which keeps one constant for both
};

// Structural equality as the text format sees it: kinds and the fields of the kind; numbers equal in value and, with
// Zeros::Signed, in sign; NaN equals NaN; the compact flag is not part of the value.
inline testing::AssertionResult SameValue(const Llon& a, const Llon& b, const std::string& path = "value",
                                          Zeros zeros = Zeros::Signed)
{
    if (a.kind != b.kind)
        return testing::AssertionFailure() << path << ": kind " << a.kind << " vs " << b.kind;
    switch (a.kind)
    {
    case Llon::kBoolean:
        if (a.boolean != b.boolean)
            return testing::AssertionFailure() << path << ": boolean differs";
        break;
    case Llon::kNumber: {
        const bool bothNan = std::isnan(a.number) && std::isnan(b.number);
        const bool signDiffers = zeros == Zeros::Signed && std::signbit(a.number) != std::signbit(b.number);
        if (!bothNan && (a.number != b.number || signDiffers))
            return testing::AssertionFailure() << path << ": number " << a.number << " vs " << b.number;
        break;
    }
    case Llon::kString:
        if (a.string != b.string)
            return testing::AssertionFailure() << path << ": string differs";
        break;
    case Llon::kTable: {
        if (a.array.size() != b.array.size())
            return testing::AssertionFailure() << path << ": array size " << a.array.size() << " vs " << b.array.size();
        for (std::size_t i = 0; i < a.array.size(); ++i)
            if (auto result = SameValue(a.array[i], b.array[i], path + "[" + std::to_string(i) + "]", zeros); !result)
                return result;
        if (a.keys.size() != b.keys.size())
            return testing::AssertionFailure() << path << ": key count " << a.keys.size() << " vs " << b.keys.size();
        for (auto ia = a.keys.begin(), ib = b.keys.begin(); ia != a.keys.end(); ++ia, ++ib)
        {
            if (ia->first != ib->first)
                return testing::AssertionFailure() << path << ": key " << ia->first << " vs " << ib->first;
            if (auto result = SameValue(ia->second, ib->second, path + "." + ia->first, zeros); !result)
                return result;
        }
        break;
    }
    default:
        break;
    }
    return testing::AssertionSuccess();
}

// A table from positional items and named items, for compact fixtures.
inline Llon MakeTable(std::initializer_list<Llon> items, std::initializer_list<std::pair<const char*, Llon>> named = {})
{
    Llon table = Llon::MakeTable();
    for (const Llon& item : items)
        table.Append(item);
    for (const auto& [key, value] : named)
        table.Append(key, value);
    return table;
}

} // namespace orx::llon_test
