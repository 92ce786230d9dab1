#pragma once

#include "core/update_group.h"
#include "gui/panel/effect_amount_links.h"
#include "gui/panel/module_gui.h"

#include <memory>
#include <string>

namespace VoltariumGUI
{

class KnobLinker;

/** The Output module's panel: master gain in decibels, and two effect-amount knobs that can be made remote
    controls of knobs on other panels (the output chain's delay and reverb wet amounts). */
class StereoAudioOutGUI : public ModuleGUI, public EffectAmountLinks, public orx::UpdateGroupMember
{
public:
    StereoAudioOutGUI(ModuleServiceProvider* provider, Voltarium::Module* module, const std::string& definition);
    /** Both links go first, each taking its two knobs out of its group. */
    ~StereoAudioOutGUI() override;

    /** Keeps the effect-amount knob `index` (0: "inEffectAmount1", 1: "inEffectAmount2") at the value of the
        knob `control` on `other`: it takes that knob's value at once, and from then on a change of either moves
        the other. A new link on the same index replaces the old one. Bad arguments are reported and change
        nothing. */
    void LinkToKnob(int index, ModuleGUI* other, const std::string& control) override;

    // The panel is a silent member of its links' groups.
    void ValueChanged(orx::UpdateGroupMember* /*sender*/) override {}
    void BeginChange(orx::UpdateGroupMember* /*sender*/) override {}
    void EndChange(orx::UpdateGroupMember* /*sender*/) override {}

private:
    void Unlink(std::unique_ptr<KnobLinker>& link);

    std::unique_ptr<KnobLinker> _effectLink1;
    std::unique_ptr<KnobLinker> _effectLink2;
};

} // namespace VoltariumGUI
