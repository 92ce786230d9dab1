/*
 * Paints a Lua drawing-operation list into a bitmap directly, through a scaled temporary image, or
 * through a blur. Both entry points expect the list on top of the Lua stack when they are called.
 * The scaled path checks sizes, draws into a cleared temporary, then brings that to the bitmap's
 * size in one of three ways. The bitmap itself is touched only in that last step, so a refused
 * size or a failed resampling leaves it intact.
 */
#include "lua_host/gui/bitmaps/render_to_bitmap.h"

#include "lua_host/gui/bitmaps/image_blur.h"
#include "lua_host/gui/bitmaps/image_resampler.h"
#include "lua_host/gui/drawing/gc_operation_list.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cmath>

namespace orx
{
namespace
{

juce::Image ClearedLike(const juce::Image& image, int width, int height)
{
    return juce::Image(image.getFormat(), width, height, true, juce::SoftwareImageType());
}

void DrawListInto(lua_State* L, juce::Image& image)
{
    juce::Graphics g(image);
    DrawGCOperationList(L, g);
}

/** Draws `source` scaled to the whole of `destination`, over its content, at the framework's best quality. */
void DrawScaledOver(juce::Image& destination, const juce::Image& source)
{
    juce::Graphics g(destination);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(source, 0, 0, destination.getWidth(), destination.getHeight(), 0, 0, source.getWidth(),
                source.getHeight());
}

bool FitsResampler(double width, double height)
{
    // Compared as doubles because a tiny scale gives sizes beyond the range of int, where the
    // later conversion would be undefined.
    return std::max(width, height) <= double(kMaxResampleSide);
}

} // namespace

void RenderGCOnBitmap(lua_State* L, juce::Image& bitmap, double scale, std::string_view filterName, double gamma)
{
    if (scale == 1.0)
    {
        DrawListInto(L, bitmap);
        return;
    }
    jassert(scale > 0.0);

    // Sizes are checked before anything is allocated, so an absurd scale cannot exhaust memory.
    const double width = std::max(1.0, std::round(bitmap.getWidth() / scale));
    // A height of 100 at scale 0.3 gives 333.33, so 333 rows. The lower bound of 1 matters for
    // large scales: 100 / 500 = 0.2 would round to an empty image.
    const double height = std::max(1.0, std::round(bitmap.getHeight() / scale));
    const bool quarter = scale == 0.25;
    if (!FitsResampler(width, height) || (quarter && !FitsResampler(bitmap.getWidth() * 2.0, bitmap.getHeight() * 2.0)))
    {
        kx4::os::LogTextToOutput("Image is too large!\n");
        return;
    }

    juce::Image temporary = ClearedLike(bitmap, int(width), int(height));
    DrawListInto(L, temporary);

    if (scale == 0.5)
    {
        DrawScaledOver(bitmap, temporary);
        return;
    }
    if (quarter)
    {
        // For a 100 by 50 bitmap the list was drawn at 400 by 200; it goes to 200 by 100 here and
        // to 100 by 50 next.
        juce::Image half = ClearedLike(bitmap, bitmap.getWidth() * 2, bitmap.getHeight() * 2);
        DrawScaledOver(half, temporary);
        DrawScaledOver(bitmap, half);
        return;
    }
    const juce::Image resampled = ResampleImage(temporary, bitmap.getWidth(), bitmap.getHeight(), filterName, gamma);
    if (resampled.isValid())
    {
        juce::Graphics g(bitmap);
        // Drawn over the bitmap rather than assigned to it, so transparent parts of the result let
        // the present content show through.
        g.drawImageAt(resampled, 0, 0);
    }
}

void RenderGCOnBlurredBitmap(lua_State* L, juce::Image& bitmap)
{
    juce::Image temporary = ClearedLike(bitmap, bitmap.getWidth(), bitmap.getHeight());
    DrawListInto(L, temporary);
    BlurImageInto(bitmap, temporary);
}

} // namespace orx
