#pragma once

#include "gui/controls/adjustable_bounds.h"
#include "core/shared_value.h"
#include "gui/controls/automatable_control.h"
#include "gui/controls/undo_redo_manager_user.h"
#include "gui/linking/mmpc_control.h"
#include "gui/services/control_timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>
#include <vector>

namespace VoltariumGUI
{

class MomentaryButton;

/** Buttons that one pressed-mouse drag glides across, pressing each in turn (the keys of a small keyboard). */
using ButtonSet = std::unordered_set<MomentaryButton*>;

/** The push button of module panels. It drives one module variable in one of two modes:
    - gate: the variable is 10 while the button is held and falls to 0 at the second control-timer tick after
      the release, so even the shortest click gives a gate of at least one tick; gates are not undoable;
    - cycle: each press steps the variable to the next entry of a list, as one undo step "Button Push".
    The button lights for 4 ticks after every press. It is drawn from a "-up"/"-down" bitmap pair or, without
    them, as a round vector button. Presses of linked buttons follow while the link modifier is held.
    Message thread only. */
class MomentaryButton : public juce::Button,
                        public MMPCControl,
                        public ControlTimer,
                        public AutomatableControl,
                        public UndoRedoManagerUser,
                        public AdjustableBounds
{
public:
    /** 20 x 20 points; fires at the press. */
    MomentaryButton();

    /** Loads name + "-up" and name + "-down" from the bitmap folder; both must be there and of one size, else the
        failure is printed and the vector drawing is used. (dx, dy) is the bitmap's offset from the definition's
        rectangle; the button becomes width x height, a size <= 0 keeping the current one. */
    void SetImage(const juce::String& name, int dx, int dy, int width, int height);
    bool HasImages() const noexcept { return _upImage.isValid(); }
    const juce::Image& GetUpImage() const noexcept { return _upImage; }
    const juce::Image& GetDownImage() const noexcept { return _downImage; }

    /** Cycle mode over a copy of the values (not owned target). An empty list is gate mode. */
    void SetTarget(float* target, const std::vector<float>& values);
    /** Gate mode. */
    void SetTarget(float* target);

    void SetColour(juce::Colour colour) { _colour = colour; }

    /** Gives every button of the set that does not hold this very set a copy of it. Call once, after the set is
        filled; the set itself may be discarded afterwards. */
    void AssignButtonGroup(const ButtonSet& set);

    bool IsLit() const;

    /** Holds a gate button down from outside the mouse (a computer key playing it), or lets it go. Held, the gate
        is high and the button lit whatever the mouse does meanwhile; let go, the gate falls as after a mouse
        release, unless the mouse still holds the button. Cycle buttons ignore it. */
    void SetHeld(bool held);
    bool IsHeld() const noexcept { return _held; }

    void ControlTimerTick() override;

    float* GetAutomatedValue() override { return _target; }
    void UpdateFromAutomation(bool) override {} // read when painting
    void ValueChanged(orx::UpdateGroupMember*) override {}
    void BeginChange(orx::UpdateGroupMember*) override {}
    void EndChange(orx::UpdateGroupMember*) override {}

    double MMPCGetValue() override { return _target != nullptr ? Voltarium::LoadShared(*_target) : 0.0; }
    void MMPCApplyValue(double value) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;

protected:
    void clicked() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;
    /** Moves the bitmap to its offset and takes its size. */
    void AdjustBoundsImp() override;

private:
    bool IsGate() const noexcept { return _values.empty() && _target != nullptr; }
    float NextCycleValue() const;
    void PaintVectorButton(juce::Graphics& g, bool lit) const;

    juce::Colour _colour{0xffa03010};
    float* _target = nullptr;
    std::vector<float> _values;
    int _flashTicks = 0;
    int _releaseTicks = 0;
    juce::Image _upImage;
    juce::Image _downImage;
    int _imageDx = 0;
    int _imageDy = 0;
    ButtonSet _buttonSet;
    MomentaryButton* _heldButton = nullptr;
    bool _held = false;
};

} // namespace VoltariumGUI
