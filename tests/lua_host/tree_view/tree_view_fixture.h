#pragma once

#include <string>

#include "lua_host/widgets/widget_fixture.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "platform/luaintf/LuaIntf.h"
#include "resources/data_files/font_factory.h"

namespace orx::ui::testing
{

/** An editor's Lua state with the widgets registered, the product's fonts, and a Lua `log` of the tree events:
    each entry is "<event> <item data> <extra arguments...>". */
class TreeViewFixture : public WidgetFixture
{
protected:
    static void SetUpTestSuite()
    {
        FontFactory::SetFontPath(juce::File(VOLTARIUM_DATA_DIR).getChildFile("Fonts").getFullPathName());
    }

    TreeViewFixture()
    {
        MakeEditor();
        EXPECT_EQ(Run(R"(
            log = {}
            function record(event, item, ...)
                local entry = event .. " " .. (item and item.data or "nil")
                for _, extra in ipairs({...}) do entry = entry .. " " .. tostring(extra) end
                log[#log + 1] = entry
            end
            function item(data, fields)
                local it = platformGUI.VoltariumTreeViewItem()
                it.data = data
                it.text = data
                for k, v in pairs(fields or {}) do it[k] = v end
                return it
            end)"),
                  "");
    }

    /** The view made by the Lua expression (kept in the global `tv`). */
    TreeView* MakeView(const std::string& lookExpression = "{}")
    {
        EXPECT_EQ(Run("tv = platformGUI.VoltariumTreeView(" + lookExpression + ")"), "");
        lua_getglobal(L, "tv");
        view = dynamic_cast<TreeView*>(LuaIntf::get<juce::Component*>(L, -1));
        lua_settop(L, 0);
        return view.getComponent();
    }

    /** The log so far, entries joined by "; ", and cleared. */
    std::string TakeLog()
    {
        const std::string log = Eval("table.concat(log, '; ')");
        Run("log = {}");
        return log;
    }

    void CloseView()
    {
        delete view.getComponent();
    }

    // Scripts never delete the views they make: the editor they ran for does, or the test before it.
    juce::Component::SafePointer<TreeView> view;
};

} // namespace orx::ui::testing
