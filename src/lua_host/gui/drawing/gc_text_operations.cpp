#include <cmath>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"
#include "lua_host/gui/values/lua_font_value.h"

namespace orx
{

namespace
{

// The operands shared by the box operations: x, y, width, height, text, packed colour, font, justification.
struct TextBox
{
    juce::Rectangle<float> area;
    juce::String text;
    juce::Colour colour;
    const LuaFontRecord& font;
    juce::Justification justification;
};

TextBox ReadTextBox(const GCOperands& in)
{
    return TextBox{{in.number(1), in.number(2), in.number(3), in.number(4)},
                   in.text(5),
                   in.packedColour(6),
                   in.font(7),
                   in.justification(8)};
}

juce::Rectangle<int> TruncatedArea(juce::Rectangle<float> area)
{
    return {TruncateToInt(area.getX()), TruncateToInt(area.getY()), TruncateToInt(area.getWidth()),
            TruncateToInt(area.getHeight())};
}

// One line of text in the context's font with its baseline at y: left (1) puts its left end at x, right (2) its
// right end, centred (4) its middle, and no flags its right end too. Laid out here rather than through
// Graphics::drawSingleLineText, whose layout cache does not tell justifications apart and so would draw a text
// with the justification it last had at the same point.
void DrawSingleLine(juce::Graphics& g, const juce::String& text, int x, int y, juce::Justification justification)
{
    if (text.isEmpty())
    {
        return;
    }
    juce::GlyphArrangement line;
    line.addLineOfText(g.getCurrentFont(), text, static_cast<float>(x), static_cast<float>(y));
    const int flags = justification.getOnlyHorizontalFlags();
    if (flags == juce::Justification::left)
    {
        line.draw(g);
        return;
    }
    float shift = line.getBoundingBox(0, -1, true).getWidth();
    if ((flags & (juce::Justification::horizontallyCentred | juce::Justification::horizontallyJustified)) != 0)
    {
        shift /= 2.0f;
    }
    line.draw(g, juce::AffineTransform::translation(-shift, 0.0f));
}

// One line of text in the context's font, vertically centred in the box by the record's baseline offset and
// anchored by the justification; clipped to the box.
void DrawLineInBox(juce::Graphics& g, const TextBox& box)
{
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(TruncatedArea(box.area));
    const float x = box.area.getX();
    const float width = box.area.getWidth();
    float anchor = std::ceil(x);
    if (box.justification.getFlags() == juce::Justification::horizontallyCentred)
    {
        anchor = std::floor(x + 0.5f + width / 2.0f);
    }
    else if (box.justification.getFlags() == juce::Justification::right)
    {
        anchor = std::floor(x + width);
    }
    const float baseline = std::ceil(box.area.getY() - 0.5f + box.area.getHeight() / 2.0f + box.font.baselineOffset);
    DrawSingleLine(g, box.text, TruncateToInt(anchor), TruncateToInt(baseline), box.justification);
}

} // namespace

void DrawTextAtBaseline(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const float x = in.number(1);
    const float y = in.number(2);
    const juce::String text = in.text(3);
    const juce::Colour colour = in.packedColour(4);
    const LuaFontRecord& font = in.font(5);
    const juce::Justification justification = in.justification(6);
    call.g.setColour(colour);
    call.g.setFont(font.font);
    DrawSingleLine(call.g, text, TruncateToInt(x), TruncateToInt(y), justification);
}

void DrawTextInBox(const GCOperationCall& call)
{
    const TextBox box = ReadTextBox(call.operands);
    call.g.setColour(box.colour);
    call.g.setFont(box.font.font);
    DrawLineInBox(call.g, box);
}

void DrawTextShrunkToBox(const GCOperationCall& call)
{
    const TextBox box = ReadTextBox(call.operands);
    call.g.setColour(box.colour);

    // The ink width of the text on one line, whitespace left out.
    juce::GlyphArrangement measure;
    measure.addJustifiedText(box.font.font, box.text, 0.0f, box.font.font.getAscent(), 1000000.0f,
                             juce::Justification::left | juce::Justification::verticallyCentred);
    const float inkWidth = measure.getBoundingBox(0, -1, false).getWidth();
    juce::Font shrunk = box.font.font;
    if (inkWidth > box.area.getWidth())
    {
        shrunk.setHeight(shrunk.getHeight() * box.area.getWidth() / inkWidth);
    }
    // The baseline still uses the record's offset, of the unshrunk font.
    call.g.setFont(shrunk);
    DrawLineInBox(call.g, box);
}

void DrawTextWrappedInBox(const GCOperationCall& call)
{
    const TextBox box = ReadTextBox(call.operands);
    call.g.setColour(box.colour);
    juce::Graphics::ScopedSaveState saved(call.g);
    call.g.reduceClipRegion(TruncatedArea(box.area));
    juce::GlyphArrangement lines;
    lines.addJustifiedText(box.font.font, box.text, box.area.getX(),
                           std::ceil(box.area.getY() - 0.5f + box.font.font.getAscent()), box.area.getWidth(),
                           box.justification);
    lines.draw(call.g);
}

void DrawTextBlock(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    // The justification index is checked before anything else.
    int flags = 0;
    switch (in.integer(9))
    {
    case 1:
        flags = juce::Justification::topLeft;
        break;
    case 2:
        flags = juce::Justification::centredTop;
        break;
    case 3:
        flags = juce::Justification::topRight;
        break;
    default:
        luaL_argerror(in.state(), in.stackIndex(9), "expected justification integer 1, 2 or 3");
    }
    const juce::Justification justification(flags);
    const int x = in.integer(1);
    const float y = in.number(2);
    const float width = in.number(3);
    const juce::Colour colour = in.colour(4);
    const juce::String text = in.text(8);
    const LuaFontRecord& font = in.font(10);
    const float height = in.optionalNumber(11, 0.0f);
    // Checked as a script's older calls pass them, but no longer used.
    in.optionalNumber(12, 0.0f);
    in.optionalNumber(13, 1.0f);
    luaL_optstring(in.state(), in.stackIndex(14), "");
    const bool singleLine = in.boolean(16);
    float horizontalScale = in.optionalNumber(17, 1.0f);
    if (std::isnan(horizontalScale))
    {
        horizontalScale = 1.0f;
    }
    if (text.isEmpty())
    {
        return;
    }

    call.g.setColour(colour);
    const auto left = static_cast<float>(x);
    juce::GlyphArrangement glyphs;
    if (!singleLine)
    {
        glyphs.addJustifiedText(font.font, text, left, y + font.font.getAscent(), width, justification);
        glyphs.draw(call.g);
    }
    else if (horizontalScale != 1.0f)
    {
        glyphs.addFittedText(font.font, text, 0.0f, y, width, height, justification, 1, 1.0f);
        glyphs.draw(call.g, juce::AffineTransform::scale(horizontalScale, 1.0f).translated(left - 0.4f, 0.0f));
    }
    else
    {
        glyphs.addFittedText(font.font, text, left, y, width, height, justification, 1, 1.0f);
        glyphs.draw(call.g);
    }
}

} // namespace orx
