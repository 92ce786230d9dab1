/*
 * Gives Lua 5.1 scripts two classes: item records, held by shared pointers, and the tree view that
 * shows them. A script fills in records, links them through their `sub` lists and passes a root to
 * a view. Lists cross the border by copying, between a Lua table and a vector of shared pointers,
 * while the records themselves stay shared. Assigning `sub` first checks that the new links close
 * no loop, and the view's methods are thin lambdas that forward to TreeView.
 */
#include "lua_widgets/tree_view/tree_view.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "lua_host/gui/component/script_made_components.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx
{

namespace
{

using Item = TreeView::ItemImp;
using ItemPtr = std::shared_ptr<Item>;

// The value slot of a property setter: the object is slot 1.
constexpr int kValue = 2;

ItemPtr NewItem()
{
    return std::make_shared<Item>();
}

// Builds a new table on each read, so `item.sub[1] = other` changes only that copy; a script must
// assign a whole table back to `sub` to change the record. The elements, though, are the same
// shared records.
LuaIntf::LuaRef GetSub(const Item& item, lua_State* L)
{
    lua_createtable(L, static_cast<int>(item.sub.size()), 0);
    int index = 1;
    for (const auto& child : item.sub)
    {
        LuaIntf::push(L, child); // nil for an empty slot
        // Stores the child and pops it, which leaves the table on top for the next turn. Lua
        // arrays start at 1.
        lua_rawseti(L, -2, index++);
    }
    return LuaIntf::LuaRef::popFrom(L);
}

// Whether `target` is `from` or lies below it. Walks each shared record once.
bool Reaches(const Item* from, const Item* target)
{
    // An explicit stack keeps deep nesting off the call stack.
    std::vector<const Item*> stack{from};
    std::unordered_set<const Item*> seen;
    while (!stack.empty())
    {
        const Item* current = stack.back();
        stack.pop_back();
        // Tested before any child is followed, so a record put straight into its own `sub` is
        // found on the first pass.
        if (current == target)
            return true;
        if (!seen.insert(current).second)
            continue;
        for (const auto& child : current->sub)
            if (child)
                stack.push_back(child.get());
    }
    return false;
}

// Lua 5.1's length operator: strings and tables directly, userdata through __len only.
std::size_t LengthOf(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
    case LUA_TTABLE:
        return lua_objlen(L, index);
    case LUA_TUSERDATA:
        // luaL_callmeta pushes a result only when the metamethod exists; without one nothing needs
        // popping and the case falls through to the error.
        if (luaL_callmeta(L, index, "__len"))
        {
            if (lua_type(L, -1) != LUA_TNUMBER)
                luaL_error(L, "object length is not a number");
            const lua_Number n = lua_tonumber(L, -1);
            lua_pop(L, 1);
            // Zero, negative and NaN lengths all give 0, and a fraction is cut off: 2.7 becomes 2.
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        [[fallthrough]];
    default:
        return luaL_error(L, "attempt to get length of a %s value", luaL_typename(L, index));
    }
}

// Collects and checks the new children in a separate vector, so an error raised on the way leaves
// the old list in place. Example: after `a.sub = {b}`, assigning `b.sub = {a}` walks from a, meets
// b and is refused.
void SetSub(Item& item, lua_State* L)
{
    if (lua_isnil(L, kValue))
    {
        item.sub.clear();
        return;
    }
    const std::size_t length = LengthOf(L, kValue);
    std::vector<ItemPtr> children;
    // The length can come from a script's `__len`, so the up-front allocation is capped: a claimed
    // 1000000 reserves only 65536 slots, and the vector grows further if needed.
    children.reserve(std::min<std::size_t>(length, 1u << 16));
    for (std::size_t i = 1; i <= length; ++i)
    {
        // Elements are read raw: strings, userdata and the like have none.
        if (lua_istable(L, kValue))
            lua_rawgeti(L, kValue, static_cast<int>(i));
        else
            lua_pushnil(L);
        children.push_back(LuaIntf::get<ItemPtr>(L, -1));
        // Without this pop a long list would overrun the Lua stack.
        lua_pop(L, 1);
    }
    // A record that would contain itself would never be freed and would make building its rows endless.
    for (const auto& child : children)
        if (Reaches(child.get(), &item))
            luaL_error(L, "VoltariumTreeViewItem.sub: a record cannot contain itself, directly or through its sub-items");
    item.sub = std::move(children);
}

// Lua never owns a tree view: it goes with the component the script runs for, and its Lua value is refused from
// then on.
LuaIntf::Watched<TreeView> CreateTreeView(lua_State* L, LuaIntf::LuaRef look)
{
    // A `look` that is not a table is ignored, and the view keeps the look it was built with.
    auto view = std::make_unique<TreeView>();
    if (look.isTable())
    {
        // ApplyLuaLook takes a stack index, so the referenced table is pushed for the call and
        // popped afterwards.
        look.push(L);
        view->ApplyLuaLook(L, -1);
        lua_pop(L, 1);
    }
    return ScriptMadeValue(L, std::move(view));
}

} // namespace

// Record fields are bound as plain members: a script's write goes straight into the shared record,
// and the binding tells no view about it. juce::Component has to be registered before this runs,
// because the view class derives from it. SetTreeViewCallback passes stack slot 2, the first
// argument after the view itself.
void TreeView::AddLuaBinding(lua_State* L, const char* moduleName)
{
    LuaIntf::LuaBinding(L)
        .beginModule(moduleName)
        .beginClass<Item>("VoltariumTreeViewItem")
        .addConstructor([](lua_State*) { return NewItem(); }) // arguments are ignored
        .addVariable("text", &Item::text)
        .addVariable("data", &Item::data)
        .addVariable("isContainer", &Item::isContainer)
        .addVariable("needsEllipsisCircle", &Item::needsEllipsisCircle)
        .addVariable("isTitle", &Item::isTitle)
        .addVariable("isChecked", &Item::isChecked)
        .addProperty("sub", &GetSub, &SetSub)
        .addVariable("initialOpen", &Item::initialOpen)
        .addVariable("initialSelected", &Item::initialSelected)
        .endClass()
        .beginClass<TreeView, juce::Component>("VoltariumTreeView")
        .addConstructor(&CreateTreeView)
        .addFunction("SetRoot", [](TreeView& v, ItemPtr item, bool rootVisible) { v.SetRoot(item, rootVisible); })
        .addFunction("RebuildSubItems",
                     [](TreeView& v, ItemPtr item) { v.RunScriptCall([&] { v.RebuildSubItems(item); }); })
        .addFunction("RefreshContents", [](TreeView& v) { v.RefreshContents(); })
        .addFunction("SetMultiSelectEnabled", [](TreeView& v, bool enabled) { v.setMultiSelectEnabledQuietly(enabled); })
        .addFunction("SetTreeViewCallback", [](TreeView& v, lua_State* L) { v.SetTreeViewCallback(L, 2); })
        .addFunction("GetSelectedItem", [](const TreeView& v) { return v.GetSelectedItem(); })
        .addFunction("SelectItemWithData",
                     [](TreeView& v, const std::string& d, bool reveal, bool clearIfMissing) {
                         // The inner lambda captures the arguments by reference, so it must run
                         // before this call returns.
                         v.RunScriptCall([&] { v.SelectItemWithData(d, reveal, clearIfMissing); });
                     })
        .addFunction("ClearSelection", [](TreeView& v) { v.RunScriptCall([&] { v.ClearSelection(); }); })
        .addFunction("ScrollToTop", [](TreeView& v) { v.scrollToTop(); })
        .addFunction("SetScrollX", [](TreeView& v, int x) { v.setScrollX(x); })
        .addFunction("SetScrollY", [](TreeView& v, int y) { v.setScrollY(y); })
        .addFunction("GetScrollX", [](const TreeView& v) { return v.getScrollX(); })
        .addFunction("GetScrollY", [](const TreeView& v) { return v.getScrollY(); })
        .addFunction("CheckItemWithData", [](TreeView& v, const std::string& d) { v.CheckItemWithData(d); })
        .addFunction("UncheckAllItems", [](TreeView& v) { v.UncheckAllItems(); })
        .addFunction("GetContentsSize",
                     [](const TreeView& v) {
                         // The tuple reaches the script as two separate results, x then y.
                         const auto size = v.GetContentsSize();
                         return std::make_tuple(size.x, size.y);
                     })
        .addFunction("NewItem", [](TreeView&) { return NewItem(); })
        // The keys go to the rows at once, without a click on them first.
        .addFunction("GrabKeyboardFocus", [](TreeView& v) { v.grabKeyboardFocus(); })
        .endClass()
        .endModule();
}

} // namespace orx
