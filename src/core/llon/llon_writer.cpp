#include "core/llon/llon_writer.h"

#include "core/llon/llon_chars.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace orx::llon
{

namespace
{

class Writer
{
public:
    Writer(std::string& out, bool lenient) : _out(out), _lenient(lenient) {}

    // depth is the number of tables around value; it is also the indent level of the value's own closing brace.
    void Write(const Llon& value, int depth, bool compact)
    {
        switch (value.kind)
        {
        case Llon::kNil:
            _out += "nil";
            return;
        case Llon::kBoolean:
            _out += value.boolean ? "true" : "false";
            return;
        case Llon::kNumber:
            WriteNumber(value.number);
            return;
        case Llon::kString:
            WriteQuoted(value.string);
            return;
        case Llon::kTable:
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
        _out += "nil";
    }

    void WriteTable(const Llon& table, int depth, bool compact)
    {
        if (table.array.empty() && table.keys.empty())
        {
            _out += "{}";
            return;
        }
        if (compact)
        {
            _out += '{';
            for (const Llon& item : table.array)
            {
                Write(item, depth + 1, true);
                _out += ',';
            }
            for (const auto& [key, value] : table.keys)
            {
                if (value.kind == Llon::kNil)
                    continue;
                WriteKey(key);
                _out += '=';
                Write(value, depth + 1, true);
                _out += ',';
            }
            _out += '}';
            return;
        }
        _out += "{\n";
        for (const Llon& item : table.array)
        {
            Indent(depth + 1);
            Write(item, depth + 1, false);
            _out += ",\n";
        }
        for (const auto& [key, value] : table.keys)
        {
            if (value.kind == Llon::kNil)
                continue;
            Indent(depth + 1);
            WriteKey(key);
            _out += " = ";
            Write(value, depth + 1, false);
            _out += ",\n";
        }
        Indent(depth);
        _out += '}';
    }

    void Indent(int depth) { _out.append(static_cast<std::size_t>(depth) * 2, ' '); }

    void WriteKey(const std::string& key)
    {
        if (IsBareKey(key))
        {
            _out += key;
            return;
        }
        _out += '[';
        WriteQuoted(key);
        _out += ']';
    }

    void WriteNumber(double number)
    {
        if (std::isnan(number))
        {
            _out += "0/0";
            return;
        }
        if (std::isinf(number))
        {
            _out += number > 0 ? "1/0" : "-1/0";
            return;
        }
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::general, 15);
        _out.append(buffer, result.ptr);
    }

    void WriteQuoted(std::string_view text)
    {
        _out += '"';
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const char* escape = nullptr;
            switch (text[i])
            {
            case '\0':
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
            _out.append(text.data() + runStart, i - runStart);
            _out += escape;
            runStart = i + 1;
        }
        _out.append(text.data() + runStart, text.size() - runStart);
        _out += '"';
    }

    std::string& _out;
    const bool _lenient;
};

} // namespace

void WriteText(const Llon& value, std::string& out, bool lenient, bool compact)
{
    Writer(out, lenient).Write(value, 0, compact);
}

} // namespace orx::llon
