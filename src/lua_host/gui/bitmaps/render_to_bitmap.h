#pragma once

#include <juce_graphics/juce_graphics.h>

#include <lua.hpp>

#include <string_view>

namespace orx
{

/** Draws the drawing-operation list at the top of the Lua stack into `bitmap`, over its present content.

    Scale 1 draws the list straight into the bitmap. Any other scale s (> 0) draws it into a cleared image of
    round(size / s) pixels first and brings that to the bitmap's size: 0.5 and 0.25 through the framework's scaled
    drawing (two halvings for 0.25), any other scale through ResampleImage with `filterName` and `gamma`. When a
    temporary image would have a side above kMaxResampleSide, or the resampler fails, the bitmap is left as it was
    and the reason is written to the standard output. Lua errors of the list propagate. */
void RenderGCOnBitmap(lua_State* L, juce::Image& bitmap, double scale, std::string_view filterName, double gamma);

/** Draws the list at the top of the Lua stack into a cleared image of the bitmap's size and replaces the bitmap's
    pixels by its Gaussian blur. */
void RenderGCOnBlurredBitmap(lua_State* L, juce::Image& bitmap);

} // namespace orx
