#pragma once

// Character classes of Llon text. They are fixed ASCII classes, independent of the process locale: bytes
// 128-255 are never whitespace, letters or digits.

#include <string_view>

namespace orx::llon
{

constexpr bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsWordChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

constexpr bool IsKeyword(std::string_view word)
{
    return word == "nil" || word == "true" || word == "false";
}

// A key the writer may leave unquoted: an identifier that the reader does not take as a value of its own.
constexpr bool IsBareKey(std::string_view key)
{
    if (key.empty() || !(IsLetter(key.front()) || key.front() == '_') || IsKeyword(key))
        return false;
    for (char c : key)
        if (!IsWordChar(c))
            return false;
    return true;
}

} // namespace orx::llon
