#pragma once

#include "gui/controls/adjustable_bounds.h"
#include "gui/controls/automatable_control.h"
#include "gui/controls/undo_redo_manager_user.h"
#include "gui/knob/knob_base.h"
#include "gui/knob/knob_style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VoltariumGUI
{

class ValueBubble;
class ValueFormatter;

/** The rotary control of module panels. It paints its body bitmap (or a vector ring) and a pointer line at the
    angle of its travel, turns mouse drags into the steps of its value model, writes every value into the module
    variable it is attached to and follows that variable when automation or undo changes it.

    Each gesture is one "Move Knob" undo command, dropped when the gesture ends where it began; a double press
    returns to the default value. While it is dragged a value bubble (when set up) shows the value. The knob tells
    its update groups of every change, which reaches the host's automation and any KnobLinker.

    It paints and hit-tests against the frame its definition gave it (AdjustableBounds). Message thread only. */
class Knob : public juce::Component,
             public KnobBase,
             public AutomatableControl,
             public AdjustableBounds,
             public UndoRedoManagerUser
{
public:
    static constexpr const char* kUndoLabel = "Move Knob";

    /** Sizes the knob to the style's diameter and loads its body bitmap; without the bitmap the knob draws its
        ring, or else a plain body, under its pointer. */
    explicit Knob(const KnobStyle& style);
    ~Knob() override;

    /** Writes to and follows `value` (not owned; null to detach) within the range; the knob takes its value. */
    void AttachValue(float* value, double minimum, double maximum);
    /** The value model's range; an attached knob then shows its variable in the new range. */
    void SetRange(double minimum, double maximum);
    void SetRange(double minimum, double maximum, double defaultValue);
    /** Replaces the pointer angles of the style, in degrees. */
    void SetAngleRange(float startAngle, float endAngle);
    using KnobBase::SetTaper;
    /** A new value bubble with up to three lines; the formatters are not owned, the second and third may be
        null. */
    void SetupBubble(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third);
    /** In a frame wider than high the body sits at the frame's left edge instead of its centre. */
    void SetLeftAligned(bool leftAligned) noexcept { _leftAligned = leftAligned; }

    const KnobStyle& GetStyle() const noexcept { return _style; }
    const juce::Image& GetImage() const noexcept { return _image; }
    ValueBubble* GetBubble() const noexcept { return _bubble.get(); }

    // AutomatableControl
    void UpdateFromAutomation(bool notify) override;
    float* GetAutomatedValue() override { return _automatedValue; }

    // The knob is its own listener.
    void KnobValueChanged(KnobBase* knob, double value) override;
    void KnobDragStarted(KnobBase* knob) override;
    void KnobDragEnded(KnobBase* knob) override;

    void RepaintKnob() override { repaint(); }

    // orx::UpdateGroupMember: a linked control changed, so repaint; begin and end concern nobody here.
    void ValueChanged(orx::UpdateGroupMember* sender) override;
    void BeginChange(orx::UpdateGroupMember* /*sender*/) override {}
    void EndChange(orx::UpdateGroupMember* /*sender*/) override {}

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

protected:
    /** Grows the knob vertically to its bitmap's height; warns when the diameter does not fit. */
    void AdjustBoundsImp() override;
    void resized() override;

private:
    void ResetWithUndo();
    /** A plain disc where a named body bitmap is missing, in a shade the pointer stands out on. */
    void PaintMissingBody(juce::Graphics& g, juce::Rectangle<float> body) const;

    KnobStyle _style;
    bool _leftAligned = false;
    juce::Image _image;
    float* _automatedValue = nullptr;
    std::unique_ptr<ValueBubble> _bubble;
    double _valueAtPress = 0.0;
    /** The press of the running gesture opened an undo command that its release must close. */
    bool _commandOpen = false;
};

} // namespace VoltariumGUI
