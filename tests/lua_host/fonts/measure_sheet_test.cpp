// A sheet to look at: text drawn by the framework, with the boxes measureText reports for it.

#include "fonts_fixture.h"

#include "support/screenshot.h"

namespace kx4::testing
{
namespace
{

// Draws the same text in two fonts and three justifications on one image and marks each cell with
// what measureText reports for it. The fonts are created by Lua and kept in a global table; the
// drawing uses a copy taken from the record, while Number measures through Lua, so both sides work
// with the same font. Two comparisons per cell guard the numbers, and the saved picture lets a
// person judge the rest.
TEST_F(FontsTest, MeasuredBoxesFitTheDrawnText)
{
    constexpr int kColumn = 220;
    constexpr int kRow = 60;
    const char* const kText = "Filter cutoff and resonance";
    juce::Image sheet(juce::Image::RGB, kColumn * 3 + 40, kRow + 150, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::white);

    SetGlobal("TEXT", kText);
    SetGlobal("COLUMN", juce::String(kColumn - 20));
    ASSERT_EQ(Run("fonts = {P.createFont(REGULAR, 0, 17), P.createFont(MEDIUM, 0, 24, 'H')}"), "");
    for (int row = 0; row < 2; ++row)
    {
        const std::string font = "fonts[" + std::to_string(row + 1) + "]";
        lua_getglobal(L, "fonts");
        // Lua tables count from 1, so row 0 takes fonts[1]; both the table and the entry are
        // popped once the font is copied.
        lua_rawgeti(L, -1, row + 1);
        const juce::Font drawn = orx::TestFontValue(L, -1)->font;
        lua_pop(L, 2);

        for (int justification = 1; justification <= 3; ++justification)
        {
            const std::string args = "TEXT, COLUMN, " + std::to_string(justification) + ", " + font;
            const juce::Point<float> origin(20.0f + (justification - 1) * kColumn, 15.0f + row * kRow);
            const double right = Number("(P.measureText(" + args + "))");
            const double bottom = Number("select(2, P.measureText(" + args + "))");
            const juce::Rectangle<float> ink(
                static_cast<float>(Number("(P.measureText(" + args + ", true))")),
                static_cast<float>(Number("select(2, P.measureText(" + args + ", true))")),
                static_cast<float>(Number("select(3, P.measureText(" + args + ", true))")),
                static_cast<float>(Number("select(4, P.measureText(" + args + ", true))")));

            // Grey marks the column down to the measured bottom, red the ink and blue the measured
            // right edge.
            g.setColour(juce::Colours::lightgrey);
            g.drawRect(juce::Rectangle<float>(origin.x, origin.y, kColumn - 20.0f, static_cast<float>(bottom)), 1);
            g.setColour(juce::Colours::black);
            g.setFont(drawn);
            // drawMultiLineText expects the baseline of the first line, so the ascent is added to
            // the top of the cell.
            g.drawMultiLineText(kText, static_cast<int>(origin.x), static_cast<int>(origin.y + drawn.getAscent()),
                                kColumn - 20,
                                justification == 1   ? juce::Justification::left
                                : justification == 2 ? juce::Justification::horizontallyCentred
                                                     : juce::Justification::right);
            g.setColour(juce::Colours::red);
            // The ink is measured from the corner of the text area, so it is moved to the cell
            // before drawing.
            g.drawRect(ink.translated(origin.x, origin.y), 1.0f);
            g.setColour(juce::Colours::blue);
            g.drawVerticalLine(static_cast<int>(origin.x + right), origin.y, origin.y + static_cast<float>(bottom));

            // The ink lies within the measured right and bottom edges.
            EXPECT_LE(ink.getRight(), right + 1);
            EXPECT_LE(ink.getBottom(), bottom);
        }
    }
    SaveScreenshot(sheet, "fonts/measure_text.png");
}

} // namespace
} // namespace kx4::testing
