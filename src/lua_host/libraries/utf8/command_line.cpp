/*
 * Cuts a line into words at blanks in one pass, with shell-like quotes and backslashes but no
 * expansion of variables or wildcards.
 */
#include "lua_host/libraries/utf8/command_line.h"

namespace orx::utf8
{
namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty(), so that a pair of quotes with nothing between them still gives
    // an empty word.
    bool inWord = false;
    std::size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (IsBlank(c))
        {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '"')
        {
            for (++i; i < line.size() && line[i] != '"'; ++i)
            {
                // Other backslashes stay: "a\n" gives a, backslash, n.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
            // After an unclosed quote this leaves i at size + 1, which ends the outer loop too.
            ++i; // the closing quote
        }
        else if (c == '\'')
        {
            for (++i; i < line.size() && line[i] != '\''; ++i)
                word += line[i];
            ++i;
        }
        else if (c == '\\' && i + 1 < line.size())
        {
            word += line[i + 1];
            i += 2;
        }
        else
        {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace orx::utf8
