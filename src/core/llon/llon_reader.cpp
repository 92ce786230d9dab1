/*
 * Turns text into an Llon by recursive descent, moving one cursor, _pos, over the text. Parse
 * looks at the first non-blank character and picks the string, number, word or table path;
 * ReadTable calls back into Parse for values, passing its nesting level along. That level bounds
 * the recursion and also decides whether a number or word may end where the text ends. TakeNext
 * and PutBack give one character of lookahead, and the sticky _ranOut flag makes Position report
 * -1 once the end has been hit.
 */
#include "core/llon/llon_reader.h"

#include "core/llon/llon_chars.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace orx::llon
{

namespace
{

constexpr long long kNoPosition = -1;

// Decimal exponent of the first non-zero digit of a number that overflowed or underflowed a double: only its sign
// matters, so the exponent is clamped rather than allowed to overflow.
long long DecimalOrder(const char* first, const char* last)
{
    long long digitsBeforePoint = 0;
    long long firstNonZero = -1;
    long long digitIndex = 0;
    bool afterPoint = false;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p == '.')
        {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(*p))
            continue;
        if (firstNonZero < 0 && *p != '0')
            firstNonZero = digitIndex;
        ++digitIndex;
        if (!afterPoint)
            ++digitsBeforePoint;
    }
    long long exponent = 0;
    if (p != last)
    {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        for (; p != last; ++p)
            if (exponent < 1000000)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // For 0.001e-400 there is one digit before the point and the first non-zero digit has index 3,
    // so the result is 1 - 3 - 1 - 400 = -403.
    return digitsBeforePoint - firstNonZero - 1 + exponent;
}

} // namespace

// The reader keeps pointers into text and copies nothing, so the text must outlive it.
Reader::Reader(std::string_view text, long long streamOffset)
    : _begin(text.data()), _pos(text.data()), _end(text.data() + text.size()), _streamOffset(streamOffset)
{}

Llon Reader::ReadValue()
{
    return Parse(0);
}

bool Reader::TakeNext(char& c)
{
    // On failure c is left unset, so callers must test the result before they look at it.
    while (_pos != _end && IsWhitespace(*_pos))
        ++_pos;
    if (_pos == _end)
    {
        _ranOut = true;
        return false;
    }
    c = *_pos++;
    return true;
}

long long Reader::Position() const
{
    if (_ranOut || _streamOffset < 0)
        return kNoPosition;
    return _streamOffset + static_cast<long long>(_pos - _begin);
}

void Reader::FailReading(const char* what, long long position) const
{
    throw std::runtime_error(std::string("Llon::Deserialize: failed to read ") + what + " at character " +
                             std::to_string(position) + ".");
}

// depth: the number of tables around the value.
Llon Reader::Parse(int depth)
{
    char c;
    if (!TakeNext(c))
        FailReading("character", kNoPosition);
    // The cursor goes back onto c because ReadQuoted, ReadWord and ReadNumber each expect to start
    // on their own first character.
    PutBack();

    if (c == '"' || c == '\'')
    {
        std::string text;
        if (!ReadQuoted(text))
            FailReading("string", kNoPosition);
        return Llon(std::move(text));
    }
    if (c == '-' || IsDigit(c))
        return Llon(ReadNumber(depth));
    if (IsLetter(c))
    {
        std::string_view word;
        if (!ReadWord(word, depth))
            FailReading("keyword", kNoPosition);
        if (word == "nil")
            return Llon();
        if (word == "false")
            return Llon(false);
        if (word == "true")
            return Llon(true);
        throw std::runtime_error("Llon::Deserialize: unexpected word " + std::string(word) + " at character " +
                                 std::to_string(Position()) + ".");
    }
    if (c == '{')
    {
        ++_pos;
        return ReadTable(depth + 1);
    }
    // Any other first character ends here, such as the brace in {a=} where a value is due, or an
    // underscore outside a key.
    throw std::runtime_error("Llon::Deserialize: unexpected error.");
}

// depth: the nesting level of this table, 1 for the outermost. Its opening brace has been taken.
Llon Reader::ReadTable(int depth)
{
    // Checked before any content is read, so the recursion between Parse and ReadTable stops at
    // the first brace beyond the limit.
    if (depth > Llon::kMaxDepth)
        throw std::runtime_error("Llon::Deserialize: tables nested deeper than " + std::to_string(Llon::kMaxDepth) +
                                 " levels at character " + std::to_string(Position()) + ".");

    Llon table = Llon::MakeTable();
    char c;
    if (!TakeNext(c))
        FailReading("table key or value", kNoPosition);
    // At the top of each pass c is the already taken first character of an item, or the closing
    // brace. Since the brace is tested again after a comma, {1,} is accepted and holds one item.
    while (c != '}')
    {
        if (c == '[')
        {
            char quote;
            if (!TakeNext(quote) || (quote != '"' && quote != '\''))
                FailReading("table key", Position());
            PutBack();
            std::string key;
            if (!ReadQuoted(key))
                FailReading("table key", kNoPosition);
            char close;
            // The unexpected character has been taken by now, so the reported position lies just
            // behind it.
            if (!TakeNext(close) || close != ']')
                FailReading("closing ] for table key", Position());
            ReadKeyedValue(table, std::move(key), depth);
        }
        else
        {
            PutBack();
            if (IsLetter(c) || c == '_')
            {
                std::string_view word;
                if (!ReadWord(word, depth))
                    FailReading("keyword", kNoPosition);
                // Inside a table a bare word is either one of these three values or a key. They
                // are tested first, so a key spelled nil, true or false has to be written in
                // brackets and quotes.
                if (word == "nil")
                    table.array.emplace_back();
                else if (word == "false")
                    table.array.emplace_back(false);
                else if (word == "true")
                    table.array.emplace_back(true);
                else
                    ReadKeyedValue(table, std::string(word), depth);
            }
            else
            {
                // Numbers, strings and nested tables without a key become positional items. This
                // table's level is exactly the number of tables around the item.
                table.array.push_back(Parse(depth));
            }
        }

        if (!TakeNext(c))
            FailReading(", or }", kNoPosition);
        if (c == '}')
            break;
        if (c != ',')
        {
            // Stepping back makes the message point at the offending character itself: {1;}
            // reports character 2.
            PutBack();
            FailReading(", or }", Position());
        }
        if (!TakeNext(c))
            FailReading("table contents", kNoPosition);
    }
    return table;
}

void Reader::ReadKeyedValue(Llon& table, std::string key, int depth)
{
    char c;
    if (!TakeNext(c) || c != '=')
        FailReading("=", Position());
    // The value is parsed in full even when the key turns out to be a repeat, since the cursor has
    // to get past it.
    Llon value = Parse(depth);
    // A repeated key keeps its first value. Written text has its keys in order, so the end is the likely place.
    table.keys.try_emplace(table.keys.end(), std::move(key), std::move(value));
}

// The opening quote is next; it is also the closing one.
bool Reader::ReadQuoted(std::string& out)
{
    const char delimiter = *_pos++;
    for (;;)
    {
        // Stretches without a quote or backslash are appended in one go rather than character by
        // character.
        const char* run = _pos;
        while (_pos != _end && *_pos != delimiter && *_pos != '\\')
            ++_pos;
        out.append(run, _pos);
        if (_pos == _end)
        {
            _ranOut = true;
            return false;
        }
        if (*_pos++ == delimiter)
            return true;

        if (_pos == _end)
        {
            _ranOut = true;
            return false;
        }
        const char escaped = *_pos++;
        // The accepted escapes are \r, \n, \\, the string's own quote and \000. The other kind of
        // quote must stand unescaped, so \' inside a double-quoted string fails.
        if (escaped == 'r')
            out += '\r';
        else if (escaped == 'n')
            out += '\n';
        else if (escaped == '\\' || escaped == delimiter)
            out += escaped;
        else if (escaped == '0')
        {
            // A zero byte takes exactly three zeros; the first has been taken, and two more must
            // follow.
            for (int i = 0; i < 2; ++i)
            {
                if (_pos == _end)
                {
                    _ranOut = true;
                    return false;
                }
                if (*_pos++ != '0')
                    return false;
            }
            out += '\0';
        }
        else
            return false;
    }
}

// A letter or underscore is next. Fails only when the word runs into the end of the text inside a table.
bool Reader::ReadWord(std::string_view& word, int depth)
{
    const char* first = _pos++;
    while (_pos != _end && IsWordChar(*_pos))
        ++_pos;
    // The word is a view into the source text; callers copy it when they need to keep it, as for a
    // key.
    word = std::string_view(first, static_cast<std::size_t>(_pos - first));
    if (_pos == _end)
    {
        // Set even when the word is complete at depth 0, so RanOut can be true after a successful
        // read.
        _ranOut = true;
        return depth == 0;
    }
    return true;
}

// A minus sign or a digit is next.
double Reader::ReadNumber(int depth)
{
    const char* first = _pos;
    const char* p = _pos;
    auto skipDigits = [&]() {
        const char* start = p;
        while (p != _end && IsDigit(*p))
            ++p;
        return p != start;
    };

    if (*p == '-')
        ++p;
    bool hasDigits = skipDigits();
    if (p != _end && *p == '.')
    {
        ++p;
        // skipDigits must stand first: with the operands swapped, digits before the point would
        // short-circuit the call and leave the fraction unread. Digits on one side are enough, so
        // 5. and -.5 pass this scan.
        hasDigits = skipDigits() || hasDigits;
    }
    bool valid = hasDigits;
    if (valid && p != _end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p != _end && (*p == '+' || *p == '-'))
            ++p;
        // An exponent mark needs at least one digit after it, so 1e and 1e+ are refused.
        valid = skipDigits();
    }
    const char* numberEnd = p;

    // 1/0, -1/0 and 0/0: how the writer spells the infinities and NaN.
    bool ratio = false;
    if (valid && p != _end && *p == '/')
    {
        const std::string_view numerator(first, static_cast<std::size_t>(p - first));
        ++p;
        const char* denominator = p;
        skipDigits();
        // Both sides are compared as text, not by value, so 1.0/0, 2/0 and 1/00 are refused.
        valid = (numerator == "1" || numerator == "-1" || numerator == "0") &&
                std::string_view(denominator, static_cast<std::size_t>(p - denominator)) == "0";
        ratio = true;
    }

    // The cursor moves before validity is judged, so Consumed also covers the characters of a
    // refused number.
    _pos = p;
    if (p == _end)
    {
        _ranOut = true;
        // An open table still needs its closing brace, so a number that touches the end there
        // belongs to a truncated text.
        if (depth > 0)
            valid = false;
    }
    else if (IsWordChar(*p))
    {
        // 0x1p3, 1.5f, 2inf: nothing the writer produces, so refused rather than guessed at.
        valid = false;
    }
    if (!valid)
        FailReading("number", kNoPosition);

    if (ratio)
    {
        // The numerator is known to be 1, -1 or 0 here, so its first character alone tells the
        // three cases apart.
        if (*first == '0')
            return std::numeric_limits<double>::quiet_NaN();
        return *first == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }

    double value = 0.0;
    const auto result = std::from_chars(first, numberEnd, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Out of a double's range: read as Lua does, the nearest double being infinity or zero.
        const bool negative = *first == '-';
        // from_chars leaves value unmodified when the number is out of range, so the result is
        // chosen by magnitude: 1e400 has order 400 and becomes infinity, while -1e-400 has order
        // -400 and becomes -0.
        value = DecimalOrder(first, numberEnd) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    // The conversion must cover exactly the characters scanned above; otherwise part of the number
    // would be dropped silently.
    if (result.ec != std::errc() || result.ptr != numberEnd)
        FailReading("number", kNoPosition);
    return value;
}

} // namespace orx::llon
