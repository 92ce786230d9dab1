/*
 * Makes, copies and measures fonts for scripts. A new font starts as a source, either a typeface
 * name or an existing font file, which is turned into a font record holding the font and a
 * baseline offset, and both are pushed as a font value. The copying functions read such a value
 * back and push a new one, so the original stays as it was. Measuring lays the text out first,
 * then reports either the layout box or the glyph outlines. Bad arguments leave through a Lua
 * error, so code after a failed check does not run.
 */
#include "lua_host/gui/fonts/font_functions.h"

#include "lua_host/gui/fonts/font_sources.h"
#include "lua_host/gui/fonts/text_layout.h"
#include "lua_host/gui/values/lua_font_value.h"

#include <cmath>
#include <optional>

namespace orx
{
namespace
{

constexpr float kDefaultHeight = 15.0f;
constexpr float kReferenceHeight = 15.0f;
// Wide enough that the reference text is not broken into lines, which would add line spacing to
// its ink height.
constexpr float kReferenceWidth = 1000000.0f;
constexpr float kFileFontPointsBase = 10.0f;

/** A font source: a font file that exists, or a typeface name used with the style. */
struct FontSource
{
    juce::String typefaceName;
    // Set when the source is a file; Make then ignores the typeface name and the style flags.
    std::optional<juce::File> file;

    LuaFontRecord Make(float height, int styleFlags) const
    {
        return file ? MakeFontFromFile(*file, height) : MakeFontFromTypefaceName(typefaceName, height, styleFlags);
    }
};

// Tests the Lua type itself, so the string "1" is taken as a name or path, while the number 1
// picks the default sans-serif typeface. A string counts as a file when one exists at that path,
// and as a typeface name otherwise.
FontSource CheckFontSource(lua_State* L)
{
    constexpr const char* kSourceError = "expected integer between 1 and 3, or string";
    if (lua_type(L, 1) == LUA_TNUMBER)
    {
        const lua_Number kind = lua_tonumber(L, 1);
        if (kind == 1)
        {
            return {juce::Font::getDefaultSansSerifFontName(), std::nullopt};
        }
        if (kind == 2)
        {
            return {juce::Font::getDefaultSerifFontName(), std::nullopt};
        }
        if (kind == 3)
        {
            return {juce::Font::getDefaultMonospacedFontName(), std::nullopt};
        }
        // Does not return, so a number such as 4 or 1.5 is not read as a name below.
        luaL_argerror(L, 1, kSourceError);
    }
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        luaL_argerror(L, 1, kSourceError);
    }
    const juce::String name = juce::String::fromUTF8(lua_tostring(L, 1));
    const juce::File file = FileAtScriptPath(name);
    if (file.existsAsFile())
    {
        return {name, file};
    }
    return {name, std::nullopt};
}

// Anything but a number, a numeric string included, gives the plain style. Flags add up: 3 is bold
// and italic, 7 is all three.
int CheckStyle(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TNUMBER)
    {
        return juce::Font::plain;
    }
    const lua_Number style = lua_tonumber(L, 2);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected before the
    // cast to int.
    if (!(style >= 0 && style <= 7) || style != std::floor(style))
    {
        luaL_argerror(L, 2, "expected a combination of style flags 0, 1, 2 and 4");
    }
    return static_cast<int>(style);
}

/** The font of the font value at the index; a value without a font raises "bad font". */
const LuaFontRecord& CheckFont(lua_State* L, int index)
{
    const LuaFontRecord* record = CheckFontValue(L, index);
    if (record == nullptr)
    {
        luaL_argerror(L, index, "bad font");
    }
    return *record;
}

/** The height at which the reference text's glyph outlines are `height` pixels high. */
float HeightForReferenceText(const FontSource& source, float height, int styleFlags, const char* referenceText)
{
    // Measures once at height 15 and scales from there, taking ink height to grow in proportion to
    // font height. If the text's ink is 10 high at 15 and 20 is wanted, the result is 20 * 15 / 10
    // = 30.
    const juce::Font measuring = source.Make(kReferenceHeight, styleFlags).font;
    const auto glyphs =
        LayOutText(measuring, juce::String::fromUTF8(referenceText), kReferenceWidth, juce::Justification::topLeft);
    float inkHeight = InkBounds(glyphs).getHeight();
    if (inkHeight == 0.0f)
    {
        // Text without ink, such as an empty string or spaces, would divide by zero; 7 stands in,
        // so a wanted height of 14 gives 30.
        inkHeight = 7.0f;
    }
    return height * kReferenceHeight / inkHeight;
}

juce::Justification CheckJustification(lua_State* L)
{
    // A missing or non-number argument becomes 0, which matches no case and ends in the error
    // below.
    const lua_Number kind = lua_type(L, 3) == LUA_TNUMBER ? lua_tonumber(L, 3) : 0;
    if (kind == 1)
    {
        return juce::Justification::topLeft;
    }
    if (kind == 2)
    {
        return juce::Justification::centredTop;
    }
    if (kind == 3)
    {
        return juce::Justification::topRight;
    }
    luaL_argerror(L, 3, "expected justification integer 1, 2 or 3");
    // Not reached, since the error call does not return; it gives the function a value on each
    // path.
    return juce::Justification::topLeft;
}

} // namespace

int CreateFont(lua_State* L)
{
    // Tests the argument count, not nil: createFont() gives the framework's default font, while
    // createFont(nil) goes on and fails the source check.
    if (lua_gettop(L) == 0)
    {
        PushFontValue(L, juce::Font());
        return 1;
    }
    const FontSource source = CheckFontSource(L);
    const int style = CheckStyle(L);
    auto height = static_cast<float>(luaL_optnumber(L, 3, kDefaultHeight));
    if (const char* referenceText = luaL_optstring(L, 4, nullptr))
    {
        // From here the height argument means ink height, so it is replaced by the font height
        // that produces it.
        height = HeightForReferenceText(source, height, style, referenceText);
    }
    const LuaFontRecord made = source.Make(height, style);
    PushFontValue(L, made.font, made.baselineOffset);
    return 1;
}

int CreateFontInPoints(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    const auto points = static_cast<float>(luaL_checknumber(L, 2));
    const juce::File file = FileAtScriptPath(juce::String::fromUTF8(path));
    if (!file.existsAsFile())
    {
        return luaL_error(L, "Font fil %s does not exist.\n", path);
    }
    const LuaFontRecord made = MakeFontFromFile(file, kFileFontPointsBase);
    // The point size replaces the height the font was made with, while the baseline offset from
    // loading is passed on unchanged.
    PushFontValue(L, made.font.withPointHeight(points), made.baselineOffset);
    return 1;
}

int CopyFontWithPoints(lua_State* L)
{
    const juce::Font source = CheckFont(L, 1).font;
    const auto points = static_cast<float>(luaL_checknumber(L, 2));
    // The offset is computed from the source font, before the new size is applied.
    PushFontValue(L, source.withPointHeight(points), ComputeBaselineOffset(source));
    return 1;
}

int CopyFontWithUnderline(lua_State* L)
{
    juce::Font copy = CheckFont(L, 1).font;
    // Taken before underlining and computed afresh from the font, not copied from the value's
    // record.
    const float offset = ComputeBaselineOffset(copy);
    copy.setUnderline(true);
    PushFontValue(L, copy, offset);
    return 1;
}

int GetFontSizeInPoints(lua_State* L)
{
    lua_pushnumber(L, CheckFont(L, 4).font.getHeightInPoints());
    return 1;
}

int MeasureText(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    const auto width = static_cast<float>(luaL_checknumber(L, 2));
    const juce::Justification justification = CheckJustification(L);
    const juce::Font font = CheckFont(L, 4).font;
    const bool inkBounds = lua_toboolean(L, 5) != 0;
    const auto lineHeightArgument = static_cast<float>(luaL_optnumber(L, 6, 0.0));

    const auto glyphs = LayOutText(font, juce::String::fromUTF8(text), width, justification);
    // The text and font have been used by now, so the arguments can be dropped; the text pointer
    // must not be used after this.
    lua_settop(L, 0);
    if (inkBounds)
    {
        const auto ink = InkBounds(glyphs);
        lua_pushnumber(L, ink.getX());
        lua_pushnumber(L, ink.getY());
        lua_pushnumber(L, ink.getWidth());
        lua_pushnumber(L, ink.getHeight());
        return 4;
    }
    // Covers all glyphs (-1) and leaves out whitespace, so trailing spaces do not widen the
    // result.
    const auto box = glyphs.getBoundingBox(0, -1, false);
    // Affects the rounding of the bottom edge, not the layout; zero or a negative value falls back
    // to the font's height.
    const float lineHeight = lineHeightArgument > 0.0f ? lineHeightArgument : font.getHeight();
    // Rounds to the nearest whole number of lines: a bottom of 31 with line height 15 gives
    // floor(2.07 + 0.5) = 2 lines, so 30.
    const float bottom = std::floor(box.getBottom() / lineHeight + 0.5f) * lineHeight;
    lua_pushinteger(L, static_cast<lua_Integer>(std::lround(box.getRight())));
    lua_pushinteger(L, static_cast<lua_Integer>(std::lround(bottom)));
    return 2;
}

} // namespace orx
