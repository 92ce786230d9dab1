#pragma once

#include "gui/panel/module_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace nd4
{
class Level;
}

namespace VoltariumGUI
{

/** The level meter's panel. Each control tick it draws, over the fading trail of the earlier ticks, a bar over
    the range the signal covered since the previous tick, and asks the module for a fresh range. The meter sits
    on the definition's placeholder linked to "level"; in unipolar mode zero is its bottom, in bipolar mode its
    middle, and 25 units (host full scale) reach its edge. */
class LevelGUI : public ModuleGUI
{
public:
    /** Shows the meter image scaled into its bounds. */
    class LevelComponent : public juce::Component
    {
    public:
        /** The image is kept at twice the component's size. */
        juce::Image image;

        void paint(juce::Graphics& g) override;
    };

    static constexpr juce::uint32 kBarColour = 0xff5dbb59;

    LevelGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

    /** The "level" placeholder gets the meter; any other is left empty. */
    void HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h) override;
    /** Fades the trail and draws the range since the last tick. */
    void ControlTimerTick() override;

    /** The bar for a range in thousandths of a unit, in the pixels of a meter image of that size, `scale` pixels
        a thousandth: clamped into the image's rows (the unipolar scale may reach two rows below), two pixels
        high for a single value. */
    static juce::Rectangle<float> BarArea(bool unipolar, std::int32_t rangeMin, std::int32_t rangeMax, int width,
                                          int height, double scale);

    /** The meter, or null when the definition has no "level" placeholder. */
    LevelComponent* GetMeter() const noexcept { return _meter; }

private:
    /** Owned by the panel once added, so that it lives exactly as long as the panel's other controls. */
    LevelComponent* _meter = nullptr;
    nd4::Level* _level = nullptr;
    double _pixelsPerMilliUnit = 0.0;
    bool _displayUnipolar = false;
};

} // namespace VoltariumGUI
