/*
 * Draws outlined and filled rectangles, with square or rounded corners. Each operation takes its
 * area from operands 1 to 4 and its colour from operand 5 on, sets that colour on the context,
 * where it stays in force afterwards, and then draws.
 */
#include <algorithm>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"

namespace orx
{

void DrawRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.colour(5));
    // Bands inside the rectangle: top and bottom over the full width, left and right between them.
    call.g.drawRect(area, in.number(9));
}

void DrawRoundedRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.colour(5));
    const float thickness = in.number(9);
    const float cornerSize = in.number(10);
    if (cornerSize <= 0.0f)
    {
        call.g.drawRect(area, thickness);
        return;
    }
    // The band between the outer rounded rectangle and the inner one, whose corners follow the band's middle.
    juce::Path band;
    // With the even-odd rule the inner shape, covered twice, falls outside the path and leaves a
    // hole; the default non-zero rule could fill it.
    band.setUsingNonZeroWinding(false);
    band.addRectangle(area);
    const auto inner = area.reduced(thickness);
    // Thickness 4 and corner size 10 give 8; thickness 4 and corner size 2 give 0, so the inner
    // corners are square.
    const float innerCorner = std::max(cornerSize - thickness / 2.0f, 0.0f);
    if (innerCorner > 0.0f)
    {
        band.addRoundedRectangle(inner, innerCorner);
    }
    else
    {
        band.addRectangle(inner);
    }
    // Keeps the band clip from reaching later operations.
    juce::Graphics::ScopedSaveState saved(call.g);
    call.g.reduceClipRegion(band);
    call.g.fillRoundedRectangle(area, cornerSize);
}

void FillRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.colour(5));
    call.g.fillRect(area);
}

void FillRoundedRect(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.colour(5));
    const float cornerSize = in.number(9);
    if (cornerSize <= 0.0f)
    {
        call.g.fillRect(area);
    }
    else
    {
        call.g.fillRoundedRectangle(area, cornerSize);
    }
}

void FillRectPacked(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.packedColour(5));
    call.g.fillRect(area);
}

// A packed colour takes one slot instead of four, so the corner size is operand 6 here and operand
// 9 in FillRoundedRect.
void FillRoundedRectPacked(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const auto area = in.area(1);
    call.g.setColour(in.packedColour(5));
    call.g.fillRoundedRectangle(area, in.number(6));
}

} // namespace orx
