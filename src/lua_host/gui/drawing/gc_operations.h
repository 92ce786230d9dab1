#pragma once

#include <lua.hpp>

namespace juce
{
class Graphics;
}

namespace orx
{

class GCOperands;
class GCRunState;

/** Everything one operation of a drawing list works with: its operands, the context it draws into and the
    interpreter's clip and origin state. */
struct GCOperationCall
{
    const GCOperands& operands;
    juce::Graphics& g;
    GCRunState& state;
};

/** An operation code of a drawing list with the number of operand slots that follow it and what it does. */
struct GCOperationSpec
{
    int code;
    int operandCount;
    void (*perform)(const GCOperationCall& call);
};

/** The operation of `code`, or null for a code no list may hold. */
const GCOperationSpec* FindGCOperation(int code);

// The operations, grouped by the file that draws them. Each reads its operands in list order, so that the first
// bad one raises the error.

// gc_clip_operations.cpp: clip and origin
void SetClipRect(const GCOperationCall& call);
void NoOperation(const GCOperationCall& call);
void ReduceClippingArea(const GCOperationCall& call);
void ExcludeClipRect(const GCOperationCall& call);
void PushClip(const GCOperationCall& call);
void RestoreClip(const GCOperationCall& call);
void ClipToRect(const GCOperationCall& call);
void TranslateOrigin(const GCOperationCall& call);
void PaintPainterObject(const GCOperationCall& call);

// gc_line_operations.cpp
void DrawLine(const GCOperationCall& call);
void DrawLinePacked(const GCOperationCall& call);
void DrawDottedHorizontalLine(const GCOperationCall& call);
void DrawDottedVerticalLine(const GCOperationCall& call);
void SetPixel(const GCOperationCall& call);

// gc_rect_operations.cpp
void DrawRect(const GCOperationCall& call);
void DrawRoundedRect(const GCOperationCall& call);
void FillRect(const GCOperationCall& call);
void FillRoundedRect(const GCOperationCall& call);
void FillRectPacked(const GCOperationCall& call);
void FillRoundedRectPacked(const GCOperationCall& call);

// gc_arc_operations.cpp
void DrawArc(const GCOperationCall& call);
void FillPie(const GCOperationCall& call);

// gc_fill_operations.cpp: gradients and colour fields
void FillRectGradient(const GCOperationCall& call);
void FillRoundedRectGradient(const GCOperationCall& call);
void FillSaturationBrightnessField(const GCOperationCall& call);
void FillCheckerBoard(const GCOperationCall& call);

// gc_image_operations.cpp
void DrawImage(const GCOperationCall& call);
void FillImageAlpha(const GCOperationCall& call);
void DrawImageAt(const GCOperationCall& call);
void DrawImageFitted(const GCOperationCall& call);

// gc_text_operations.cpp
void DrawTextAtBaseline(const GCOperationCall& call);
void DrawTextInBox(const GCOperationCall& call);
void DrawTextShrunkToBox(const GCOperationCall& call);
void DrawTextWrappedInBox(const GCOperationCall& call);
void DrawTextBlock(const GCOperationCall& call);

} // namespace orx
