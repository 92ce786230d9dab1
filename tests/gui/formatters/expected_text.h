#pragma once

#include <string>

// Expected formatter texts are written with stand-ins for the two special blanks, so the tables stay readable:
// '~' is the thin space U+2009 and '^' the en space U+2002.
inline std::string Expected(const std::string& pattern)
{
    std::string text;
    for (const char c : pattern)
    {
        if (c == '~')
        {
            text += "\xE2\x80\x89";
        }
        else if (c == '^')
        {
            text += "\xE2\x80\x82";
        }
        else
        {
            text += c;
        }
    }
    return text;
}
