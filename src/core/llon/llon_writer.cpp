/*
 * Turns a Llon value into text by a recursive walk: WriteText sets up an Output over a string or a
 * stream, and Writer goes down through the value and puts each piece there. Both targets share one
 * cursor, _size, and differ in what happens when room runs out and at the end. A string is cut to
 * length by the Output's destructor, while a stream needs a last Flush, which WriteText makes on
 * the normal path and on the failing one.
 */
#include "core/llon/llon_writer.h"

#include "core/llon/llon_chars.h"
#include "core/llon/llon_number_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace orx::llon
{

namespace
{

// Appends through a raw cursor, so small writes cost a compare and a copy. Into a string, the string grows
// geometrically and is cut to the written length at the end; into a stream, a fixed buffer is passed on whenever it
// fills up.
class Output
{
public:
    explicit Output(std::string& text) : _text(&text), _size(text.size()) {}
    explicit Output(std::ostream& sink) : _text(&_buffer), _sink(&sink) { _buffer.resize(kChunk); }
    // Runs during an exception too, so a string that stops at a refused value still ends at the
    // last written byte. A stream's pending bytes are not passed on here.
    ~Output()
    {
        if (_sink == nullptr)
            _text->resize(_size);
    }
    // A copy's _text could still point at the first object's _buffer.
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Put(char c)
    {
        *Room(1) = c;
        ++_size;
    }

    void Put(std::string_view text)
    {
        std::memcpy(Room(text.size()), text.data(), text.size());
        _size += text.size();
    }

    void PutSpaces(std::size_t count)
    {
        std::memset(Room(count), ' ', count);
        _size += count;
    }

    // Room for up to count bytes; Commit tells how far they were used.
    char* Room(std::size_t count)
    {
        if (_text->size() - _size < count)
        {
            Flush();
            // After Flush a stream's buffer is empty, so it grows only for a piece larger than the
            // whole buffer. A string has gained nothing and grows: 10 bytes, all used, and one
            // more give max(20, 10 + 1 + 4096) = 4107.
            if (_text->size() - _size < count)
                _text->resize(std::max(_text->size() * 2, _size + count + 4096));
        }
        // The pointer lasts only until the next call that flushes or grows the storage, so fill it
        // and Commit before any other write.
        return _text->data() + _size;
    }
    void Commit(const char* end) { _size = static_cast<std::size_t>(end - _text->data()); }

    // Passes what is buffered on to the stream; nothing to do for a string.
    void Flush()
    {
        if (_sink == nullptr)
            return;
        _sink->write(_buffer.data(), static_cast<std::streamsize>(_size));
        _size = 0;
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;

    std::string _buffer;
    std::string* _text;
    std::ostream* _sink = nullptr;
    std::size_t _size = 0;
};

class Writer
{
public:
    Writer(Output& out, bool lenient) : _out(out), _lenient(lenient) {}

    // depth is the number of tables around value; it is also the indent level of the value's own closing brace.
    void Write(const Llon& value, int depth, bool compact)
    {
        switch (value.kind)
        {
        case Llon::kNil:
            _out.Put("nil");
            return;
        case Llon::kBoolean:
            _out.Put(value.boolean ? std::string_view("true") : std::string_view("false"));
            return;
        case Llon::kNumber:
            WriteNumber(value.number);
            return;
        case Llon::kString:
            WriteQuoted(value.string);
            return;
        case Llon::kTable:
            // The outermost table has depth 0, so kMaxDepth nested tables pass and the next one is
            // refused before its content is looked at. This also bounds the recursion.
            if (depth >= Llon::kMaxDepth)
                Refuse("LLON: tables nested deeper than " + std::to_string(Llon::kMaxDepth) +
                       " levels in serialization.");
            else
                WriteTable(value, depth, compact || value.compact);
            return;
        }
        Refuse("LLON: trying to serialize an value with an unknown type.");
    }

private:
    void Refuse(const std::string& message)
    {
        if (!_lenient)
            throw std::runtime_error(message);
        _out.Put("nil");
    }

    void WriteTable(const Llon& table, int depth, bool compact)
    {
        if (table.array.empty() && table.keys.empty())
        {
            _out.Put("{}");
            return;
        }
        if (compact)
        {
            _out.Put('{');
            // Array items are found by position, so a nil among them is written out; skipping it
            // would shift the later ones.
            for (const Llon& item : table.array)
            {
                Write(item, depth + 1, true);
                _out.Put(',');
            }
            for (const auto& [key, value] : table.keys)
            {
                if (value.kind == Llon::kNil)
                    continue;
                WriteKey(key);
                _out.Put('=');
                Write(value, depth + 1, true);
                _out.Put(',');
            }
            _out.Put('}');
            return;
        }
        // Items stand one level deeper than the closing brace: at depth 1 they get 4 spaces and
        // the brace gets indent - 2 = 2.
        const std::size_t indent = static_cast<std::size_t>(depth + 1) * 2;
        _out.Put("{\n");
        for (const Llon& item : table.array)
        {
            _out.PutSpaces(indent);
            // Passing false leaves the choice to the nested table's own flag; the compact branch
            // passes true, which no flag further down can undo.
            Write(item, depth + 1, false);
            _out.Put(",\n");
        }
        for (const auto& [key, value] : table.keys)
        {
            if (value.kind == Llon::kNil)
                continue;
            _out.PutSpaces(indent);
            WriteKey(key);
            _out.Put(" = ");
            Write(value, depth + 1, false);
            _out.Put(",\n");
        }
        _out.PutSpaces(indent - 2);
        _out.Put('}');
    }

    void WriteKey(const std::string& key)
    {
        if (IsBareKey(key))
        {
            _out.Put(key);
            return;
        }
        _out.Put('[');
        WriteQuoted(key);
        _out.Put(']');
    }

    void WriteNumber(double number)
    {
        if (std::isnan(number))
        {
            _out.Put("0/0");
            return;
        }
        if (std::isinf(number))
        {
            _out.Put(number > 0 ? std::string_view("1/0") : std::string_view("-1/0"));
            return;
        }
        char* room = _out.Room(kMaxNumberLength);
        _out.Commit(FormatNumber(room, number));
    }

    // Copies unescaped stretches in one piece: for a"b the quote at i = 1 sends out a, then the
    // escape, and runStart becomes 2, so b follows after the loop. Bytes not listed in the switch
    // pass unchanged.
    void WriteQuoted(std::string_view text)
    {
        _out.Put('"');
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            std::string_view escape;
            switch (text[i])
            {
            case '\0':
                // Three digits, because Lua reads up to three after a backslash; a shorter form
                // would swallow a digit that follows in the text.
                escape = "\\000";
                break;
            case '\n':
                escape = "\\n";
                break;
            case '\r':
                escape = "\\r";
                break;
            case '"':
                escape = "\\\"";
                break;
            case '\\':
                escape = "\\\\";
                break;
            default:
                continue;
            }
            _out.Put(text.substr(runStart, i - runStart));
            _out.Put(escape);
            runStart = i + 1;
        }
        _out.Put(text.substr(runStart));
        _out.Put('"');
    }

    Output& _out;
    const bool _lenient;
};

} // namespace

void WriteText(const Llon& value, std::string& out, bool lenient, bool compact)
{
    Output output(out);
    Writer(output, lenient).Write(value, 0, compact);
}

void WriteText(const Llon& value, std::ostream& out, bool lenient, bool compact)
{
    Output output(out);
    try
    {
        Writer(output, lenient).Write(value, 0, compact);
    }
    catch (const std::exception&)
    {
        // Hands the text before the failure to the stream, since the Output's destructor would
        // drop it.
        output.Flush();
        throw;
    }
    output.Flush();
}

} // namespace orx::llon
