/*
 * Narrows, saves and restores the clip, moves the origin and paints painter objects for a list of
 * drawing operations. SetClipRect, ReduceClippingArea and ExcludeClipRect narrow the clip on the
 * graphics context itself, while PushClip, RestoreClip, ClipToRect and TranslateOrigin go through
 * the run state. A direct call can only shrink the present clip, so SetClipRect has the state
 * reset first.
 */
#include <exception>
#include <string>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"
#include "lua_host/gui/drawing/gc_run_state.h"
#include "lua_host/gui/drawing/painter_object.h"
#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaObject.h"

namespace orx
{

void NoOperation(const GCOperationCall&) {}

void SetClipRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<int> area(in.integer(1), in.integer(2), in.integer(3), in.integer(4));
    // In the coordinates of the list's start; the interpreter's own record and origin stay as they were.
    call.state.resetToEntryState();
    call.g.reduceClipRegion(area);
}

void ReduceClippingArea(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Image& image = in.bitmap(1, "ReduceClippingArea");
    const auto placement =
        juce::AffineTransform::translation(static_cast<float>(in.integer(2)), static_cast<float>(in.integer(3)));
    // The image's alpha channel is the mask: where it is transparent, later drawing does not show.
    call.g.reduceClipRegion(image, placement);
}

void ExcludeClipRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<float> hole(static_cast<float>(in.integer(1)), static_cast<float>(in.integer(2)),
                                      static_cast<float>(in.integer(3)), static_cast<float>(in.integer(4)));
    const float cornerSize = in.number(5);

    // Even-odd: the clip bounds minus the hole.
    juce::Path keep;
    keep.setUsingNonZeroWinding(false);
    keep.addRectangle(call.g.getClipBounds());
    if (cornerSize > 0.0f)
    {
        keep.addRoundedRectangle(hole, cornerSize);
    }
    else
    {
        keep.addRectangle(hole);
    }
    // With bounds from 0 to 100 and a hole from 80 to 120 across, 80 to 100 is covered twice and
    // drops out; 100 to 120 is covered once but lies outside the present clip, so it stays shut.
    call.g.reduceClipRegion(keep);
}

void PushClip(const GCOperationCall& call)
{
    call.state.pushClip();
}

void RestoreClip(const GCOperationCall& call)
{
    call.state.restoreClip();
}

void ClipToRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    call.state.clipTo(in.truncated(1), in.truncated(2), in.truncated(3), in.truncated(4));
}

void TranslateOrigin(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    call.state.translateOrigin(in.truncated(1), in.truncated(2));
}

void PaintPainterObject(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    lua_State* L = in.state();
    const int index = in.stackIndex(1);
    ui::PainterObject* painter = nullptr;
    std::string message;
    // The kit reports a value of another class as a C++ exception; turn it into the Lua error after the handler.
    try
    {
        painter = LuaIntf::detail::getPointer<ui::PainterObject>(L, index);
    }
    catch (const LuaIntf::LuaTypeError& error)
    {
        // Copied, as the exception and its text end with the handler.
        message = error.what();
    }
    if (painter == nullptr)
    {
        // luaL_argerror does not return, so the painter is not null below.
        luaL_argerror(L, index, message.empty() ? "no painter object" : message.c_str());
    }
    const int x = in.integer(2);
    const int y = in.integer(3);
    try
    {
        painter->Paint(x, y, call.g);
        return;
    }
    catch (const std::exception& error)
    {
        message = error.what();
    }
    // Reached only after Paint threw; passing the text through "%s" keeps a percent sign in it
    // from being read as a format.
    luaL_error(L, "%s", message.c_str());
}

} // namespace orx
