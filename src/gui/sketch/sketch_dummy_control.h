#pragma once

#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** What a panel gets back when it names a control its definition lacks: every setter only reports the call, so a
    panel built against a changed definition file keeps working. One instance serves the whole process. */
class SketchDummyControl : public SketchControl
{
public:
    std::string GetTypeName() override { return "dummy"; }

    /** The process-wide instance, made on first use and destroyed at exit. Its fields stay empty. */
    static SketchDummyControl& GetShared();
};

} // namespace VoltariumGUI
