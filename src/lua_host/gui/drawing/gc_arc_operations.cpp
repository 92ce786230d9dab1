/*
 * Strokes an arc or fills a pie inside the rectangle read from operand 1, in the colour read from
 * operand 5, between the angles in operands 9 and 10.
 */
#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"

// Angles are in radians, clockwise from the top.

namespace orx
{

void DrawArc(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<float> area = in.area(1);
    call.g.setColour(in.colour(5));
    const float from = in.number(9);
    const float to = in.number(10);
    const float thickness = in.number(11);
    // The stroke's outer edge touches the rectangle.
    const auto ellipse = area.reduced(thickness / 2.0f);
    // A thickness of 4 shrinks the rectangle by 2 on each side, and half the stroke fills that
    // margin again.
    juce::Path arc;
    arc.addArc(ellipse.getX(), ellipse.getY(), ellipse.getWidth(), ellipse.getHeight(), from, to, true);
    call.g.strokePath(arc, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void FillPie(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<float> area = in.area(1);
    call.g.setColour(in.colour(5));
    juce::Path pie;
    // An inner size of 0 makes the pie reach the centre.
    pie.addPieSegment(area, in.number(9), in.number(10), 0.0f);
    call.g.fillPath(pie);
}

} // namespace orx
