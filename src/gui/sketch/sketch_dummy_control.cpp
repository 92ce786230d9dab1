/*
 * Keeps the control in a function-local static, so callers share one reference.
 */
#include "gui/sketch/sketch_dummy_control.h"

namespace VoltariumGUI
{

SketchDummyControl& SketchDummyControl::GetShared()
{
    static SketchDummyControl dummy;
    return dummy;
}

} // namespace VoltariumGUI
