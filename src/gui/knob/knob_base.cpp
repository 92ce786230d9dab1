/*
 * Maps a knob's stored position, 0..1, onto its range and tells listeners when it moves. The value
 * itself is not stored: PositionToValue applies reversal, taper and range, ValueToPosition undoes
 * them in the opposite order, and GetValue rounds only the reported result. SetValue stores,
 * repaints and then notifies, so a listener reading the knob back sees the new value. The range
 * must be set before a quantisation step or increments in value units, because both are divided by
 * its width.
 */
#include "gui/knob/knob_base.h"

#include "gui/knob/knob_taper.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace VoltariumGUI
{

KnobBase::KnobBase()
{
    AddKnobListener(this);
}

KnobBase::~KnobBase()
{
    while (!_listeners.empty())
    {
        // Each call erases an entry, so begin() is fetched afresh. The knob's own entry has to go
        // here too, since the KnobListener destructor runs after _listeners is gone.
        RemoveKnobListener(*_listeners.begin());
    }
}

void KnobBase::AddKnobListener(KnobListener* listener)
{
    _listeners.insert(listener);
    listener->_knobs.insert(this);
}

void KnobBase::RemoveKnobListener(KnobListener* listener)
{
    _listeners.erase(listener);
    if (!listener->_beingDestroyed)
    {
        listener->_knobs.erase(this);
    }
}

std::vector<KnobListener*> KnobBase::SnapshotListeners() const
{
    return {_listeners.begin(), _listeners.end()};
}

void KnobBase::NotifyValueChanged()
{
    const double value = GetValue();
    for (KnobListener* listener : SnapshotListeners())
    {
        // An earlier callback may have removed or destroyed this listener, and the snapshot would
        // still hold its pointer.
        if (_listeners.contains(listener))
        {
            listener->KnobValueChanged(this, value);
        }
    }
}

void KnobBase::NotifyDrag(void (KnobListener::*notification)(KnobBase*))
{
    for (KnobListener* listener : SnapshotListeners())
    {
        if (_listeners.contains(listener))
        {
            (listener->*notification)(this);
        }
    }
}

void KnobBase::SetRange(double first, double second)
{
    _reversed = first > second;
    _minimum = std::min(first, second);
    _maximum = std::max(first, second);
}

void KnobBase::SetTaper(int taper)
{
    if (taper == _taper)
    {
        return;
    }
    // Read under the old taper and unquantised; after the switch the same position would stand for
    // another value.
    const double value = PositionToValue(_position);
    _taper = taper;
    _position = ValueToPosition(value);
}

void KnobBase::SetKnobDefaultValue(double value)
{
    _defaultValue = value;
    _hasDefault = true;
}

void KnobBase::SetKnobQuantizationStep(double step)
{
    // Written negated so that NaN is refused as well.
    if (!(step >= 0.0))
    {
        kx4::os::LogText("KnobBase::SetKnobQuantizationStep called with a negative step length: %f\n", step);
        _quantizationStep = 0.0;
        return;
    }
    _quantizationStep = step;
    if (step > 0.0)
    {
        const double increment = step / (_maximum - _minimum);
        SetKnobIncrement(increment, increment);
    }
}

void KnobBase::SetKnobIncrement(double normal, double fine)
{
    if (!(normal > 0.0 && normal < 1.0))
    {
        kx4::os::LogText("KnobBase::SetKnobIncrement called with invalid value: %f\n", normal);
        normal = 0.01;
    }
    if (fine == 0.0)
    {
        fine = 0.05 * normal;
    }
    else if (!(fine > 0.0))
    {
        kx4::os::LogText("KnobBase::SetKnobIncrement called with invalid fine-tune value: %f\n", fine);
        fine = 0.05 * normal;
    }
    else if (fine > normal)
    {
        kx4::os::LogText("KnobBase::SetKnobIncrement called with fine-tune larger than normal: %f vs %f\n", fine,
                               normal);
        fine = 0.05 * normal;
    }
    // The drag length for the whole travel stays.
    _pointsPerStep = _pointsPerStep * normal / _normalIncrement;
    // Replaced only after the old increment has rescaled the step: 3 points at 0.01 become 15 at
    // 0.05, still 300 for the whole travel.
    _normalIncrement = normal;
    _fineIncrement = fine;
}

void KnobBase::SetKnobIncrementInValueUnits(double normal, double fine)
{
    const double width = _maximum - _minimum;
    SetKnobIncrement(normal / width, fine / width);
}

void KnobBase::SetKnobDragLength(int points)
{
    if (points <= 0)
    {
        kx4::os::LogText("KnobBase::SetKnobDragLength: invalid length (%d points)\n", points);
        points = 300;
    }
    _pointsPerStep = points * _normalIncrement;
}

double KnobBase::PositionToValue(double position)
{
    // On a range given as 10..0 with the linear taper, position 0.25 becomes travel 0.75 and value
    // 7.5.
    const double travel = _reversed ? 1.0 - position : position;
    const double shaped = ShapeTravel(_taper, IsBipolar(), travel);
    return std::clamp(_minimum + (_maximum - _minimum) * shaped, _minimum, _maximum);
}

double KnobBase::ValueToPosition(double value)
{
    // Clamped before the inverse as well: a value outside the range (a linked knob pushed past its end) has no
    // square root, and the ends are where it belongs.
    const double normalised = std::clamp((value - _minimum) / (_maximum - _minimum), 0.0, 1.0);
    const double travel = std::clamp(UnshapeTravel(_taper, IsBipolar(), normalised), 0.0, 1.0);
    return _reversed ? 1.0 - travel : travel;
}

double KnobBase::GetValue()
{
    double value = PositionToValue(_position);
    if (_quantizationStep > 0.0)
    {
        // The clamp matters when the step does not divide the range: on 0..10 with step 4, 10
        // rounds to 12 and comes back to 10.
        value = std::clamp(std::round(value / _quantizationStep) * _quantizationStep, _minimum, _maximum);
    }
    return value;
}

void KnobBase::SetValue(double value)
{
    SetValue(value, true);
}

void KnobBase::SetValue(double value, bool notify)
{
    // Checked before the inverse taper, whose rounding could nudge the position and notify without
    // a real change.
    if (value == PositionToValue(_position))
    {
        return;
    }
    const double position = ValueToPosition(value);
    if (position == _position)
    {
        return;
    }
    _position = position;
    RepaintKnob();
    if (notify)
    {
        NotifyValueChanged();
    }
}

void KnobBase::ResetToDefault()
{
    if (!_hasDefault)
    {
        return;
    }
    SetValue(_defaultValue, true);
    // Reached even when the knob already stood at its default, so linked knobs are still reset.
    MMPCSetValue(_defaultValue);
}

} // namespace VoltariumGUI
