#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <gtest/gtest.h>

#include "lua_host/gui/drawing/gc_operation_list.h"
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "lua_host/gui/values/lua_font_value.h"

namespace orx::testing
{

/** A Lua state with font and bitmap values and a transparent canvas that drawing lists are run on. */
class DrawingTest : public ::testing::Test
{
protected:
    DrawingTest() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        CreateFontMetatable(L);
        CreateBitmapMetatable(L);
    }

    ~DrawingTest() override { lua_close(L); }

    /** Runs the chunk, which returns a drawing list, and draws that list onto the canvas. Answers the Lua error
        that ended the list, empty when it ran to its end. Every run must leave the context as it found it. */
    std::string Run(const std::string& chunk) { return RunOn(canvas, chunk); }

    std::string RunOn(juce::Image& target, const std::string& chunk)
    {
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            ADD_FAILURE() << "bad chunk: " << lua_tostring(L, -1);
            lua_settop(L, 0);
            return "bad chunk";
        }
        juce::Graphics g(target);
        // Two levels of our own around the run show that it restores exactly the level it saved.
        const auto outer = target.getBounds().withTrimmedRight(1);
        const auto inner = outer.withTrimmedBottom(1);
        g.reduceClipRegion(outer);
        g.saveState();
        g.reduceClipRegion(inner);
        std::string error;
        DrawGCOperationListProtected(L, g, error);
        EXPECT_EQ(g.getClipBounds(), inner) << "the run left the context changed";
        g.restoreState();
        EXPECT_EQ(g.getClipBounds(), outer) << "the run restored the context once too often";
        EXPECT_EQ(lua_gettop(L), 1) << "the list must stay on the stack";
        lua_settop(L, 0);
        return error;
    }

    /** Runs a list that must draw without an error. */
    void Draw(const std::string& chunk) { EXPECT_EQ(Run(chunk), "") << chunk; }

    juce::Colour At(int x, int y) const { return canvas.getPixelAt(x, y); }

    /** Whether any pixel of the area is drawn (not fully transparent). */
    bool Inked(const juce::Image& image, juce::Rectangle<int> area) const
    {
        area = area.getIntersection(image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    }
    bool Inked(juce::Rectangle<int> area) const { return Inked(canvas, area); }

    /** The smallest rectangle holding every drawn pixel. */
    static juce::Rectangle<int> InkBounds(const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        return bounds;
    }

    static bool SamePixels(const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    /** Makes the global `name` a bitmap value of a copy of the image (an empty bitmap for a null image). */
    void SetBitmap(const char* name, const juce::Image& image)
    {
        if (image.isNull())
            PushBitmapValue(L, nullptr);
        else
            PushNewBitmapValue(L, image);
        lua_setglobal(L, name);
    }

    /** Makes the global `name` a font value. */
    void SetFont(const char* name, const juce::Font& font)
    {
        PushFontValue(L, font);
        lua_setglobal(L, name);
    }

    static juce::Image Blank(int width = 100, int height = 100)
    {
        return juce::Image(juce::Image::ARGB, width, height, true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    lua_State* L;
    juce::Image canvas = Blank();
};

inline const juce::Colour kRed(0xFFFF0000);
inline const juce::Colour kGreen(0xFF00FF00);
inline const juce::Colour kBlue(0xFF0000FF);
inline const juce::Colour kNone(0x00000000);

} // namespace orx::testing
