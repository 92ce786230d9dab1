#pragma once

#include "gui/linking/mmpc_control.h"
#include "gui/panel/module_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace VoltariumGUI
{

class Knob;

/** The resonator filter's panel: its knobs and jacks from the definition, and over the definition's "display"
    placeholder a strip of six object boxes that shows where the "Object" knob stands and selects an object on a
    click. The strip follows the module's own knob value within one control tick, however it changed. */
class SharedVorrelFilterGUI : public ModuleGUI
{
public:
    /** The object strip: a pair of pointers at the knob's position and a highlight on the box of the object the
        knob sits on (or next to). It has no background: the panel image under it draws the boxes. A click
        selects the object under it; with the link modifier held, the neighbouring panels' strips follow. */
    class VorrelComponent : public juce::Component, public MMPCControl
    {
    public:
        static constexpr int kWidth = 138;
        static constexpr int kHeight = 25;
        static constexpr int kObjects = 6;
        static constexpr float kBoxWidth = 23.0f;

        /** The knob a click sets; null leaves clicks without effect. */
        void SetKnob(Knob* knob) noexcept { _knob = knob; }

        /** Shows a knob value (0 to 10) under its change key; the key is what linked controls read. */
        void Show(float changeKey, float displayValue);
        float GetChangeKey() const noexcept { return _changeKey; }
        /** 0 to 1: the knob value over 10. */
        float GetDisplayValue() const noexcept { return _displayValue; }
        /** Horizontal centre of the pointers: the centre of box 0 at 0, of box 5 at 1. */
        float GetPointerCentre() const noexcept;
        /** The box lit because the knob is on or next to its object, or -1. */
        int GetHighlightedBox() const noexcept;

        /** Sets the knob to the object under a horizontal position (0 to 10 in steps of 2) and passes it on to
            linked strips; nothing without a knob. */
        void SelectObjectAt(int x);

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;

        std::string MMPCGetControlId() override { return "inResonator:display"; }
        double MMPCGetValue() override { return static_cast<double>(_changeKey); }
        void MMPCApplyValue(double value) override;

    private:
        Knob* _knob = nullptr;
        float _changeKey = 0.0f;
        float _displayValue = 0.0f;
    };

    SharedVorrelFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module,
                          const std::string& definitionName);

    /** The "display" placeholder gets the object strip; any other is left empty. */
    void HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h) override;
    /** Follows the module's "Object" value. The module automates nothing, so the base tick is not needed. */
    void ControlTimerTick() override;

    /** The object strip, or null when the definition has no "display" placeholder. */
    VorrelComponent* GetDisplay() const noexcept { return _display; }

private:
    /** Owned by the panel once added, so that it lives exactly as long as the panel's other controls. */
    VorrelComponent* _display = nullptr;
    Knob* _objectKnob = nullptr;
    const float* _objectValue = nullptr;
    float _changeKey = 0.0f;
};

/** The panel registered for the two-channel resonator filter. */
class VorrelFilter2ChGUI : public SharedVorrelFilterGUI
{
public:
    VorrelFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
