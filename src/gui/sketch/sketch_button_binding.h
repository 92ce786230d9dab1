#pragma once

namespace VoltariumGUI
{

class MomentaryButton;
class SketchControl;

/** Binds a definition push button to the module CV input its link names: a button input makes it a gate, a
    selector with at least two values cycles through the selector's values, otherwise the record's values are
    cycled (a gate when there are none). Failures are reported under `className`. Answers the bound variable, or
    null when there is none. */
float* BindSketchButton(MomentaryButton& button, const SketchControl& record, void* userData, const char* className);

} // namespace VoltariumGUI
