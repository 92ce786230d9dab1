/*
 * Fills popup menus from Lua tables and compares them with hand-written trees of entries. Fill
 * runs a chunk in the test's own Lua state and passes the table it returns to
 * FillPopupMenuFromLuaTable inside a protected call, so that an error raised while filling comes
 * back as text. Describe then walks the menu and turns it into Entry values, following submenus
 * down. The menu and the number counter live in the fixture; Fill restarts the counter but does
 * not clear the menu, so a test that fills repeatedly has to empty it in between.
 */
#include "lua_widgets/fill_popup_menu.h"

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <gtest/gtest.h>

#include "gui/look/menu_items.h"
#include "lua_widgets/custom_header_item_component.h"

namespace orx::ui
{
namespace
{

// Two different colours, so that a test can tell from an item's colour whether it was drawn as
// disabled.
const juce::Colour kText(0xffeeeeee);
const juce::Colour kDisabledText(0xff777777);

// One item of a filled menu as the tests compare it. Kinds: "item", "sub", "header", "spacer", "line", "---".
struct Entry
{
    std::string kind;
    std::string text;
    int number = 0;
    int height = 0; // spacers and lines
    bool enabled = true;
    bool ticked = false;
    std::vector<Entry> children = {};

    // Comparing children goes through the vector's own comparison, which calls this operator again
    // for each child, so whole submenu trees are compared in depth.
    bool operator==(const Entry& other) const
    {
        return kind == other.kind && text == other.text && number == other.number && height == other.height &&
               enabled == other.enabled && ticked == other.ticked && children == other.children;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints readable trees when a comparison
// fails. It has to stay in the namespace of Entry for that.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    out << e.kind << " '" << e.text << "' #" << e.number << " h" << e.height << (e.enabled ? "" : " disabled")
        << (e.ticked ? " ticked" : "");
    if (!e.children.empty())
    {
        out << " {";
        for (const Entry& child : e.children)
            out << child << "; ";
        out << "}";
    }
    return out;
}

Entry Spacer(int height = 3)
{
    return {"spacer", "", kCustomItemId, height};
}

// The iterator stays on one level of the menu, so submenus are described by recursion and keep
// their place in the tree.
std::vector<Entry> Describe(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        Entry e;
        e.text = item.text.toStdString();
        e.number = item.itemID;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        int width = 0;
        // Custom components are told apart by dynamic_cast. An item without one holds a null
        // pointer, the casts answer null, and it ends up as a plain "item".
        if (item.subMenu != nullptr)
        {
            e.kind = "sub";
            e.children = Describe(*item.subMenu);
        }
        else if (item.isSeparator)
        {
            e.kind = "---";
        }
        else if (auto* header = dynamic_cast<CustomHeaderItemComponent*>(item.customComponent.get()))
        {
            e.kind = "header";
            // A header keeps its title as the component's name, so that replaces the text read
            // from the item above.
            e.text = header->getName().toStdString();
            // A header is a title and not a choice, so a click on it must not trigger it as a menu
            // item.
            EXPECT_FALSE(header->isTriggeredAutomatically());
        }
        else if (auto* spacer = dynamic_cast<CustomSpacerItemComponent*>(item.customComponent.get()))
        {
            e.kind = "spacer";
            // getIdealSize writes both sizes through references; the width is only there to
            // receive the value the tests ignore.
            spacer->getIdealSize(width, e.height);
        }
        else if (auto* line = dynamic_cast<CustomSeparatorItemComponent*>(item.customComponent.get()))
        {
            e.kind = "line";
            line->getIdealSize(width, e.height);
        }
        else
        {
            e.kind = "item";
        }
        entries.push_back(e);
    }
    return entries;
}

class FillPopupMenuTest : public ::testing::Test
{
protected:
    FillPopupMenuTest() { luaL_openlibs(L); }
    ~FillPopupMenuTest() override { lua_close(L); }

    // Evaluates `chunk` (which returns a menu table) and fills a menu from it inside a protected call;
    // answers the error text, or "" when it filled.
    std::string Fill(const char* chunk, bool disabledItemClickable = false)
    {
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return luaL_typename(L, -1);
        // lua_pushcfunction takes a plain function pointer, so the lambda cannot capture anything.
        // The fixture reaches it through this static pointer, which must be set before the call.
        fixture = this;
        this->clickable = disabledItemClickable;
        lua_pushcfunction(L, [](lua_State* state) -> int {
            fixture->counter = 1;
            FillPopupMenuFromLuaTable(state, fixture->menu, LuaIntf::LuaRef(state, 1), fixture->counter, kText,
                                      kDisabledText, kText, fixture->clickable);
            return 0;
        });
        // The function was pushed above the menu table. Lua expects a function below its
        // arguments, so it is moved under the table before the call with one argument.
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 0, 0) != 0)
        {
            const char* text = lua_tostring(L, -1);
            // lua_tostring answers null for an error value that is neither a string nor a number,
            // and a std::string cannot be built from null, so the type name stands in. The text is
            // copied before the pop because Lua may free it afterwards.
            std::string error = text != nullptr ? text : luaL_typename(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return {};
    }

    static inline FillPopupMenuTest* fixture = nullptr;
    lua_State* L = luaL_newstate();
    juce::PopupMenu menu;
    int counter = 1;
    bool clickable = false;
};

TEST_F(FillPopupMenuTest, NumbersSelectableEntriesAcrossTheTreeWithSubmenusAfterTheirEntries)
{
    ASSERT_EQ(Fill("return { {'A', id = 'a'}, {'S', id = true, submenu = { {'B', id = 1}, {'C', id = 1} }},"
                   "         {'T', subMenu = { {'E', id = 1} }}, {'D', id = 1}, {'Title'} }"),
              "");
    // The counter runs A = 1, then the children B = 2 and C = 3, and only then their parent S = 4.
    // T has no id and keeps 0, but its child E still takes 5. D gets 6, and Title, without an id
    // or a submenu, becomes a header.
    const std::vector<Entry> expected = {
        Spacer(),
        {"item", "A", 1},
        {"sub", "S", 4, 0, true, false, {Spacer(), {"item", "B", 2}, {"item", "C", 3}, Spacer()}},
        {"sub", "T", 0, 0, true, false, {Spacer(), {"item", "E", 5}, Spacer()}},
        {"item", "D", 6},
        {"header", "Title", kCustomItemId},
        Spacer(),
    };
    EXPECT_EQ(Describe(menu), expected);
    // The counter is passed by reference and ends on the next free number, one above D's 6.
    EXPECT_EQ(counter, 7);
}

// The filler puts a spacer of height 3 at both ends of a menu, whatever is between them.
TEST_F(FillPopupMenuTest, AnEmptyMenuHoldsOnlyItsTwoSpacers)
{
    ASSERT_EQ(Fill("return {}"), "");
    EXPECT_EQ(Describe(menu), (std::vector<Entry>{Spacer(), Spacer()}));
}

TEST_F(FillPopupMenuTest, SeparatorsAndSpacersTakeTheirHeights)
{
    // One dash makes a line, 9 high unless height is given; two dashes make a spacer, 3 high
    // unless spaceHeight is given; three make the framework's own separator. None of them uses up
    // a number, so B follows A with 2.
    ASSERT_EQ(Fill("return { {'-'}, {'-', height = 5}, {'--'}, {'--', spaceHeight = 12}, {'A', id = 1},"
                   "         {'---'}, {'---'}, {'B', id = 1} }"),
              "");
    const std::vector<Entry> expected = {
        Spacer(),
        {"line", "", kCustomItemId, 9},
        {"line", "", kCustomItemId, 5},
        Spacer(3),
        Spacer(12),
        {"item", "A", 1},
        {"---", ""},
        {"item", "B", 2},
        Spacer(),
    };
    // The framework adds no separator right after another one.
    EXPECT_EQ(Describe(menu), expected);
}

TEST_F(FillPopupMenuTest, DisabledAndCheckedAcceptBooleansAndFunctionsCalledOnceWithTheEntry)
{
    // The function off notes the text of the entry it is given, which shows both the argument and
    // the number of calls. A nil result and the string 'yes' both leave an entry unticked.
    ASSERT_EQ(Fill("calls = {}\n"
                   "local function off(entry) calls[#calls + 1] = entry[1] return true end\n"
                   "return { {'A', id = 1, disabled = off, checked = function() return nil end},"
                   "         {'B', id = 1, disabled = 1, checked = true},"
                   "         {'C', id = 1, disabled = true, checked = 'yes'},"
                   "         {'S', id = 1, disabled = off, submenu = { {'D', id = 1} }} }"),
              "");
    const std::vector<Entry> expected = {
        Spacer(),
        {"item", "A", 1, 0, false, false},
        {"item", "B", 2, 0, true, true}, // a number is not a flag
        {"item", "C", 3, 0, false, false},
        {"sub", "S", 5, 0, false, false, {Spacer(), {"item", "D", 4}, Spacer()}},
        Spacer(),
    };
    EXPECT_EQ(Describe(menu), expected);
    luaL_dostring(L, "return table.concat(calls, ',')");
    EXPECT_STREQ(lua_tostring(L, -1), "A,S");
}

TEST_F(FillPopupMenuTest, ClickableDisabledEntriesStaySelectableInTheDisabledColour)
{
    ASSERT_EQ(
        Fill("return { {'A', id = 1, disabled = true}, {'B', id = 1}, {'S', disabled = true, submenu = {}} }", true),
        "");
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem());
    // Positions 0 and 4 are the end spacers, so A, B and S are at 1 to 3.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[1].isEnabled);
    EXPECT_EQ(items[1].colour, kDisabledText);
    EXPECT_TRUE(items[2].isEnabled);
    EXPECT_EQ(items[2].colour, kText);
    EXPECT_TRUE(items[3].isEnabled);
    EXPECT_EQ(items[3].colour, kDisabledText);
}

TEST_F(FillPopupMenuTest, SkipsValuesThatAreNotTablesAndStopsAtErrors)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(Fill("return { 'loose', {'A', id = 1} }"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : ContextMenu - Value is not a table\n");
    // The loose string leaves no entry behind and takes no number: A is still 1.
    EXPECT_EQ(Describe(menu), (std::vector<Entry>{Spacer(), {"item", "A", 1}, Spacer()}));

    struct Case
    {
        const char* menu;
        const char* error;
    };
    const Case cases[] = {
        {"return { {id = 1} }", "string expected, got nil"},
        {"return { {'A', id = 1, disabled = function() error('no way') end} }", "no way"},
        {"return { {'-cmd-', commandId = 3} }", "commandManager"},
    };
    for (const Case& c : cases)
    {
        menu = juce::PopupMenu();
        const std::string error = Fill(c.menu);
        // Only a part of the message is looked for, since Lua puts the chunk's position in front
        // of errors raised with a string.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.menu << ": " << error;
    }
}

TEST_F(FillPopupMenuTest, AnEntrysKeysShowAtItsRight)
{
    ASSERT_EQ(Fill("return { {'Save', id = 1, keys = 'Ctrl+S'}, {'Open', id = 1}, {'Quit', id = 1, keys = false},"
                   "         {'Title', keys = 'Ctrl+T'} }"),
              "");
    std::vector<juce::String> keys;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        keys.push_back(it.getItem().shortcutKeyDescription);
    // Quit, with keys = false, ends up like Open, which has none. The header Title does not pass
    // its keys on to the item either.
    EXPECT_EQ(keys, (std::vector<juce::String>{"", "Ctrl+S", "", "", "", ""}));
}

TEST_F(FillPopupMenuTest, NumbersAreTakenAsTexts)
{
    ASSERT_EQ(Fill("return { {42, id = 1} }"), "");
    // Index 1 skips the leading spacer. The Lua number 42 arrives as the text "42".
    EXPECT_EQ(Describe(menu)[1], (Entry{"item", "42", 1}));
}

} // namespace
} // namespace orx::ui
