// Conversions between Llon tables and the plain containers in which modules keep their saved values.

#include "core/llon/llon.h"

#include <stdexcept>

namespace orx
{

namespace
{

void ExpectTable(const Llon& value)
{
    if (value.kind != Llon::kTable)
        throw std::runtime_error("Conversion expected a table");
}

float ExpectNumber(const Llon& value)
{
    if (value.kind != Llon::kNumber)
        throw std::runtime_error("Conversion expected a number");
    return static_cast<float>(value.number);
}

} // namespace

// The key part of a table built from a hash map is ordered by the map type itself, whatever the hash order was.

Llon::Llon(const FloatVector& values) : kind(kTable)
{
    array.reserve(values.size());
    for (float value : values)
        array.emplace_back(static_cast<double>(value));
}

Llon::Llon(const FloatVectorMap& values) : kind(kTable)
{
    for (const auto& [key, list] : values)
        keys.emplace(key, Llon(list));
}

Llon::Llon(const FloatMap& values) : kind(kTable)
{
    for (const auto& [key, value] : values)
        keys.emplace(key, Llon(static_cast<double>(value)));
}

Llon::Llon(const StringMap& values) : kind(kTable)
{
    for (const auto& [key, value] : values)
        keys.emplace(key, Llon(value));
}

Llon::FloatVector Llon::ToFloatVector() const
{
    ExpectTable(*this);
    FloatVector result;
    result.reserve(array.size());
    for (const Llon& item : array)
        result.push_back(ExpectNumber(item));
    return result;
}

Llon::FloatVectorMap Llon::ToFloatVectorMap() const
{
    ExpectTable(*this);
    FloatVectorMap result;
    for (const auto& [key, value] : keys)
        result.emplace(key, value.ToFloatVector());
    return result;
}

Llon::FloatMap Llon::ToFloatMap() const
{
    ExpectTable(*this);
    FloatMap result;
    for (const auto& [key, value] : keys)
        result.emplace(key, ExpectNumber(value));
    return result;
}

Llon::StringMap Llon::ToStringMap() const
{
    ExpectTable(*this);
    StringMap result;
    for (const auto& [key, value] : keys)
    {
        if (value.kind != kString)
            throw std::runtime_error("Conversion expected a string");
        result.emplace(key, value.string);
    }
    return result;
}

} // namespace orx
