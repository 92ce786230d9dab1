/*
 * Maps the operation codes of a drawing list to the functions that perform them and to their
 * operand counts. The list interpreter looks up each code here, pushes that many slots, calls the
 * function and then steps over code and operands together. A count therefore has to match the list
 * format: code 250 in slot 1 with 8 operands puts the next code in slot 10, and a wrong count
 * would make an operand be read as a code.
 */
#include "lua_host/gui/drawing/gc_operations.h"

#include <algorithm>
#include <array>

namespace orx
{

namespace
{

// Sorted by code for the lookup.
constexpr std::array kOperations{
    GCOperationSpec{0, 4, SetClipRect},
    GCOperationSpec{10, 0, NoOperation},
    GCOperationSpec{20, 3, ReduceClippingArea},
    GCOperationSpec{30, 5, ExcludeClipRect},
    GCOperationSpec{100, 9, DrawLine},
    GCOperationSpec{110, 9, DrawDottedHorizontalLine},
    GCOperationSpec{120, 9, DrawDottedVerticalLine},
    GCOperationSpec{150, 6, SetPixel},
    GCOperationSpec{200, 9, DrawRect},
    GCOperationSpec{210, 10, DrawRoundedRect},
    GCOperationSpec{220, 11, DrawArc},
    GCOperationSpec{250, 8, FillRect},
    GCOperationSpec{251, 16, FillRectGradient},
    GCOperationSpec{260, 9, FillRoundedRect},
    GCOperationSpec{261, 17, FillRoundedRectGradient},
    GCOperationSpec{262, 8, FillSaturationBrightnessField},
    GCOperationSpec{263, 15, FillCheckerBoard},
    GCOperationSpec{270, 10, FillPie},
    GCOperationSpec{300, 10, DrawImage},
    GCOperationSpec{310, 13, FillImageAlpha},
    GCOperationSpec{410, 17, DrawTextBlock},
    GCOperationSpec{500, 3, PaintPainterObject},
    GCOperationSpec{1100, 6, DrawLinePacked},
    GCOperationSpec{1250, 5, FillRectPacked},
    GCOperationSpec{1260, 6, FillRoundedRectPacked},
    GCOperationSpec{1300, 4, DrawImageAt},
    GCOperationSpec{1305, 6, DrawImageFitted},
    GCOperationSpec{1400, 6, DrawTextAtBaseline},
    GCOperationSpec{1405, 8, DrawTextInBox},
    GCOperationSpec{1410, 8, DrawTextShrunkToBox},
    GCOperationSpec{1415, 8, DrawTextWrappedInBox},
    GCOperationSpec{2000, 0, PushClip},
    GCOperationSpec{2001, 0, RestoreClip},
    GCOperationSpec{2010, 4, ClipToRect},
    GCOperationSpec{2020, 2, TranslateOrigin},
};

// The binary search needs this order, so an entry added in the wrong place stops the build. Equal
// neighbours still pass.
static_assert(std::is_sorted(kOperations.begin(), kOperations.end(),
                             [](const GCOperationSpec& a, const GCOperationSpec& b) { return a.code < b.code; }));

} // namespace

const GCOperationSpec* FindGCOperation(int code)
{
    const auto found = std::lower_bound(kOperations.begin(), kOperations.end(), code,
                                        [](const GCOperationSpec& op, int c) { return op.code < c; });
    // The search stops at the first code not below the wanted one, so the match must be confirmed:
    // 255 lands on 260 and gives null, and a code above 2020 lands on the end.
    return found != kOperations.end() && found->code == code ? &*found : nullptr;
}

} // namespace orx
