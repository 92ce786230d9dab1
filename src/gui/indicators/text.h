#pragma once

#include "core/update_group.h"
#include "gui/controls/undo_redo_manager_user.h"
#include "gui/indicators/click_target.h"
#include "gui/indicators/text_style.h"
#include "gui/knob/knob_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoltariumGUI
{

class ValueFormatter;

/** A text label of a module panel in its own style. It can follow a knob, showing the knob's value while the
    knob is dragged (or on every change) and its idle text otherwise, or hiding itself during the drag; and it can
    write a variable when clicked, like a lamp (see ClickTarget). Message thread only. */
class Text : public juce::Label, public orx::UpdateGroupMember, public KnobListener, public UndoRedoManagerUser
{
public:
    /** Empty text, the style's size, never squeezed, no border. */
    explicit Text(const TextStyle& style);

    /** Font, colours and justification from the style; repaints. */
    void ApplyTextStyle();
    const TextStyle& GetTextStyle() const noexcept { return _textStyle; }
    void SetJustification(int flags);

    /** Shows the text without a change notification and keeps it as the idle text. */
    void SetText(const juce::String& text);
    const juce::String& GetIdleText() const noexcept { return _idleText; }

    /** Paints the label this many points lower. */
    void SetVerticalOffset(float offset) { _verticalOffset = offset; }

    /** The knob followed (not owned); the display must also be registered as its listener. While null, knob
        value changes and drag starts are ignored. */
    void SetAttachedKnob(KnobBase* knob) { _attachedKnob = knob; }
    /** Formats knob values (not owned); null shows volts with three decimals. */
    void SetFormatter(const ValueFormatter* formatter) { _formatter = formatter; }
    void SetHideWhileDragging(bool hide) { _hideWhileDragging = hide; }
    /** Shows every value change of the knob, dragged or not, and keeps the last one. */
    void SetAlwaysShowValue(bool always) { _alwaysShowValue = always; }

    void SetClickTarget(const ClickTarget& target) { _clickTarget = target; }

    void ValueChanged(orx::UpdateGroupMember*) override { repaint(); }
    void BeginChange(orx::UpdateGroupMember*) override {}
    void EndChange(orx::UpdateGroupMember*) override {}

    void KnobValueChanged(KnobBase* knob, double value) override;
    void KnobDragStarted(KnobBase* knob) override;
    void KnobDragEnded(KnobBase* knob) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    void ShowValue(KnobBase* knob, double value);

    TextStyle _textStyle;
    float _verticalOffset = 0.0f;
    KnobBase* _attachedKnob = nullptr;
    ClickTarget _clickTarget;
    juce::String _idleText;
    bool _dragging = false;
    bool _hideWhileDragging = false;
    const ValueFormatter* _formatter = nullptr;
    bool _alwaysShowValue = false;
};

} // namespace VoltariumGUI
