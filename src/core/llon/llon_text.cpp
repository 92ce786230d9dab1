// The stream and string faces of the Llon text reader and writer.

#include "core/llon/llon.h"

#include "core/llon/llon_reader.h"
#include "core/llon/llon_writer.h"
#include "platform/os/os_log.h"

#include <iostream>
#include <locale>
#include <stdexcept>

namespace orx
{

namespace
{

std::string ReadRest(std::streambuf& buffer)
{
    constexpr std::size_t kChunk = 1 << 16;
    std::string text;
    for (;;)
    {
        const std::size_t old = text.size();
        text.resize(old + kChunk);
        const std::streamsize got = buffer.sgetn(text.data() + old, static_cast<std::streamsize>(kChunk));
        text.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0)
            return text;
    }
}

// The reader works on the rest of the stream at once; afterwards the stream is put back just behind the value, as
// if it had been read character by character. A stream that cannot seek stays where its buffer ended.
void LeaveStreamAfterValue(std::istream& in, long long start, const llon::Reader& reader)
{
    if (reader.RanOut())
    {
        in.setstate(std::ios::eofbit);
        return;
    }
    if (start >= 0)
        in.seekg(static_cast<std::streamoff>(start + static_cast<long long>(reader.Consumed())));
}

Llon ReadFromStream(std::istream& in)
{
    long long start = -1;
    std::string text;
    if (in.good())
    {
        start = static_cast<long long>(in.tellg());
        text = ReadRest(*in.rdbuf());
    }
    llon::Reader reader(text, start);
    try
    {
        Llon value = reader.ReadValue();
        LeaveStreamAfterValue(in, start, reader);
        return value;
    }
    catch (const std::exception&)
    {
        LeaveStreamAfterValue(in, start, reader);
        throw;
    }
}

Llon ReportFailure()
{
    kx4::os::LogText("Llon::Deserialize: failed and prevented error to be thrown.\n");
    return Llon();
}

} // namespace

void Llon::Serialize(std::ostream& out, bool lenient, bool compact) const
{
    out.imbue(std::locale::classic());
    out.precision(15);
    llon::WriteText(*this, out, lenient, compact);
}

std::string Llon::Serialize(bool lenient, bool compact) const
{
    std::string text;
    llon::WriteText(*this, text, lenient, compact);
    return text;
}

Llon Llon::Deserialize(std::istream& in, bool noThrow)
{
    in.imbue(std::locale::classic());
    in.setf(std::ios::skipws);
    try
    {
        return ReadFromStream(in);
    }
    catch (const std::exception&)
    {
        if (!noThrow)
            throw;
        return ReportFailure();
    }
}

Llon Llon::Deserialize(std::string_view text, bool noThrow)
{
    try
    {
        return llon::Reader(text, 0).ReadValue();
    }
    catch (const std::exception&)
    {
        if (!noThrow)
            throw;
        return ReportFailure();
    }
}

} // namespace orx
