#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orx
{

/** True when the process-wide bitmap cache keeps the image at this address (its set of every image ever stored),
    asked under the cache's lock. Such images are never freed while the process runs, so a collected bitmap value
    must not delete them. */
bool IsImageInBitmapCache(const juce::Image* image);

} // namespace orx
