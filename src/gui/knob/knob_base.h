#pragma once

#include "gui/knob/knob_listener.h"
#include "gui/linking/mmpc_control.h"

#include <unordered_set>
#include <vector>

namespace VoltariumGUI
{

/** The value model behind every rotary control: a normalised travel (the position, 0..1) mapped onto a value
    range through a taper (knob_taper.h), mouse drags turned into steps of a normal or a fine increment, an
    optional quantisation of the reported value, and a default value for a reset. It draws nothing; the drawn
    knob derives from it and repaints in RepaintKnob.

    Listeners hear of value changes and of the start and end of drags; the knob is its own first listener, so a
    subclass follows itself by overriding the KnobListener notifications. As a linked control it moves the
    knobs with the same identifier on neighbouring panels while the link modifier is held.

    Every refused setting is reported on the error stream and replaced by a sound one. Message thread only. */
class KnobBase : public KnobListener, public MMPCControl
{
public:
    KnobBase();
    /** Leaves every listener, then stops listening itself. */
    ~KnobBase() override;

    /** The drawn control repaints itself. */
    virtual void RepaintKnob() = 0;
    /** The value the position stands for; with a quantisation step, the nearest multiple of the step (halves
        away from zero) clamped to the range. */
    virtual double GetValue();
    /** SetValue(value, true). */
    virtual void SetValue(double value);
    /** Moves the knob to `value` and repaints; with `notify`, tells every listener. Nothing happens when the
        value is already the unquantised value, or maps to the current position. */
    void SetValue(double value, bool notify);

    double MMPCGetValue() override { return GetValue(); }
    void MMPCApplyValue(double value) override { SetValue(value, true); }

    void AddKnobListener(KnobListener* listener);
    void RemoveKnobListener(KnobListener* listener);

    /** The range, given either way round: from high to low makes the travel run backwards. The position stays,
        so the value it stands for changes. Callers give a range wider than zero. */
    void SetRange(double first, double second);
    /** Switches the taper (a KnobTaper), keeping the value. */
    void SetTaper(int taper);
    /** The value a reset returns to; not clamped. Without one a reset does nothing. */
    void SetKnobDefaultValue(double value);
    /** Snaps the reported value to multiples of `step` (0 for none); a positive step also becomes both drag
        increments, so one drag step is one quantisation step. */
    void SetKnobQuantizationStep(double step);
    /** Drag increments as fractions of the travel; the drag length for the whole travel stays. A normal
        increment outside 0..1 becomes 0.01; a fine one of 0 (or refused) 0.05 × normal. */
    void SetKnobIncrement(double normal, double fine);
    /** SetKnobIncrement with increments in value units. */
    void SetKnobIncrementInValueUnits(double normal, double fine);
    /** Drag distance in points for the whole travel at the normal increment; 0 or less becomes 300. */
    void SetKnobDragLength(int points);

    /** The taper and its inverse between position and value. */
    double PositionToValue(double position);
    double ValueToPosition(double value);

    /** Returns to the default value, with notification, and sets the linked knobs to it while the link modifier
        is held. */
    void ResetToDefault();

    /** Mouse handling, in the control's own coordinates: a press, each movement (fine for the fine
        increment) and the release. Right and up increase the value; the dominant axis wins. */
    void BeginDrag(int x, int y);
    void Drag(double x, double y, bool fine);
    void EndDrag(int x, int y);

    double GetPosition() const noexcept { return _position; }
    double GetMinimum() const noexcept { return _minimum; }
    double GetMaximum() const noexcept { return _maximum; }
    bool IsReversed() const noexcept { return _reversed; }
    int GetTaper() const noexcept { return _taper; }
    double GetNormalIncrement() const noexcept { return _normalIncrement; }
    double GetFineIncrement() const noexcept { return _fineIncrement; }
    double GetPointsPerStep() const noexcept { return _pointsPerStep; }
    double GetQuantizationStep() const noexcept { return _quantizationStep; }
    bool HasDefault() const noexcept { return _hasDefault; }
    double GetDefaultValue() const noexcept { return _defaultValue; }
    bool IsDragging() const noexcept { return _dragging; }

private:
    bool IsBipolar() const noexcept { return _minimum == -_maximum; }
    void NotifyValueChanged();
    void NotifyDrag(void (KnobListener::*notification)(KnobBase*));
    /** The listeners as they are now; a listener may leave (or make others leave) while being told. */
    std::vector<KnobListener*> SnapshotListeners() const;

    double _position = 0.0;
    double _pointsPerStep = 3.0;
    double _normalIncrement = 0.01;
    double _fineIncrement = 0.0005;
    double _minimum = 0.0;
    double _maximum = 1.0;
    double _defaultValue = 0.0;
    bool _reversed = false;
    int _taper = 0;
    bool _hasDefault = false;
    double _quantizationStep = 0.0;
    std::unordered_set<KnobListener*> _listeners;
    bool _dragging = false;
    double _dragAccumulator = 0.0;
    double _lastDragX = 0.0;
    double _lastDragY = 0.0;
    bool _accumulatorIsFine = false;
};

} // namespace VoltariumGUI
