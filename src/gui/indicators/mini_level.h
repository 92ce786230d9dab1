#pragma once

#include "core/update_group.h"
#include "gui/services/control_timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace VoltariumGUI
{

/** A narrow bar meter of a module variable (10 = full scale) whose old levels fade out over about half a second.
    The panel's control timer polls the variable. Message thread only. */
class MiniLevel : public juce::Component, public ControlTimer, public orx::UpdateGroupMember
{
public:
    enum Mode
    {
        Positive = 0, ///< grows from the bottom up
        Negative = 1, ///< hangs from the top: the full bar at 0, none at full scale (gain reduction)
        Bipolar = 2   ///< grows up or down from the middle; the centre line always shows
    };

    using Transform = std::function<float(float)>;

    MiniLevel(int width, int height, juce::Colour colour, int mode);

    /** The variable shown (not owned); null shows 0. */
    void SetLevelValue(float* value);
    /** Maps the variable to the meter value before scaling; empty = none. */
    void SetTransform(const Transform& transform) { _transform = transform; }

    juce::Colour GetColour() const noexcept { return _colour; }
    int GetMode() const noexcept { return _mode; }
    float GetShownValue() const noexcept { return _shownValue; }

    void ControlTimerTick() override;
    void ValueChanged(orx::UpdateGroupMember*) override { repaint(); }
    void BeginChange(orx::UpdateGroupMember*) override {}
    void EndChange(orx::UpdateGroupMember*) override {}

    void paint(juce::Graphics& g) override;

private:
    static constexpr int kTrailLength = 15;

    void PaintBar(juce::Graphics& g, float level, float alphaFactor) const;

    int _mode;
    float* _levelValue = nullptr;
    float _shownValue = 0.0f;
    juce::Colour _colour;
    Transform _transform;
    // 0..14: the levels of the previous frames, newest first; 15: the level painted last.
    std::array<float, kTrailLength + 1> _history{};
};

} // namespace VoltariumGUI
