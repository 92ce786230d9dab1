// A browser of 10,000 entries (100 sections of 99 entries) built by a script, then painted while scrolling.
// Targets: building under 200 ms, a repaint of the visible rows under 16 ms.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "platform/luaintf/LuaIntf.h"
#include "resources/data_files/font_factory.h"

namespace
{

// Makes 100 titled sections of 99 entries, 100 + 9,900 = 10,000 items below the root. Only root is
// global, because later chunks run by Run refer to it by name; locals end with their chunk. Entry
// data has the form section.entry, such as 50.50, which BM_RepaintWhileScrolling selects.
constexpr const char* kMakeRecords = R"(
    local Item = platformGUI.VoltariumTreeViewItem
    root = Item()
    root.isContainer = true
    local sections = {}
    for s = 1, 100 do
        local section = Item()
        section.text, section.data = "Section " .. s, "s" .. s
        section.isTitle, section.isContainer = true, true
        local entries = {}
        for e = 1, 99 do
            local entry = Item()
            entry.text, entry.data = "Patch " .. s .. "." .. e, s .. "." .. e
            entries[e] = entry
        end
        section.sub = entries
        sections[s] = section
    end
    root.sub = sections)";

class Editor
{
public:
    Editor()
    {
        FontFactory::SetFontPath(juce::File(VOLTARIUM_DATA_DIR).getChildFile("Fonts").getFullPathName());
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        orx::RegisterLuaPlatformGUIExtensions(L, "platformGUI");
        // The global tv is the name by which the benchmark scripts reach the view.
        luaL_dostring(L, "tv = platformGUI.VoltariumTreeView({})");
        // Leaves the view on top of the Lua stack, where the next line reads it at index -1. The
        // cast gives null if the component is not an orx::TreeView.
        luaL_dostring(L, "return tv");
        view.reset(dynamic_cast<orx::TreeView*>(LuaIntf::get<juce::Component*>(L, -1)));
        lua_settop(L, 0);
        view->setBounds(0, 0, 300, 600);
    }
    ~Editor()
    {
        // The view is destroyed while its Lua state is still open, and the lock goes last because
        // the state was created with it.
        view.reset();
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    void Run(const char* code)
    {
        // A syntax error and a runtime error both give a nonzero result with the message on top of
        // the stack; runtime_error copies that message.
        if (luaL_dostring(L, code) != 0)
            throw std::runtime_error(lua_tostring(L, -1));
        lua_settop(L, 0);
    }

    // Declared first, so the framework is running before the constructor body makes the view and
    // is shut down only after the destructor body has deleted it.
    juce::ScopedJuceInitialiser_GUI gui;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<orx::TreeView> view;
};

void BM_BuildRecordsAndRows(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state)
    {
        // Each iteration replaces the global root with new records, so creating them is timed, as
        // is any garbage collection that Lua does meanwhile.
        editor.Run(kMakeRecords);
        editor.Run("tv:SetRoot(root, false)");
        editor.view->recalculateIfNeeded();
    }
    state.counters["rows"] = editor.view->getNumRowsInTree();
}
BENCHMARK(BM_BuildRecordsAndRows)->Unit(benchmark::kMillisecond);

void BM_SetRootOnly(benchmark::State& state)
{
    Editor editor;
    // The records are made once before timing; the loop hands the same root to the view again and
    // again.
    editor.Run(kMakeRecords);
    for (auto _ : state)
    {
        editor.Run("tv:SetRoot(root, false)");
        editor.view->recalculateIfNeeded();
    }
}
BENCHMARK(BM_SetRootOnly)->Unit(benchmark::kMillisecond);

void BM_RepaintWhileScrolling(benchmark::State& state)
{
    Editor editor;
    editor.Run(kMakeRecords);
    editor.Run("tv:SetRoot(root, false) tv:SelectItemWithData('50.50', true, false)");
    editor.view->recalculateIfNeeded();
    // As large as the view's bounds, so one paint covers the whole visible area without a window.
    juce::Image canvas(juce::Image::ARGB, 300, 600, true);
    const int contentHeight = editor.view->getContentComponent()->getHeight();
    int y = 0;
    for (auto _ : state)
    {
        // Jumps 997 pixels and wraps within the scroll range. With a content height of 20,600 the
        // range is 20,000: y goes 997, 1994 and so on to 19,940, then to 937. The content must be
        // taller than 600, or the divisor is not positive.
        y = (y + 997) % (contentHeight - 600);
        editor.view->setScrollY(y);
        juce::Graphics g(canvas);
        editor.view->paintEntireComponent(g, true);
    }
    state.counters["contentHeight"] = contentHeight;
}
BENCHMARK(BM_RepaintWhileScrolling)->Unit(benchmark::kMillisecond);

} // namespace
