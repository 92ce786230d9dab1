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

// The words Lua reserves. Lua refuses any of them as a bare key, and nil, true and false would read as values.
constexpr bool IsReservedWord(std::string_view word)
{
    constexpr std::string_view kReserved[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                              "for", "function", "if",     "in",   "local",  "nil",   "not",
                                              "or",  "repeat",   "return", "then", "true",   "until", "while"};
    for (std::string_view reserved : kReserved)
        if (word == reserved)
            return true;
    return false;
}

// A key the writer may leave unquoted: an identifier that is no reserved word, so Lua reads it as well.
constexpr bool IsBareKey(std::string_view key)
{
    if (key.empty() || !(IsLetter(key.front()) || key.front() == '_') || IsReservedWord(key))
        return false;
    for (char c : key)
        if (!IsWordChar(c))
            return false;
    return true;
}

} // namespace orx::llon
