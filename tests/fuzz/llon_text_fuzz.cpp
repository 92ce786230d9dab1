// libFuzzer target for the Llon text reader and writer: any bytes are read as Llon text, through the string and the
// stream face. Whatever reads must be written in both forms, read back, and write the same text again, and both
// faces must agree on it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

/** The compact text of the value the source holds, or nothing when the reader refuses it. */
template <typename Source>
std::optional<std::string> Read(Source&& source)
{
    try
    {
        return orx::Llon::Deserialize(source).Serialize(false, true);
    }
    catch (const std::runtime_error&)
    {
        return std::nullopt;
    }
}

std::optional<std::string> ReadStream(const std::string& text)
{
    std::istringstream in(text);
    return Read(in);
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
        if (ReadStream(text))
            Fail("The stream reader takes text the string reader refuses:", text);
        return 0;
    }
    Convert(value);

    // Writing anything the reader gave must work, and the text must be a fixed point of reading and writing.
    for (const bool compact : {false, true})
    {
        const std::string written = value.Serialize(false, compact);
        const std::optional<std::string> reread = Read(std::string_view(written));
        if (!reread)
            Fail("Written text does not read back:", written);
        if (*reread != value.Serialize(false, true))
            Fail("Written text reads back as another value:", written);
    }

    if (ReadStream(text) != value.Serialize(false, true))
        Fail("The stream reader reads the text as another value:", text);
    return 0;
}
