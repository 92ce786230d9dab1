/*
 * Forwards the membership question to the single process-wide cache instance.
 */
#include "lua_host/gui/bitmaps/bitmap_cache_membership.h"

#include "lua_host/gui/bitmaps/bitmap_cache.h"

namespace orx
{

bool IsImageInBitmapCache(const juce::Image* image)
{
    return BitmapCache::Get().IsCached(image);
}

} // namespace orx
