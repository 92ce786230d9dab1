#pragma once

#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

// A script's bitmap: a full userdata of one pointer, with the metatable "LuaComponent.bitmap", to a heap
// juce::Image. The value owns the image unless the process-wide bitmap cache keeps it (its cached set, asked under
// the cache's lock when the value is collected); several values may then refer to the same cached image.
//
// Whether a script may draw into an image is not a property of the value: each Lua component keeps its own set of
// editable image addresses (the images `createBitmap` and `cropBitmap` make, and cached ones marked editable).
//
// Message thread, under the instance's Lua lock.

namespace orx
{

inline constexpr const char* kLuaBitmapMetatable = "LuaComponent.bitmap";

/** The image's "scaling" property: the factor from its pixels to component pixels. Missing or 0 counts as 1. */
float GetImageScaling(const juce::Image& image);

/** Stores the factor as the image's "scaling" property; an image without pixels is left unchanged. */
void SetImageScaling(juce::Image& image, float factor);

/** Pushes a bitmap value referring to the heap image; the value owns it unless the bitmap cache keeps it.
    Creates the metatable if it is missing. */
void PushBitmapValue(lua_State* L, juce::Image* image);

/** Pushes a bitmap value that owns a new heap image referring to the same pixels as `image`; returns that heap
    image, whose address is what the editable sets and the cache know the bitmap by. */
juce::Image& PushNewBitmapValue(lua_State* L, const juce::Image& image);

/** The image of the bitmap value at the index; null when the value holds none. A value that is not a bitmap value
    raises the Lua argument error naming "LuaComponent.bitmap". */
juce::Image* CheckBitmapValue(lua_State* L, int index);

/** The image of the bitmap value at the index, or null when the value is no bitmap value or holds none. Never
    raises. */
juce::Image* TestBitmapValue(lua_State* L, int index);

/** Creates the metatable "LuaComponent.bitmap" with its methods `__gc`, `Width`, `Height`, `SetScaling` and
    `Scaling`; does nothing when the state has it already. */
void CreateBitmapMetatable(lua_State* L);

} // namespace orx
