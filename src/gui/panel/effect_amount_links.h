#pragma once

#include <string>

namespace VoltariumGUI
{

class ModuleGUI;

/** A panel whose effect-amount knobs can be made remote controls of knobs on other panels. The engine finds it
    among the rack's panels by this interface, without knowing the concrete panel class (the output panel). */
class EffectAmountLinks
{
public:
    virtual ~EffectAmountLinks() = default;

    /** Keeps the effect-amount knob `index` at the value of the knob `control` on `other`, and from then on a
        change of either moves the other. A new link on the same index replaces the old one. Bad arguments are
        reported and change nothing. */
    virtual void LinkToKnob(int index, ModuleGUI* other, const std::string& control) = 0;
};

} // namespace VoltariumGUI
