#pragma once

#include "core/update_group.h"
#include "gui/controls/adjustable_bounds.h"
#include "gui/indicators/click_target.h"
#include "gui/controls/undo_redo_manager_user.h"
#include "gui/services/control_timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VoltariumGUI
{

/** A lamp showing a module variable: 10 V lights it fully. Drawn as its "on" bitmap faded in with the level
    (optionally over an "off" bitmap), or as a round vector lamp in `_colour` when there is no bitmap. In compare
    mode it is fully lit exactly when the variable equals the compare value, else dark.

    A click can write a variable (see ClickTarget) and/or call a handler. The panel's control timer polls the
    variable, so the lamp follows changes made by the engine. Message thread only. */
class Led : public juce::Component,
            public ControlTimer,
            public orx::UpdateGroupMember,
            public UndoRedoManagerUser,
            public AdjustableBounds
{
public:
    using ClickHandler = std::function<void(const juce::MouseEvent&)>;

    /** Loads the on bitmap of that name from the bitmap folder. A size <= 0 takes the bitmap's drawn width (0
        without a bitmap); the lamp is size x size points. */
    Led(const juce::String& imageName, int size);

    /** The variable shown (not owned); null shows 0. */
    void SetLedValue(float* value);
    void SetClickHandler(const ClickHandler& handler) { _clickHandler = handler; }
    void SetClickTarget(const ClickTarget& target) { _clickTarget = target; }
    const ClickTarget& GetClickTarget() const noexcept { return _clickTarget; }

    void SetColour(juce::Colour colour) { _colour = colour; }
    void SetOffImage(const juce::Image& image) { _offImage = image; }
    /** When false the off bitmap is drawn under the on bitmap; it must then be set for the bitmaps to be used. */
    void SetOnImageOnly(bool onImageOnly) { _onImageOnly = onImageOnly; }
    void SetCompareMode(bool compareMode) { _compareMode = compareMode; }
    void SetCompareValue(float value) { _compareValue = value; }

    const juce::Image& GetOnImage() const noexcept { return _onImage; }
    float GetShownValue() const noexcept { return _shownValue; }
    /** 0..1, as painted now. */
    float GetBrightness() const noexcept;

    void ControlTimerTick() override;
    void ValueChanged(orx::UpdateGroupMember* sender) override;
    void BeginChange(orx::UpdateGroupMember*) override {}
    void EndChange(orx::UpdateGroupMember*) override {}

    void mouseDown(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;

protected:
    /** Centres the bitmap on the rectangle the definition gives. */
    void AdjustBoundsImp() override;

private:
    void PaintVectorLamp(juce::Graphics& g, float brightness) const;

    int _size;
    float* _ledValue = nullptr;
    float _shownValue = 0.0f;
    juce::Colour _colour{0x00000000};
    ClickTarget _clickTarget;
    ClickHandler _clickHandler;
    juce::Image _offImage;
    juce::Image _onImage;
    bool _onImageOnly = true;
    bool _compareMode = false;
    float _compareValue = 10.0f;
};

} // namespace VoltariumGUI
