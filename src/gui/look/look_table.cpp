/*
 * Fills a tree of Lua tables with the colours, sizes and font names that scripts read. The three
 * groups are opened and closed one after another inside the outer table, so a missing or extra
 * endModule would put the entries after it into the wrong table. The tooltip entries are taken
 * from the native bubble's constants, so a change there reaches the scripts too.
 */
#include "gui/look/look_table.h"

#include "gui/bubble/bubble_look.h"
#include "gui/bubble/value_bubble.h"

#include "platform/luaintf/LuaBinding.h"

#include <cstdint>

namespace VoltariumGUI
{
namespace
{

/** The scripts take colours as RGBA, the framework writes them as ARGB. */
constexpr double Rgba(juce::uint32 argb)
{
    // The alpha byte moves from the top to the bottom: 0xff3d78ac becomes 0x3d78acff. The unsigned
    // 32-bit value goes to Lua as a double, which holds it exactly; as a signed 32-bit number, a
    // colour with a red of 0x80 or more would turn negative.
    return static_cast<double>(static_cast<std::uint32_t>((argb << 8) | (argb >> 24)));
}

// One value serves both scroll bar thumbs and the selections of dark views and drop-down menus, so
// they change together.
constexpr juce::uint32 kBlueSelection = 0xff3d78ac;
constexpr const char* kRegularFont = "Roboto-Droid-Regular.ttf";
// The font of the rack's text displays and menus.
constexpr const char* kMediumFont = "Roboto-Droid-Medium.ttf";

} // namespace

void LuaBindLook(lua_State* L)
{
    // The tooltip entries are the value bubble's, so that script tooltips look like the knobs' bubbles.
    LuaIntf::LuaBinding(L)
        .beginModule("look")
        .beginModule("colors")
        .addConstant("darkScrollbarThumb", Rgba(kBlueSelection))
        .addConstant("darkSelection", Rgba(kBlueSelection))
        .addConstant("darkTextEditorText", Rgba(0xffdddddd))
        .addConstant("darkTreeViewBackground", Rgba(0xff3f4141))
        .addConstant("darkTreeViewText", Rgba(0xffdfdfdf))
        .addConstant("darkTreeViewSelectedText", Rgba(0xffffffff))
        .addConstant("rackScrollbarThumb", Rgba(kBlueSelection))
        .addConstant("rackScrollbarBackground", Rgba(0xff2d2d2d))
        .addConstant("tooltipBubbleBackground", Rgba(BubbleLook::kBackgroundColour))
        .addConstant("tooltipBubbleBorder", Rgba(BubbleLook::kOutlineColour))
        .addConstant("tooltipBubbleText", Rgba(ValueBubble::kTextColour))
        .addConstant("dropDownMenuBackground", Rgba(0xff3b3d3e))
        .addConstant("dropDownMenuText", Rgba(0xffdfdfdf))
        .addConstant("dropDownMenuSelection", Rgba(kBlueSelection))
        .endModule()
        .beginModule("sizes")
        .addConstant("textEditorFontPoints", 12.0f)
        .addConstant("treeViewItemFontPoints", 12.0f)
        .addConstant("treeViewSectionFontPoints", 12.0f)
        .addConstant("tooltipBubbleFontPoints", ValueBubble::kFontHeight)
        .addConstant("dropDownMenuFontPoints", 12.0f)
        .addConstant("scrollbarWidth", 10)
        .endModule()
        .beginModule("fonts")
        .addConstant("textEditor", kRegularFont)
        .addConstant("treeViewItem", kRegularFont)
        .addConstant("treeViewSection", kMediumFont)
        .addConstant("moduleDisplay", kMediumFont)
        .addConstant("tooltipBubble", ValueBubble::kFontFile)
        .addConstant("dropDownMenuFont", kMediumFont)
        .endModule()
        .endModule();
}

} // namespace VoltariumGUI
