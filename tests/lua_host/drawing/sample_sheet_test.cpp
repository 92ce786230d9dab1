/*
 * Draws one large operation list onto a 650 by 490 canvas and saves it as a picture, so the
 * operations can be judged by eye. The test first sets the globals the script refers to (two
 * fonts, three bitmaps and a painter object), then runs the script and writes the screenshot. In
 * the script, cell paints a labelled background, clips to it and moves the origin there, and
 * finish undoes the move, so both must get the same column and row. Cell (1, 0), for example,
 * shifts by (170, 10) and finish by (-170, -10).
 */
#include <cmath>

#include "drawing_fixture.h"
#include "lua_host/gui/drawing/painter_object.h"
#include "lua_widgets/waveform.h"
#include "platform/luaintf/LuaIntf.h"
#include "support/screenshot.h"

namespace orx::testing
{
namespace
{

using SampleSheetTest = DrawingTest;

// Every drawing operation on one sheet, each in a labelled cell, for a person to look at.
constexpr const char* kSheet = R"lua(
local l = { n = 0 }
-- Appends operands as given, nils included: every record keeps its fixed number of slots.
local function add(...)
  local count = select('#', ...)
  for i = 1, count do l[l.n + i] = select(i, ...) end
  l.n = l.n + count
end
local function cell(column, row, label)
  local x, y = 10 + column * 160, 10 + row * 120
  add(1250, x, y, 150, 110, 0x23262BFF)
  add(1400, x + 6, y + 104, label, 0x9AA3ADFF, small, 'left')
  add(2010, x, y, 150, 92, 2020, x, y)
end
-- Back to the origin and the record pushed at the start.
local function finish(column, row) add(2020, -(10 + column * 160), -(10 + row * 120), 2001) end

add(1250, 0, 0, 650, 490, 0x16181BFF, 2000)

cell(0, 0, 'lines, pixels')
add(100, 10, 80, 140, 20, 240, 90, 60, 255, 3)
add(1100, 10, 20, 60, 70, 0x6CC4FFFF, 1.5)
add(110, 10, 10, 130, 200, 200, 200, 255, 4, 3)
add(120, 145, 10, 75, 200, 200, 200, 255, 2, 2)
for i = 0, 12 do add(150, 80 + i * 4, 60, 255, 220, 0, 255) end
finish(0, 0)

cell(1, 0, 'rectangles')
add(200, 10, 10, 60, 35, 240, 90, 60, 255, 2)
add(210, 80, 10, 60, 35, 108, 196, 255, 255, 3, 10)
add(250, 10, 52, 60, 35, 120, 200, 120, 255)
add(260, 80, 52, 30, 35, 255, 220, 0, 255, 8)
add(1260, 115, 52, 25, 35, 0xB070E0FF, 12)
finish(1, 0)

cell(2, 0, 'arcs, pies')
add(220, 10, 10, 70, 70, 108, 196, 255, 255, -2.4, 2.4, 6)
add(220, 25, 25, 40, 40, 240, 90, 60, 255, -2.4, 0.6, 4)
add(270, 85, 15, 60, 60, 255, 220, 0, 255, 0.5, 5.5)
finish(2, 0)

cell(3, 0, 'gradients')
add(251, 10, 10, 60, 75, 240, 90, 60, 255, 30, 30, 120, 255, nil, nil, nil, nil)
add(261, 80, 10, 60, 75, 108, 196, 255, 255, 20, 20, 20, 0, 12, 80, 0, 140, 0)
finish(3, 0)

cell(0, 1, 'colour field')
add(262, 10, 10, 130, 75, 40, 140, 255, 0)
finish(0, 1)

cell(1, 1, 'checkerboards')
add(263, 10, 10, 60, 75, 200, 200, 200, 255, 120, 120, 120, 255, 10, 10, 0)
add(263, 80, 10, 60, 75, 200, 200, 200, 255, 120, 120, 120, 255, 8, 8, 12)
finish(1, 1)

cell(2, 1, 'images')
add(300, picture, 10, 10, 60, 40, 0, 0, 32, 32, 255)
add(300, picture, 10, 52, 60, 40, 0, 0, 32, 32, 110)
add(310, picture, 80, 10, 60, 40, 0, 0, 32, 32, 255, 220, 0, 255)
add(1300, 80, 55, double, 1)
add(1305, 110, 52, 30, 36, picture, 1)
finish(2, 1)

cell(3, 1, 'clip and origin')
add(2010, 10, 10, 60, 60, 263, 0, 0, 150, 100, 60, 60, 60, 255, 80, 80, 80, 255, 6, 6, 0)
add(2010, 30, 30, 60, 60, 1250, 0, 0, 200, 200, 0x6CC4FF80)
add(2001, 2010, 0, 0, 150, 92, 20, mask, 85, 10)
add(251, 85, 10, 60, 60, 255, 220, 0, 255, 240, 90, 60, 255, nil, nil, nil, nil)
add(2010, 0, 0, 150, 92, 30, 90, 70, 50, 20, 10)
add(1250, 80, 72, 60, 18, 0xE0E0E0FF)
finish(3, 1)

cell(0, 2, 'text at baseline')
add(1400, 75, 25, 'left', 0xFFFFFFFF, font, 'left')
add(1400, 75, 50, 'center', 0xFFFFFFFF, font, 'center')
add(1400, 75, 75, 'right', 0xFFFFFFFF, font, 'right')
add(200, 74, 5, 1, 80, 240, 90, 60, 255, 1)
finish(0, 2)

cell(1, 2, 'text in box')
add(200, 10, 10, 130, 24, 80, 80, 80, 255, 1)
add(1405, 10, 10, 130, 24, 'Oscillator', 0xFFFFFFFF, font, 'center')
add(200, 10, 38, 130, 24, 80, 80, 80, 255, 1)
add(1405, 10, 38, 130, 24, 'Oscillator bank, cut at the box', 0xFFFFFFFF, font, 'left')
add(200, 10, 66, 130, 24, 80, 80, 80, 255, 1)
add(1410, 10, 66, 130, 24, 'Oscillator bank, shrunk to the box', 0xFFFFFFFF, font, 'center')
finish(1, 2)

cell(2, 2, 'wrapped text')
add(200, 10, 10, 130, 80, 80, 80, 80, 255, 1)
add(1415, 10, 10, 130, 80, 'A wave shaper that folds the signal back', 0xFFFFFFFF, font, 'center')
finish(2, 2)

cell(3, 2, 'text blocks')
add(410, 10, 8, 130, 255, 255, 255, 255, 'Two lines of text that wrap', 1, font, nil, nil, nil, nil, nil, false, nil)
add(410, 10, 50, 130, 108, 196, 255, 255, 'Fitted on one line only', 2, font, 20, nil, nil, nil, false, true, 1)
add(410, 10, 72, 130, 255, 220, 0, 255, 'Compressed to half', 1, font, 20, nil, nil, nil, false, true, 0.5)
finish(3, 2)

cell(0, 3, 'painter object')
add(500, painter, 10, 10)
finish(0, 3)

cell(1, 3, 'excluded clip')
add(30, 40, 20, 70, 50, 10)
add(251, 10, 10, 130, 75, 108, 196, 255, 255, 240, 90, 60, 255, 10, 10, 140, 85)
finish(1, 3)

return l
)lua";

// The only automatic checks are that the list runs without an error and that one cell holds ink;
// the rest is left to whoever looks at the saved picture.
TEST_F(SampleSheetTest, EveryOperationOnOneSheet)
{
    // The size follows from the grid of four by four cells, 160 by 120 apart with a margin of 10:
    // 10 + 4 * 160 = 650 and 10 + 4 * 120 = 490. A larger grid needs a larger canvas here and a
    // larger background fill in the script.
    canvas = Blank(650, 490);
    // The script reads these names as plain globals. One that is not set would reach the list as
    // nil, so every global has to exist before the run.
    SetFont("font", juce::Font(juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain));
    SetFont("small", juce::Font(juce::Font::getDefaultSansSerifFontName(), 11.0f, juce::Font::plain));

    // A disc with a diagonal gradient and an off-centre white bar. The uneven picture makes a
    // flipped, shifted or wrongly scaled image easy to spot.
    juce::Image picture = Blank(32, 32);
    {
        juce::Graphics g(picture);
        g.setGradientFill(
            juce::ColourGradient(juce::Colour(0xFFF05A3C), 0, 0, juce::Colour(0xFF6CC4FF), 32, 32, false));
        g.fillEllipse(1, 1, 30, 30);
        g.setColour(juce::Colours::white);
        g.fillRect(14, 4, 4, 24);
    }
    SetBitmap("picture", picture);
    juce::Image doubled = picture.rescaled(64, 64);
    // Twice the pixels at a scaling of 0.5 give the same logical size as the original, 64 * 0.5 =
    // 32, so operation 1300 has a high-resolution bitmap to show.
    doubled.getProperties()->set("scaling", 0.5f);
    SetBitmap("double", doubled);
    // An opaque disc on a transparent ground. The script passes it to operation 20 at (85, 10) and
    // then fills a gradient over the same 60 by 60 area, which should appear as a disc.
    juce::Image mask = Blank(60, 60);
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::black);
        g.fillEllipse(0, 0, 60, 60);
    }
    SetBitmap("mask", mask);

    // The types have to be registered before the chunk below can call createWaveform.
    ui::PainterObject::declare_lua(L);
    ui::Waveform::declare_lua(L);
    ASSERT_EQ(luaL_dostring(L, "painter = pluginGUI.createWaveform(130, 72, 24)"), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "painter");
    // The global keeps the object alive, so the pointer can still be used after the pop.
    auto* waveform = LuaIntf::get<ui::Waveform*>(L, -1);
    lua_pop(L, 1);
    for (int i = 0; i < waveform->GetBarCount(); ++i)
    {
        // Bar heights follow a rectified sine between 0 and 0.9. Bar 0 is flat, since sin(0) = 0.
        const float level = 0.9f * std::abs(std::sin(static_cast<float>(i) * 0.45f));
        waveform->GetValues()->data()[2 * i] = -level;
        // The second end reaches only 0.8 of the first, at most 0.72 against 0.9, so a waveform
        // drawn upside down can be told apart.
        waveform->GetValues()->data()[2 * i + 1] = level * 0.8f;
    }

    // A failed expectation does not stop the test, so after an error the picture is still saved
    // and shows how far the list got.
    EXPECT_EQ(Run(kSheet), "");
    kx4::testing::SaveScreenshot(canvas, "drawing/sample_sheet.png");
    // The drawing area of cell (1, 1): x = 10 + 160 = 170 and y = 10 + 120 = 130.
    EXPECT_TRUE(Inked({170, 130, 150, 90})) << "the checkerboards";
}

} // namespace
} // namespace orx::testing
