#pragma once

#include <unordered_set>

namespace VoltariumGUI
{

class KnobBase;

/** Follows knobs: told about value changes and about the start and end of drags. Registration is two-sided and
    undone by whichever of knob and listener is destroyed first. */
class KnobListener
{
public:
    KnobListener() = default;
    /** Leaves every knob this listener is registered with. */
    virtual ~KnobListener();

    KnobListener(const KnobListener&) = delete;
    KnobListener& operator=(const KnobListener&) = delete;

    virtual void KnobValueChanged(KnobBase* /*knob*/, double /*value*/) {}
    virtual void KnobDragStarted(KnobBase* /*knob*/) {}
    virtual void KnobDragEnded(KnobBase* /*knob*/) {}

private:
    friend class KnobBase;

    std::unordered_set<KnobBase*> _knobs;
    bool _beingDestroyed = false;
};

} // namespace VoltariumGUI
