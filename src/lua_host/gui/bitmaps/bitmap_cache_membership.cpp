#include "lua_host/gui/bitmaps/bitmap_cache_membership.h"

namespace orx
{

// Until the bitmap cache exists, no image is cached.
bool IsImageInBitmapCache(const juce::Image*)
{
    return false;
}

} // namespace orx
