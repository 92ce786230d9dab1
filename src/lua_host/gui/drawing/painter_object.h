#pragma once

#include <cstdint>

#include <lua.hpp>

namespace juce
{
class Graphics;
}

namespace orx::ui
{

/** A native drawing routine that scripts place into a Lua component's drawing-operation list. The component calls
    `Paint` with its own graphics context while it paints; scripts poll `NeedsUpdate` to learn whether the object
    wants another paint.

    Bound to Lua as `pluginGUI.PainterObject` (no constructor; concrete painters such as the waveform are bound as
    classes derived from it). Native code takes one from the Lua stack as `orx::ui::PainterObject*`. */
class PainterObject
{
public:
    /** Registers the class `pluginGUI.PainterObject` with its method `NeedsUpdate`. */
    static void declare_lua(lua_State* L);

    /** Whether the object wants to be painted again. */
    virtual bool NeedsUpdate() = 0;

    /** Draws the object with its top-left corner at (x, y) of `g`. */
    virtual void Paint(std::int32_t x, std::int32_t y, juce::Graphics& g) = 0;

protected:
    PainterObject() = default;
    PainterObject(const PainterObject&) = default;
    PainterObject& operator=(const PainterObject&) = default;
    // Painters are always destroyed as their concrete class, never through this base.
    ~PainterObject() = default;
};

} // namespace orx::ui
