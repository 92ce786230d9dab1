// libFuzzer target for the Llon text reader and writer: any bytes are read as Llon text, through the string and the
// stream face. Whatever reads must be written in both forms, read back, and write the same text again, and both
// faces must agree on it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/llon/llon.h"

namespace
{

[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.c_str());
    std::abort();
}

/** The value's text, or nothing as the text of a value the reader refused. */
std::string Read(std::string_view text, bool& read)
{
    try
    {
        const orx::Llon value = orx::Llon::Deserialize(text);
        read = true;
        return value.Serialize(false, true);
    }
    catch (const std::runtime_error&)
    {
        read = false;
        return {};
    }
}

std::string ReadStream(const std::string& text, bool& read)
{
    std::istringstream in(text);
    try
    {
        const orx::Llon value = orx::Llon::Deserialize(in);
        read = true;
        return value.Serialize(false, true);
    }
    catch (const std::runtime_error&)
    {
        read = false;
        return {};
    }
}

/** The record conversions the patch reader uses; a failure is an error of the text, never a crash. */
void Convert(const orx::Llon& value)
{
    try
    {
        (void)value.ToFloatVectorMap();
    }
    catch (const std::runtime_error&)
    {}
    try
    {
        (void)value.ToFloatMap();
    }
    catch (const std::runtime_error&)
    {}
    try
    {
        (void)value.ToStringMap();
    }
    catch (const std::runtime_error&)
    {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    orx::Llon value;
    try
    {
        value = orx::Llon::Deserialize(text);
    }
    catch (const std::runtime_error&)
    {
        bool read = false;
        (void)ReadStream(text, read);
        if (read)
            Fail("The stream reader takes text the string reader refuses:", text);
        return 0;
    }
    Convert(value);

    // Writing anything the reader gave must work, and the text must be a fixed point of reading and writing.
    for (const bool compact : {false, true})
    {
        const std::string written = value.Serialize(false, compact);
        bool read = false;
        const std::string reread = Read(written, read);
        if (!read)
            Fail("Written text does not read back:", written);
        if (reread != value.Serialize(false, true))
            Fail("Written text reads back as another value:", written);
    }

    bool read = false;
    if (ReadStream(text, read) != value.Serialize(false, true) || !read)
        Fail("The stream reader reads the text as another value:", text);
    return 0;
}
