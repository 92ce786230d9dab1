#include "lua_host/gui/bitmaps/png_files.h"

#include <cstdint>
#include <cstring>

namespace orx
{
namespace
{

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

/** True when the data starts as a PNG whose header chunk declares a size the scripts may hold. */
bool HasAcceptableHeader(const uint8_t* data, std::size_t size)
{
    // Signature, then the header chunk: length, "IHDR", width, height.
    if (size < 24 || std::memcmp(data, kSignature, sizeof(kSignature)) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    {
        return false;
    }
    const uint32_t width = ReadBigEndian32(data + 16);
    const uint32_t height = ReadBigEndian32(data + 20);
    return width >= 1 && height >= 1 && width <= uint32_t(kMaxBitmapSide) && height <= uint32_t(kMaxBitmapSide);
}

} // namespace

juce::Image DecodePNG(const void* data, std::size_t size)
{
    if (data == nullptr || !HasAcceptableHeader(static_cast<const uint8_t*>(data), size))
    {
        return {};
    }
    juce::MemoryInputStream stream(data, size, false);
    juce::PNGImageFormat format;
    return format.decodeImage(stream);
}

bool SavePNG(const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
    {
        return false;
    }
    // Written beside the target first, so a failed write never leaves a truncated file in its place.
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile(), 16384);
        if (!out.openedOk())
        {
            return false;
        }
        juce::PNGImageFormat format;
        if (!format.writeImageToStream(image, out))
        {
            return false;
        }
        out.flush();
        if (!out.getStatus().wasOk())
        {
            return false;
        }
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace orx
