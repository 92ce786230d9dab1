/*
 * Binds native components and a scrollable viewport into a Lua table, mostly as thin lambdas over
 * the framework's calls. Parenting takes more care: a script passes either a bound object or a raw
 * component address, and an address goes through ComponentAddressAt, which checks it with
 * LuaComponent before use. The component then becomes a plain child, the unowned view of a
 * viewport or, through SetLuaComponentContents, contents that the viewport deletes.
 */
#include "lua_widgets/component_classes.h"

#include <cstdint>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_made_components.h"
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "lua_widgets/custom_viewport.h"
#include "lua_widgets/lua_colour.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

namespace
{

// The argument after the object: its stack slot in a method call.
constexpr int kFirstArgument = 2;

void AddAsChild(juce::Component& parent, juce::Component& child)
{
    // Leaves the child's visibility as it is, so a script shows it with SetVisible; -1 puts it in
    // front of its siblings.
    parent.addChildComponent(child, -1);
}

void Detach(juce::Component& component)
{
    // Removing a child does not delete it, and a component without a parent is left alone.
    if (auto* parent = component.getParentComponent())
        parent->removeChildComponent(&component);
}

// A component address handed out by the scripting host, or null for any other value. The host hands out the addresses
// of Lua components only; one that has been destroyed since raises a Lua error instead of being used.
juce::Component* ComponentAddressAt(lua_State* L, int index)
{
    if (!lua_islightuserdata(L, index) || lua_touserdata(L, index) == nullptr)
        return nullptr;
    void* address = lua_touserdata(L, index);
    // Tested before liveness so that a destroyed component gets the more telling message.
    // luaL_error does not return, so the address is not used afterwards.
    if (LuaComponent::IsDeletedComponent(address))
        luaL_error(L, "Trying to use component reference for a deleted object (cleanup bug in Lua)");
    if (!LuaComponent::IsLiveComponent(address))
        luaL_error(L, "The component reference is not a live component.");
    // The address was stored as a LuaComponent, so it must be cast back to that type first; the
    // return then converts it to the base class, adjusting the pointer if needed.
    return static_cast<LuaComponent*>(address);
}

LuaIntf::LuaRef CreateComponentSnapshot(juce::Component& component, lua_State* L)
{
    auto image =
        std::make_unique<juce::Image>(component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f));
    // The pushed bitmap value takes over the image; popFrom then moves that value from the stack
    // into the returned reference.
    PushBitmapValue(L, image.release());
    return LuaIntf::LuaRef::popFrom(L);
}

void SetParent(juce::Component& component, std::optional<juce::Component*> parent)
{
    // An empty optional is Lua's nil and means no parent.
    if (!parent)
    {
        Detach(component);
        return;
    }
    // A viewport shows its content through an inner holder, so the component must become its
    // viewed component, not a direct child. The false keeps the viewport from deleting it later.
    if (auto* viewport = dynamic_cast<juce::Viewport*>(*parent))
    {
        viewport->setViewedComponent(&component, false);
        return;
    }
    AddAsChild(**parent, component);
}

void SetParentUnsafe(juce::Component& component, lua_State* L)
{
    // A live address attaches the component and a value that is not light userdata detaches it. A
    // null address does neither, which is why the type is tested again.
    if (juce::Component* parent = ComponentAddressAt(L, kFirstArgument))
        AddAsChild(*parent, component);
    else if (!lua_islightuserdata(L, kFirstArgument))
        Detach(component);
}

void SetLuaComponentContents(CustomViewport& viewport, lua_State* L)
{
    if (!lua_islightuserdata(L, kFirstArgument))
        return;
    // A null address gets this far and reaches SetOwnedContents as null, which deletes the
    // contents owned so far.
    viewport.SetOwnedContents(ComponentAddressAt(L, kFirstArgument));
}

// Lua never owns a viewport: it goes with the component the script runs for, and its Lua value is refused from then
// on.
LuaIntf::Watched<CustomViewport> CreateViewport(lua_State* L)
{
    return ScriptMadeValue(L, std::make_unique<CustomViewport>());
}

} // namespace

void BindComponentClasses(lua_State* L, const char* tableName)
{
    // Component is bound first because Viewport names it as its base and takes over its methods.
    LuaIntf::LuaBinding(L)
        .beginModule(tableName)
        .beginClass<juce::Component>("Component")
        .addFunction("SetVisible", [](juce::Component& c, bool visible) { c.setVisible(visible); })
        .addFunction("SetBounds",
                     [](juce::Component& c, int x, int y, int width, int height) { c.setBounds(x, y, width, height); })
        .addFunction("SetTopLeftPosition", [](juce::Component& c, int x, int y) { c.setTopLeftPosition(x, y); })
        .addFunction("SetSize", [](juce::Component& c, int width, int height) { c.setSize(width, height); })
        .addFunction("GetX", [](const juce::Component& c) { return c.getX(); })
        .addFunction("GetY", [](const juce::Component& c) { return c.getY(); })
        .addFunction("GetWidth", [](const juce::Component& c) { return c.getWidth(); })
        .addFunction("GetHeight", [](const juce::Component& c) { return c.getHeight(); })
        .addFunction("OrderFront", [](juce::Component& c) { c.toFront(false); })
        .addFunction("CreateComponentSnapshot", &CreateComponentSnapshot)
        .addFunction("SetParent", &SetParent)
        .addFunction("SetParentUnsafe", &SetParentUnsafe)
        .endClass()
        .beginClass<CustomViewport, juce::Component>("Viewport")
        .addConstructor(&CreateViewport)
        .addFunction("SetScrollBarsShown",
                     [](CustomViewport& v, bool vertical, bool horizontal) {
                         // The last two arguments forbid scrolling in a direction whose bar is
                         // hidden.
                         v.setScrollBarsShown(vertical, horizontal, false, false);
                     })
        .addFunction("SetSingleStepSizes", [](CustomViewport& v, int x, int y) { v.setSingleStepSizes(x, y); })
        .addFunction("SetScrollBarThickness",
                     [](CustomViewport& v, int thickness) { v.setScrollBarThickness(thickness); })
        .addFunction("SetThumbColor", [](CustomViewport& v, double rgba) { v.SetThumbColour(LuaNumberToColour(rgba)); })
        .addFunction("SetBackgroundColor",
                     [](CustomViewport& v, double rgba) { v.SetScrollBarBackgroundColour(LuaNumberToColour(rgba)); })
        .addFunction("SetScrollBarAutoHide", [](CustomViewport& v, bool autoHide) { v.SetScrollBarAutoHide(autoHide); })
        .addFunction("SetLuaComponentContents", &SetLuaComponentContents)
        .endClass()
        .endModule();
}

} // namespace orx::ui
