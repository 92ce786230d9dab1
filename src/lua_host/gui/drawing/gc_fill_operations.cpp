/*
 * Fills areas with more than one colour: linear gradients, a saturation and brightness field for
 * one hue, and a two-colour checkerboard. Each operation reads its operands by fixed position and
 * then draws into the context of the call. The two gradient fills share one helper and differ in
 * where the end points start, because the rounded one has its corner size in front of them. The
 * field and the rounded checkerboard first cut their work down to the clip bounds, so the cost
 * follows the visible part.
 */
#include <cmath>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"

namespace orx
{

namespace
{

// Two colours from operand 5 on, and the gradient's end points from operand `firstPoint` on; the defaults run it
// from the top edge of the area to its bottom edge.
juce::ColourGradient GradientOf(const GCOperands& in, juce::Rectangle<float> area, int firstPoint)
{
    const juce::Colour from = in.colour(5);
    const juce::Colour to = in.colour(9);
    const float x1 = in.optionalNumber(firstPoint, area.getX());
    const float y1 = in.optionalNumber(firstPoint + 1, area.getY());
    const float x2 = in.optionalNumber(firstPoint + 2, area.getX());
    const float y2 = in.optionalNumber(firstPoint + 3, area.getBottom());
    return juce::ColourGradient(from, x1, y1, to, x2, y2, false);
}

} // namespace

// Operands 13 to 16 are the optional end points; a value there that cannot be read as a number
// raises a Lua error before the context's fill changes.
void FillRectGradient(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setGradientFill(GradientOf(in, area, 13));
    call.g.fillRect(area);
}

void FillRoundedRectGradient(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    const float cornerSize = in.number(13);
    call.g.setGradientFill(GradientOf(in, area, 14));
    call.g.fillRoundedRectangle(area, cornerSize);
}

void FillSaturationBrightnessField(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const float x = in.number(1);
    const float y = in.number(2);
    const int width = TruncateToInt(in.number(3));
    const int height = TruncateToInt(in.number(4));
    const juce::Colour base(static_cast<juce::uint8>(in.integer(5)), static_cast<juce::uint8>(in.integer(6)),
                            static_cast<juce::uint8>(in.integer(7)));
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // Only the hue of the base colour counts, so a dark red and a bright red give the same field.
    const float hue = base.getHue();
    const juce::Rectangle<int> field(TruncateToInt(x), TruncateToInt(y), width, height);

    // Only the visible part is computed: a field can be far larger than what the clip lets through.
    const juce::Rectangle<int> visible = field.getIntersection(call.g.getClipBounds());
    if (visible.isEmpty())
    {
        return;
    }
    // The image starts uncleared, which is fine because the loops below write each of its pixels.
    juce::Image pixels(juce::Image::RGB, visible.getWidth(), visible.getHeight(), false);
    {
        // The inner block ends the pixel access before the image is drawn.
        juce::Image::BitmapData data(pixels, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < visible.getHeight(); ++row)
        {
            const int py = visible.getY() - field.getY() + row;
            // Measured from the top of the whole field, not of the visible part, so clipping does
            // not shift the colours. With a height of 100, row 0 gives 1.0 and row 99 gives 0.01.
            const float brightness = 1.0f - static_cast<float>(py) / static_cast<float>(height);
            for (int column = 0; column < visible.getWidth(); ++column)
            {
                const int px = visible.getX() - field.getX() + column;
                const float saturation = static_cast<float>(px) / static_cast<float>(width);
                data.setPixelColour(column, row, juce::Colour(hue, saturation, brightness, 1.0f));
            }
        }
    }
    call.g.drawImageAt(pixels, visible.getX(), visible.getY());
}

void FillCheckerBoard(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<int> area(in.truncated(1), in.truncated(2), in.truncated(3), in.truncated(4));
    const juce::Colour first = in.colour(5);
    const juce::Colour second = in.colour(9);
    const int checkWidth = in.truncated(13);
    const int checkHeight = in.truncated(14);
    const float cornerSize = in.number(15);
    if (checkWidth <= 0 || checkHeight <= 0)
    {
        return;
    }
    // Without rounding the framework's own checkerboard does the work; a NaN corner size counts as
    // no rounding.
    if (cornerSize == 0.0f || std::isnan(cornerSize))
    {
        call.g.fillCheckerBoard(area.toFloat(), static_cast<float>(checkWidth), static_cast<float>(checkHeight), first,
                                second);
        return;
    }

    // The rounded clip set below must end with this operation.
    juce::Graphics::ScopedSaveState saved(call.g);
    if (first == second)
    {
        call.g.setColour(first);
        call.g.fillRoundedRectangle(area.toFloat(), cornerSize);
        return;
    }
    juce::Path rounded;
    rounded.addRoundedRectangle(area.toFloat(), cornerSize);
    call.g.reduceClipRegion(rounded);
    // Staying inside the area keeps the offsets below non-negative, so the integer divisions round
    // down to the check that holds the pixel.
    const juce::Rectangle<int> visible = call.g.getClipBounds().getIntersection(area);
    if (visible.isEmpty())
    {
        return;
    }
    // Checks counted from the area's top-left corner; the one in column i and row j takes the first colour when
    // i + j is even.
    const int firstColumn = (visible.getX() - area.getX()) / checkWidth;
    // The right edge is exclusive, hence the minus one. With the area at x 10, checks 8 wide and
    // visible x from 20 to 40, the columns run from (20 - 10) / 8 = 1 to (39 - 10) / 8 = 3.
    const int lastColumn = (visible.getRight() - 1 - area.getX()) / checkWidth;
    const int firstRow = (visible.getY() - area.getY()) / checkHeight;
    const int lastRow = (visible.getBottom() - 1 - area.getY()) / checkHeight;
    juce::RectangleList<int> checks[2];
    for (int row = firstRow; row <= lastRow; ++row)
    {
        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            // Checks at the right and bottom may reach past the area; the rounded clip trims them.
            checks[(row + column) & 1].addWithoutMerging(
                {area.getX() + column * checkWidth, area.getY() + row * checkHeight, checkWidth, checkHeight});
        }
    }
    call.g.setColour(first);
    call.g.fillRectList(checks[0]);
    call.g.setColour(second);
    call.g.fillRectList(checks[1]);
}

} // namespace orx
