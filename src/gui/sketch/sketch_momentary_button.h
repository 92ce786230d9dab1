#pragma once

#include "gui/buttons/momentary_button.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A push button (or keyboard key) built from a definition record, drawn with the "-up" and "-down" images of
    its base name. It gates or cycles the module CV input named by its link. */
class SketchMomentaryButton : public MomentaryButton, public SketchControl
{
public:
    /** The images are placed `dx`, `dy` up and to the left of the definition rectangle; the button is
        `width` x `height`. */
    SketchMomentaryButton(const std::string& imageBase, int dx, int dy, int width, int height);

    std::string GetTypeName() override { return "push-button"; }
    /** userData is the panel's Voltarium::Module*. */
    void SetupControl(void* userData) override;
};

} // namespace VoltariumGUI
