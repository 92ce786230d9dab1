/*
 * Creates tables and gives access to their two parts. Each accessor checks the kind first and, for
 * a non-table, throws through FailAccess before anything is touched. Both Index overloads create
 * what they do not find, so even a lookup through them can grow a table; the Append overloads
 * return the stored item for further edits.
 */
#include "core/llon/llon.h"

#include <stdexcept>
#include <type_traits>

namespace orx
{

// Items move when the array part grows; a throwing move would turn every growth into a deep copy.
static_assert(std::is_nothrow_move_constructible_v<Llon>);

namespace
{

const char* KindName(Llon::Kind kind)
{
    switch (kind)
    {
    case Llon::kNil:
        return "nil";
    case Llon::kBoolean:
        return "boolean";
    case Llon::kNumber:
        return "number";
    case Llon::kString:
        return "string";
    case Llon::kTable:
        return "table";
    }
    // Reached when kind holds a number outside the enumerators, so the error message can still be
    // built.
    return "invalid";
}

[[noreturn]] void FailAccess(const char* prefix, Llon::Kind kind)
{
    throw std::runtime_error(std::string(prefix) + KindName(kind) + ".");
}

} // namespace

Llon Llon::MakeTable()
{
    Llon table;
    table.kind = kTable;
    return table;
}

std::size_t Llon::Size() const
{
    if (kind != kTable)
        FailAccess("Llon: trying to get table size on ", kind);
    return array.size();
}

Llon& Llon::Index(std::size_t i)
{
    if (kind != kTable)
        FailAccess("Llon: trying to index ", kind);
    if (i >= array.size())
    {
        // i + 1 must not wrap around to a size that would empty the array part.
        if (i >= array.max_size())
            throw std::length_error("Llon: index out of range.");
        // Growth may reallocate the array part and so invalidate references handed out earlier.
        // With one item present, i = 3 adds three nil items.
        array.resize(i + 1);
    }
    return array[i];
}

Llon& Llon::Index(std::string_view key)
{
    if (kind != kTable)
        FailAccess("Llon: trying to index ", kind);
    // Keys compares with std::less<>, so the lookup needs no std::string; one is built only for an
    // absent key.
    auto found = keys.find(key);
    if (found == keys.end())
        found = keys.emplace(std::string(key), Llon()).first;
    return found->second;
}

Llon& Llon::Append(std::string_view key, Llon value)
{
    if (kind != kTable)
        FailAccess("Llon: trying to insert in ", kind);
    auto found = keys.find(key);
    if (found == keys.end())
        found = keys.emplace(std::string(key), std::move(value)).first;
    return found->second;
}

Llon& Llon::Append(Llon value)
{
    if (kind != kTable)
        FailAccess("Llon: trying to insert in ", kind);
    return array.emplace_back(std::move(value));
}

} // namespace orx
