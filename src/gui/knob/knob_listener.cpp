#include "gui/knob/knob_listener.h"

#include "gui/knob/knob_base.h"

namespace VoltariumGUI
{

KnobListener::~KnobListener()
{
    // While this is set the knobs leave _knobs alone, so walking it is safe.
    _beingDestroyed = true;
    for (KnobBase* knob : _knobs)
    {
        knob->RemoveKnobListener(this);
    }
}

} // namespace VoltariumGUI
