#pragma once

namespace VoltariumGUI
{

/** Something on a panel that redraws from the engine's state: panels, LEDs, meters, text displays, buttons.
    Registered with the panel's ModuleServiceProvider, whose one timer ticks every registered control about
    30 times a second on the message thread. */
class ControlTimer
{
public:
    virtual ~ControlTimer() = default;

    virtual void ControlTimerTick() = 0;
};

} // namespace VoltariumGUI
