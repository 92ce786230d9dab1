#include "lua_host/chunks/chunk_translator.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orx::chunk
{

const char* FaultText(Fault fault)
{
    switch (fault)
    {
    case Fault::kUnexpectedEnd:
        return "unexpected end";
    case Fault::kBadHeader:
        return "bad header";
    case Fault::kBadInteger:
        return "bad integer";
    case Fault::kBadConstant:
        return "bad constant";
    case Fault::kBadCode:
        return "bad code";
    case Fault::kTooDeep:
        return "code too deep";
    }
    return "bad header";
}

bool IsLittleEndianMachine()
{
    return std::endian::native == std::endian::little;
}

namespace
{

// Constant type tags of Lua 5.1.
constexpr unsigned char kNil = 0;
constexpr unsigned char kBoolean = 1;
constexpr unsigned char kNumber = 3;
constexpr unsigned char kString = 4;

// Raised inside the walk when the sink asks to stop.
struct SinkStopped
{
    int status;
};

enum class Name
{
    kSource,   // absent means "the parent's source"
    kConstant, // must be present
    kDebug     // local and upvalue names: absent is written as empty
};

class Walker
{
public:
    Walker(const unsigned char* data, std::size_t size, Layout from, Layout to, const Options& options,
           const Sink& sink)
        : pos_(data), end_(data + size), from_(from), to_(to), options_(options), sink_(sink)
    {}

    void function(int depth)
    {
        if (depth > kMaxNesting)
            throw FaultError{Fault::kTooDeep};

        string(Name::kSource, options_.strip);
        count(); // line defined
        count(); // last line defined
        for (int i = 0; i < 4; ++i)
            byte(); // upvalues, parameters, vararg flags, maximum stack size

        words(count(), 4, false); // code

        const std::int32_t constants = count();
        for (std::int32_t i = 0; i < constants; ++i)
        {
            const unsigned char type = byte();
            switch (type)
            {
            case kNil:
                break;
            case kBoolean:
                byte();
                break;
            case kNumber:
                value(8);
                break;
            case kString:
                string(Name::kConstant, false);
                break;
            default:
                throw FaultError{Fault::kBadConstant};
            }
        }

        const std::int32_t functions = count();
        for (std::int32_t i = 0; i < functions; ++i)
            function(depth + 1);

        const std::int32_t lines = count(options_.strip);
        words(lines, 4, options_.strip); // line information, entries taken as they are

        const std::int32_t locals = count(options_.strip);
        for (std::int32_t i = 0; i < locals; ++i)
        {
            string(Name::kDebug, options_.strip);
            count(false, options_.strip); // first active instruction
            count(false, options_.strip); // first inactive instruction
        }

        const std::int32_t upvalues = count(options_.strip);
        for (std::int32_t i = 0; i < upvalues; ++i)
            string(Name::kDebug, options_.strip);
    }

    bool atEnd() const { return pos_ == end_; }

private:
    const unsigned char* take(std::size_t size)
    {
        if (static_cast<std::size_t>(end_ - pos_) < size)
            throw FaultError{Fault::kUnexpectedEnd};
        const unsigned char* at = pos_;
        pos_ += size;
        return at;
    }

    void emit(const void* bytes, std::size_t size)
    {
        if (const int status = sink_(bytes, size); status != 0)
            throw SinkStopped{status};
    }

    // Reads an unsigned value of `size` bytes in the source order.
    std::uint64_t readUnsigned(std::size_t size)
    {
        const unsigned char* at = take(size);
        std::uint64_t v = 0;
        const bool little = IsLittleEndianMachine() != from_.swapBytes;
        for (std::size_t i = 0; i < size; ++i)
        {
            const std::size_t index = little ? size - 1 - i : i;
            v = (v << 8) | at[index];
        }
        return v;
    }

    // Writes an unsigned value of `size` bytes in the target order.
    void writeUnsigned(std::uint64_t v, std::size_t size)
    {
        unsigned char out[8];
        const bool little = IsLittleEndianMachine() != to_.swapBytes;
        for (std::size_t i = 0; i < size; ++i)
        {
            const std::size_t index = little ? i : size - 1 - i;
            out[index] = static_cast<unsigned char>(v >> (8 * i));
        }
        emit(out, size);
    }

    unsigned char byte()
    {
        const unsigned char b = *take(1);
        emit(&b, 1);
        return b;
    }

    void value(std::size_t size) { writeUnsigned(readUnsigned(size), size); }

    // A count, line number or instruction position: a non-negative 32-bit integer. With `writeZero` the value is
    // read and a zero count written in its place; with `skip` nothing is written.
    std::int32_t count(bool writeZero = false, bool skip = false)
    {
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(readUnsigned(4)));
        if (v < 0)
            throw FaultError{Fault::kBadInteger};
        if (!skip)
            writeUnsigned(writeZero ? 0u : static_cast<std::uint32_t>(v), 4);
        return v;
    }

    // `n` 32-bit words written as one block, or skipped.
    void words(std::int32_t n, std::size_t size, bool skip)
    {
        const auto total = static_cast<std::size_t>(n) * size;
        const unsigned char* at = take(total);
        if (skip)
            return;
        if (!from_.swapBytes && !to_.swapBytes)
        {
            emit(at, total);
            return;
        }
        std::string block(reinterpret_cast<const char*>(at), total);
        if (from_.swapBytes != to_.swapBytes)
        {
            for (std::size_t i = 0; i < total; i += size)
                std::reverse(block.begin() + static_cast<std::ptrdiff_t>(i),
                             block.begin() + static_cast<std::ptrdiff_t>(i + size));
        }
        emit(block.data(), block.size());
    }

    void string(Name kind, bool skip)
    {
        const std::uint64_t length = readUnsigned(from_.lengthSize);
        if (length > static_cast<std::uint64_t>(end_ - pos_))
            throw FaultError{Fault::kUnexpectedEnd};
        const unsigned char* bytes = take(static_cast<std::size_t>(length));
        if (skip)
        {
            if (kind != Name::kDebug)
                writeUnsigned(0, to_.lengthSize); // an absent source; debug names vanish with their lists
            return;
        }
        if (length == 0 && options_.checked)
        {
            if (kind == Name::kConstant)
                throw FaultError{Fault::kBadConstant};
            if (kind == Name::kDebug)
            {
                const unsigned char empty = 0;
                writeUnsigned(1, to_.lengthSize);
                emit(&empty, 1);
                return;
            }
        }
        if (to_.lengthSize < 8 && length > 0xFFFFFFFFu)
            throw FaultError{Fault::kBadHeader}; // cannot be stored in the narrower layout
        writeUnsigned(length, to_.lengthSize);
        if (length > 0)
            emit(bytes, static_cast<std::size_t>(length));
    }

    const unsigned char* pos_;
    const unsigned char* end_;
    Layout from_;
    Layout to_;
    const Options& options_;
    const Sink& sink_;
};

} // namespace

int TranslateBody(const unsigned char* body, std::size_t size, Layout from, Layout to, const Options& options,
                  const Sink& sink)
{
    Walker walker(body, size, from, to, options, sink);
    try
    {
        walker.function(1);
    }
    catch (const SinkStopped& stopped)
    {
        return stopped.status;
    }
    return 0;
}

} // namespace orx::chunk
