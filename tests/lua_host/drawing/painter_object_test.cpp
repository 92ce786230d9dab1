/*
 * Checks operation 500, which paints a painter object at a given offset, with a waveform made from
 * Lua as the object. The fixture fills its bars once; the tests then compare ink bounds or error
 * texts.
 */
#include <cmath>

#include "drawing_fixture.h"
#include "lua_host/gui/drawing/painter_object.h"
#include "lua_widgets/waveform.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::testing
{
namespace
{

class PainterTest : public DrawingTest
{
protected:
    PainterTest()
    {
        ui::PainterObject::declare_lua(L);
        ui::Waveform::declare_lua(L);
        EXPECT_EQ(luaL_dostring(L, "painter = pluginGUI.createWaveform(40, 30, 6)"), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "painter");
        // The pointer stays valid after the pop because the global still refers to the object.
        auto* waveform = LuaIntf::get<ui::Waveform*>(L, -1);
        lua_pop(L, 1);
        // Every bar from the top edge to the bottom edge.
        float* values = waveform->GetValues()->data();
        for (int i = 0; i < waveform->GetBarCount(); ++i)
        {
            values[2 * i] = -1.0f;
            values[2 * i + 1] = 1.0f;
        }
    }
};

TEST_F(PainterTest, PainterObjectsPaintAtTheirPositionInTheCurrentCoordinates)
{
    Draw("return { 500, painter, 10, 20, n = 3 }");
    const auto ink = InkBounds(canvas);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(juce::Rectangle<int>(10, 20, 40, 30).contains(ink)) << ink.toString();

    canvas.clear(canvas.getBounds());
    Draw("return { 2020, 30, 30, 500, painter, 10, 20, n = 100 }");
    // Operation 2020 moves the origin by (30, 30), so the object lands at (40, 50) instead of (10,
    // 20).
    EXPECT_EQ(InkBounds(canvas), ink.translated(30, 30));
}

TEST_F(PainterTest, OtherValuesAreErrorsOfTheBindingKit)
{
    // The string only spells the global's name; it is not looked up.
    for (const char* value : {"nil", "painter:GetValues()", "'painter'"})
    {
        const std::string error = Run(std::string("return { 500, ") + value + ", 0, 0, n = 3 }");
        EXPECT_NE(error.find("bad argument #"), std::string::npos) << value << ": " << error;
        EXPECT_NE(error.find("(expect "), std::string::npos) << value << ": " << error;
    }
    EXPECT_FALSE(Inked(canvas.getBounds()));
}

} // namespace
} // namespace orx::testing
