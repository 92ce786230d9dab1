#include <algorithm>
#include <cstdint>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"

namespace orx
{

namespace
{

void StrokeLine(juce::Graphics& g, const GCOperands& in, juce::Colour colour, float thickness)
{
    g.setColour(colour);
    // A band of the thickness centred on the segment, cut square at the end points.
    g.drawLine(in.number(1), in.number(2), in.number(3), in.number(4), thickness);
}

// Fills the dashes of a dotted line: the pixel at offset j along it, 0 <= j < length, is set when
// j mod (dash + gap) < dash. A negative gap counts as none. Only the dashes that reach the visible span
// [visibleFrom, visibleTo) are filled, so a very long line costs no more than a short one.
template <class FillRun>
void FillDashes(std::int64_t length, std::int64_t dash, std::int64_t gap, std::int64_t visibleFrom,
                std::int64_t visibleTo, FillRun fillRun)
{
    if (length <= 0 || dash <= 0)
    {
        return;
    }
    const std::int64_t period = dash + std::max<std::int64_t>(gap, 0);
    const std::int64_t from = std::max<std::int64_t>(visibleFrom, 0);
    const std::int64_t to = std::min(visibleTo, length);
    for (std::int64_t start = from - from % period; start < to; start += period)
    {
        fillRun(start, std::min(dash, length - start));
    }
}

} // namespace

void DrawLine(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    StrokeLine(call.g, in, in.colour(5), in.number(9));
}

void DrawLinePacked(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    StrokeLine(call.g, in, in.packedColour(5), in.number(6));
}

void DrawDottedHorizontalLine(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const int x = in.integer(1);
    const int y = in.integer(2);
    const int length = in.integer(3);
    call.g.setColour(in.colour(4));
    const int dash = in.integer(8);
    const int gap = in.integer(9);
    const juce::Rectangle<int> clip = call.g.getClipBounds();
    FillDashes(length, dash, gap, std::int64_t{clip.getX()} - x, std::int64_t{clip.getRight()} - x,
               [&](std::int64_t start, std::int64_t run) {
                   call.g.fillRect(static_cast<int>(x + start), y, static_cast<int>(run), 1);
               });
}

void DrawDottedVerticalLine(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const int x = in.integer(1);
    const int y = in.integer(2);
    const int length = in.integer(3);
    call.g.setColour(in.colour(4));
    const int dash = in.integer(8);
    const int gap = in.integer(9);
    const juce::Rectangle<int> clip = call.g.getClipBounds();
    FillDashes(length, dash, gap, std::int64_t{clip.getY()} - y, std::int64_t{clip.getBottom()} - y,
               [&](std::int64_t start, std::int64_t run) {
                   call.g.fillRect(x, static_cast<int>(y + start), 1, static_cast<int>(run));
               });
}

void SetPixel(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const int x = in.integer(1);
    const int y = in.integer(2);
    call.g.setColour(in.colour(3));
    call.g.fillRect(x, y, 1, 1);
}

} // namespace orx
