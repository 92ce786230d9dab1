#include "gui/knob/knob_base.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

void KnobBase::BeginDrag(int x, int y)
{
    _dragging = false;
    _accumulatorIsFine = false;
    _dragAccumulator = 0.0;
    _lastDragX = x;
    _lastDragY = y;
    StartContinuous();
}

void KnobBase::Drag(double x, double y, bool fine)
{
    if (!_dragging)
    {
        _dragging = true;
        NotifyDrag(&KnobListener::KnobDragStarted);
    }
    const double dx = x - _lastDragX;
    const double dy = y - _lastDragY;
    _lastDragX = x;
    _lastDragY = y;
    if (dx == 0.0 && dy == 0.0)
    {
        return;
    }
    // The dominant axis wins, ties go to the vertical; screen y grows downward, so up is positive.
    const double distance = std::fabs(dy) < std::fabs(dx) ? dx : -dy;
    if (fine != _accumulatorIsFine)
    {
        _dragAccumulator = 0.0;
        _accumulatorIsFine = fine;
    }
    _dragAccumulator += distance;
    if (std::fabs(_dragAccumulator) < _pointsPerStep)
    {
        return;
    }

    const double sign = _dragAccumulator > 0.0 ? 1.0 : -1.0;
    const double steps = std::floor(std::fabs(_dragAccumulator) / _pointsPerStep);
    _dragAccumulator = (std::fabs(_dragAccumulator) - steps * _pointsPerStep) * sign;

    const double increment = fine ? _fineIncrement : _normalIncrement;
    const double position = std::clamp(_position + steps * sign * increment, 0.0, 1.0);
    if (position != _position)
    {
        _position = position;
        RepaintKnob();
        NotifyValueChanged();
    }
    // Every step attempt, also one stopped at an end, so linked knobs keep following.
    UpdateContinuous(GetValue());
}

void KnobBase::EndDrag(int /*x*/, int /*y*/)
{
    if (_dragging)
    {
        NotifyDrag(&KnobListener::KnobDragEnded);
    }
}

} // namespace VoltariumGUI
