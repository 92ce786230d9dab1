#pragma once

#include <cstdint>

#include <juce_core/juce_core.h>
#include <lua.hpp>

namespace orx
{

/** How one tree view draws its rows; scripts give it as a table whose keys are these field names. Colours are
    32-bit ARGB. */
struct TreeViewLook
{
    int itemHeight = 18;
    float itemTextYOffset = 0.0f;
    bool itemTextVerticalAlignmentFix = false; // takes 1 px off the text height
    int interSectionSpacing = 18;              // above every section title but the first
    std::uint32_t itemTextColor = 0xffdfdfdf;
    std::uint32_t itemTextSelectedColor = 0xffffffff;
    juce::String itemTextFontName = "Roboto-Droid-Regular.ttf";
    float itemTextFontHeight = 12.0f;
    std::uint32_t titleTextColor = 0xffdfdfdf;
    std::uint32_t titleTextSelectedColor = 0xffffffff;
    juce::String titleTextFontName = "Roboto-Droid-Medium.ttf";
    float titleTextFontHeight = 12.0f;
    bool titleIsUpperCase = true;
    std::uint32_t selectionColor = 0xff1f4b6a;
    std::uint32_t backgroundColor = 0xff3f3f3d;
    float arrowXOffset = 0.5f;
    float arrowYOffset = 0.5f;
    int arrowWidth = 10;
    int gutterWidth = 18;
    int indentWidth = 5;
    int scrollBarWidth = 10;
    int ellipsisCircleDiameter = 14;
    int ellipsisCircleDistanceFromRight = 5;
    std::uint32_t scrollBarColor = 0xff626060;
};

/** A look read from the Lua table at `index`, starting from the defaults; a value of the wrong type keeps its key's
    default. Scripts' colours are RGBA numbers and are turned into ARGB, except titleTextSelectedColor, which
    scripts already give as ARGB. titleIsUpperCase is true whenever the key is present, even as false. Must only be
    called with a table at `index`. */
TreeViewLook ReadTreeViewLook(lua_State* L, int index);

} // namespace orx
