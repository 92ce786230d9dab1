#pragma once

#include <unordered_map>
#include <vector>

// Linked controls: while the link modifier is held, changing a control on one module panel changes the control
// with the same identifier on the neighbouring panels of the same module type. A drag moves the linked controls
// by the same offset from where each of them started; a discrete change (a reset, a button push) sets them to
// the same value. Releasing the modifier during a drag puts them back where they started.
//
// Message thread only; nothing is locked.

namespace VoltariumGUI
{

class MMPCControl;

/** The panel side: knows the modifier and the neighbours, and runs one continuous change at a time. */
class MMPCSource
{
public:
    /** True while the link modifier is held. */
    virtual bool IsLinkModifierDown() = 0;
    /** The controls linked to `control`, collected anew at every use; null entries are skipped. */
    virtual std::vector<MMPCControl*> CollectLinkedControls(MMPCControl* control) = 0;

    /** Begins a continuous change of `control`: records its value and those of its linked controls, whether or
        not the modifier is held, so pressing the modifier in the middle of a drag works. */
    void StartContinuous(MMPCControl* control);
    /** `control` now has `value`: while the modifier is held each linked control gets its own start value plus
        the same offset; when the modifier was just released they return to their start values. An update
        without a matching start reports it and starts over from here. */
    void UpdateContinuous(MMPCControl* control, double value);

protected:
    MMPCSource() = default;
    ~MMPCSource() = default;
    MMPCSource(const MMPCSource&) = delete;
    MMPCSource& operator=(const MMPCSource&) = delete;

private:
    friend class MMPCControl;

    /** A discrete change of `control` to `value`: while the modifier is held the linked controls get the value. */
    void ApplyDiscrete(MMPCControl* control, double value);
    /** The start value of `control`, recorded from its current value when it has none yet. */
    double StartValueOf(MMPCControl* control);

    std::unordered_map<MMPCControl*, double> _startValues;
    MMPCControl* _continuousControl = nullptr;
    bool _modifierWasDown = false;
};

} // namespace VoltariumGUI
