#pragma once

// The Llon text reader behind Llon::Deserialize.

#include "core/llon/llon.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orx::llon
{

// Reads one value from the start of a text. Whitespace may stand before every token; none is skipped inside a
// quoted string, a number or a word. After the first complete value the reader stops.
//
// Failures throw std::runtime_error, e.g. "Llon::Deserialize: failed to read = at character 3.": the position is
// the byte offset at which reading stopped, counted from the start of the stream that holds the text, or -1 once
// the reader has run into the end of the text (and for the failures that always report -1).
//
// Beyond plain decimal numbers the reader takes 1/0, -1/0 and 0/0 for the infinities and NaN, and numbers too
// large or too small for a double read as infinity or zero. A number or word that runs into the end of the text
// fails inside a table but completes a value standing alone, so every scalar the writer writes reads back. Words
// end at the first byte that is not a letter, digit or underscore (whitespace included). Tables nested deeper than
// Llon::kMaxDepth fail.
class Reader
{
public:
    // streamOffset: where text starts in its stream, or -1 when the stream cannot tell positions.
    Reader(std::string_view text, long long streamOffset);

    Llon ReadValue();

    // Bytes taken from the text so far; what follows them has not been examined.
    std::size_t Consumed() const { return static_cast<std::size_t>(_pos - _begin); }
    // True once reading has run into the end of the text.
    bool RanOut() const { return _ranOut; }

private:
    Llon Parse(int depth);
    Llon ReadTable(int depth);
    void ReadKeyedValue(Llon& table, std::string key, int depth);
    bool ReadQuoted(std::string& out);
    bool ReadWord(std::string_view& word, int depth);
    double ReadNumber(int depth);

    bool TakeNext(char& c);
    void PutBack() { --_pos; }
    long long Position() const;
    [[noreturn]] void FailReading(const char* what, long long position) const;

    const char* _begin;
    const char* _pos;
    const char* _end;
    long long _streamOffset;
    bool _ranOut = false;
};

} // namespace orx::llon
