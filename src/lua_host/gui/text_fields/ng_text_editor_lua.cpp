/*
 * Publishes the editor class to a Lua state and ties all editors made there to one shared binding.
 * Register finds or creates that binding in the registry, and the constructor it installs hands a
 * copy to each new editor. When the state closes, the registry entry's finalizer marks the binding
 * closed, which editors that outlive the state check before calling in. Arguments that a method
 * cannot accept are reported by throwing.
 */
#include "lua_host/gui/text_fields/ng_text_editor.h"

#include <stdexcept>
#include <string_view>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_made_components.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/text_fields/script_text.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "platform/luaintf/LuaIntf.h"

// The Lua class NGTextEditor.

namespace orx
{
namespace
{

using Binding = std::shared_ptr<NGTextEditor::StateBinding>;

// The registry entry whose collection, when the state closes, tells the state's editors to stop calling into it.
constexpr const char* kBindingKey = "NGTextEditor.stateBinding";
// A method's first argument after the object.
constexpr int kFirstArgument = 2;

// The registry's userdata holds one heap Binding.
int CloseBinding(lua_State* L)
{
    // The userdata holds a pointer to a heap-allocated shared pointer, because Lua frees its own
    // memory without running C++ destructors.
    auto** slot = static_cast<Binding**>(lua_touserdata(L, 1));
    if (slot != nullptr && *slot != nullptr)
    {
        (**slot)->open = false;
        // Gives up the registry's share only. Editors still holding the binding keep it alive, and
        // so can read that it is closed.
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// One binding per state: a later call gets the existing one, and its `lock` argument is then
// ignored.
Binding BindingOf(lua_State* L, MutexHandle lock)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kBindingKey);
    if (auto** existing = static_cast<Binding**>(lua_touserdata(L, -1)); existing != nullptr && *existing != nullptr)
    {
        // Copied before the pop, while the stack still keeps the userdata reachable.
        Binding binding = **existing;
        lua_pop(L, 1);
        return binding;
    }
    lua_pop(L, 1);
    auto binding = std::make_shared<NGTextEditor::StateBinding>();
    // Later callbacks run on this very thread, so registration needs a thread that lasts as long
    // as the state.
    binding->L = L;
    binding->lock = lock;
    // The slot stays null until the finalizer is attached. An error raised while the metatable is
    // built therefore leaves no heap binding behind, and the finalizer accepts a null slot.
    auto** slot = static_cast<Binding**>(lua_newuserdata(L, sizeof(Binding*)));
    *slot = nullptr;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CloseBinding);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *slot = new Binding(binding);
    lua_setfield(L, LUA_REGISTRYINDEX, kBindingKey);
    return binding;
}

juce::Colour ColourArgument(double rgba)
{
    return ColourFromScript(rgba);
}

// Gives the editor's address as light userdata, the same value that `heavyControlCallback`
// receives first, so scripts can match a callback to its editor. The value neither owns the editor
// nor keeps it alive.
LuaIntf::LuaRef UniqueId(NGTextEditor& editor, lua_State* L)
{
    lua_pushlightuserdata(L, &editor);
    return LuaIntf::LuaRef::popFrom(L);
}

/** A component reference makes the editor its child, on top, visible or not as it was; anything else takes the
    editor out of its parent. */
void SetParent(NGTextEditor& editor, lua_State* L)
{
    // A null light userdata counts as no reference, so it detaches the editor just as nil does.
    if (lua_islightuserdata(L, kFirstArgument) && lua_touserdata(L, kFirstArgument) != nullptr)
    {
        void* address = lua_touserdata(L, kFirstArgument);
        // Light userdata carries no type, so the address must be looked up among the live
        // components before it is cast. The second lookup only chooses the message.
        if (!LuaComponent::IsLiveComponent(address))
            throw std::invalid_argument(LuaComponent::IsDeletedComponent(address)
                                            ? "Trying to use component reference for a deleted object (cleanup bug in Lua)"
                                            : "Trying to use a component reference that designates no component");
        static_cast<LuaComponent*>(address)->addChildComponent(editor);
        return;
    }
    if (auto* parent = editor.getParentComponent())
        parent->removeChildComponent(&editor);
}

void SetText(NGTextEditor& editor, std::string_view bytes)
{
    juce::String text;
    // The view carries its length, so a zero byte inside the text is noticed here instead of
    // ending it early. The editor keeps its old text when this throws.
    if (!TextFromScript(bytes, text))
        throw std::invalid_argument("the text holds a zero byte, which a text editor cannot take");
    editor.setText(text, true);
}

void SetFont(NGTextEditor& editor, lua_State* L)
{
    // A null record, as for a font already collected, leaves the current font in place.
    if (const LuaFontRecord* record = CheckFontValue(L, kFirstArgument))
        editor.SetTextFont(record->font);
}

} // namespace

void NGTextEditor::Register(lua_State* L, MutexHandle lock)
{
    // Captured by value below, so the constructor holds its own share of the binding for as long
    // as Lua keeps it.
    const Binding binding = BindingOf(L, lock);
    LuaIntf::LuaBinding(L)
        .beginClass<NGTextEditor>("NGTextEditor")
        // Lua refers to the editor without owning it; it goes with the component the script runs for.
        .addConstructor([binding](lua_State* L) { return ScriptMadeValue(L, std::make_unique<NGTextEditor>(binding)); })
        .addFunction("UniqueId", &UniqueId)
        .addFunction("SetParent", &SetParent)
        .addFunction("SetVisible", [](NGTextEditor& e, bool visible) { e.setVisible(visible); })
        .addFunction("GrabKeyboardFocus", [](NGTextEditor& e) { e.grabKeyboardFocus(); })
        .addFunction("SetSelectAllOnFocus", [](NGTextEditor& e, bool selectAll) { e.setSelectAllWhenFocused(selectAll); })
        .addFunction("SetClearSelectionOnFocusLost",
                     [](NGTextEditor& e, bool clear) { e.SetClearSelectionOnFocusLost(clear); })
        .addFunction("SetFrame",
                     [](NGTextEditor& e, int x, int y, int width, int height) { e.SetFrame({x, y, width, height}); })
        .addFunction("SetText", &SetText)
        .addFunction("SetFont", &SetFont)
        .addFunction("SetTextColor",
                     [](NGTextEditor& e, double rgba) {
                         // Normal and selected text get the same colour, so a selection shows by
                         // its highlight alone. Text already in the editor keeps the colour it was
                         // inserted with.
                         e.setColour(juce::TextEditor::textColourId, ColourArgument(rgba));
                         e.setColour(juce::TextEditor::highlightedTextColourId, ColourArgument(rgba));
                     })
        .addFunction("SetBackgroundColor",
                     [](NGTextEditor& e, double rgba) {
                         // Until this is called the background is transparent, as the constructor
                         // set it, and the parent shows through.
                         e.setColour(juce::TextEditor::backgroundColourId, ColourArgument(rgba));
                     })
        .addFunction("SetHighlightColor",
                     [](NGTextEditor& e, double rgba) {
                         e.setColour(juce::TextEditor::highlightColourId, ColourArgument(rgba));
                     })
        .addFunction("SetMargins", [](NGTextEditor& e, int left, int right) { e.SetMargins(left, right); })
        .endClass();
}

} // namespace orx
