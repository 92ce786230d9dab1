#pragma once

#include "core/update_group.h"
#include "gui/formatters/value_formatter.h"
#include "gui/panel/module_gui.h"

#include <array>
#include <memory>

namespace VoltariumGUI
{

class SketchControlKnob;

/** The gate + CV sequencer's panel. The step knobs read the voltage (or, quantised, the note) they give within
    the CV range set by the "CV Start" and "CV Width" knobs, which a label shows as "start/end"; one step of any
    of these knobs moves the output by 0.1 V, or a semitone while quantising. Resetting a step knob copies its
    left neighbour (step 1 copies step 8). */
class GateCVSequencer8GUI : public ModuleGUI
{
public:
    /** A step knob's value as the voltage or note it gives in the panel's current range. */
    class CVStepFormatter : public ValueFormatter
    {
    public:
        explicit CVStepFormatter(const GateCVSequencer8GUI* panel) : _panel(panel) {}

        std::string Format(double value, double position) const override;
        float GetWidthInCharacters() const override { return 7.0f; }

    private:
        const GateCVSequencer8GUI* _panel;
    };

    GateCVSequencer8GUI(ModuleServiceProvider* provider, Voltarium::Module* module);

    /** The "range" placeholder becomes the range label. */
    void HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h) override;

    /** The label's text, "start/end"; empty before the panel has the module's values. */
    juce::String GetRangeText() const;

private:
    bool HasRangeValues() const noexcept;
    void RefreshRangeLabel();
    void RefreshIncrements();
    void CopyNeighbourResetValues();

    SketchControlKnob* _startKnob = nullptr;
    SketchControlKnob* _widthKnob = nullptr;
    std::array<SketchControlKnob*, 8> _stepKnobs{};
    std::unique_ptr<juce::Label> _rangeLabel;
    const float* _rangeStart = nullptr;
    const float* _rangeWidth = nullptr;
    const float* _quantize = nullptr;
    CVStepFormatter _stepFormatter{this};
    orx::UpdateGroup _stepGroup{false};
    orx::UpdateGroup _rangeGroup{false};
};

} // namespace VoltariumGUI
