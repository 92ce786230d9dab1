#pragma once

#include "gui/controls/jack.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A jack built from a definition record: a link beginning "in" names a module input (with the record's mod), one
    beginning "out" an output. */
class SketchJack : public Jack, public SketchControl
{
public:
    explicit SketchJack(int size) : Jack(size) {}

    std::string GetTypeName() override { return "jack"; }
    /** userData is the panel's Voltarium::Module*. The panel gives the jack its cable handler and module first;
        without them the link fails, is reported and leaves the jack unlinked. */
    void SetupControl(void* userData) override;
};

} // namespace VoltariumGUI
