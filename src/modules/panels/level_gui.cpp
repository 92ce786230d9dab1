/*
 * Draws a level meter as a bar over a fading trail. The constructor finds the module's DSP object,
 * and the "level" placeholder supplies the meter component, its image and the scale. Each control
 * tick reads the range, fades the image, draws the new bar and requests a repaint; it does nothing
 * without a DSP object, a meter or a valid image.
 */
#include "modules/panels/level_gui.h"

#include "core/module.h"
#include "core/module_registration.h"
#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "duredod4/modules/level.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "modules/panels/vertical_blur.h"

#include <algorithm>

namespace VoltariumGUI
{

void LevelGUI::LevelComponent::paint(juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

LevelGUI::LevelGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 50, false)
{
    // Borrowed from the module, and left null for a null module or one of another type.
    if (auto* wrapper = dynamic_cast<Voltarium::ModuleWrapper<nd4::Level>*>(module))
        _level = &wrapper->GetDSP();
    LoadGUIDefinition("level", false);
    SetHelpPage("level");
    StartControlTimer();
    if (module != nullptr)
    {
        // The negated comparison makes a NaN count as unipolar.
        if (const float* mode = module->GetCVInputValuePointer("inMode"))
            _displayUnipolar = !(Voltarium::LoadShared(*mode) <= nd4::Level::kUnipolarThreshold);
    }
}

void LevelGUI::HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h)
{
    // Only the first matching placeholder gets a meter; a second would replace the pointer and
    // scale the ticks use.
    if (placeholder == nullptr || placeholder->GetLink() != "level" || _meter != nullptr)
        return;
    _meter = new LevelComponent();
    _meter->setBounds(x, y, w, h);
    if (w > 0 && h > 0)
    {
        _meter->image = juce::Image(juce::Image::ARGB, 2 * w, 2 * h, true);
        // 25 units fill the image's height but two pixels.
        _pixelsPerMilliUnit = (2.0 * h - 2.0) * 0.00004;
    }
    Add(_meter, true, true);
}

juce::Rectangle<float> LevelGUI::BarArea(bool unipolar, std::int32_t rangeMin, std::int32_t rangeMax, int width,
                                         int height, double scale)
{
    // Unipolar, 200 pixels high at 0.00792 a thousandth: 0 to 5000 gives rows 199 and 159.4, so
    // the bar starts at 158.4 and is 41.6 high.
    const auto h = static_cast<float>(height);
    const float zero = unipolar ? h - 1.0f : 0.5f * h;
    const float limit = unipolar ? h + 2.0f : h - 1.0f;
    const auto row = [&](std::int32_t milliUnits) {
        // std::clamp needs a limit of at least 1, so a bipolar image must be at least two pixels
        // high.
        return std::clamp(zero - static_cast<float>(milliUnits * scale), 1.0f, limit);
    };
    const float top = row(rangeMax);
    const float bottom = row(rangeMin);
    return {0.0f, top - 1.0f, static_cast<float>(width), bottom - top + 2.0f};
}

void LevelGUI::ControlTimerTick()
{
    if (_level == nullptr || _meter == nullptr || !_meter->image.isValid())
        return;
    const bool unipolar = _level->IsUnipolar();
    const std::int32_t rangeMin = _level->RangeMin();
    const std::int32_t rangeMax = _level->RangeMax();
    // Requested only after both ends are read, so the clear cannot affect the range drawn below.
    _level->RequestClear();

    juce::Image& image = _meter->image;
    // The trail was drawn from the other mode's zero row, so it is dropped.
    if (unipolar != _displayUnipolar)
    {
        image.clear(image.getBounds());
        _displayUnipolar = unipolar;
    }
    // Fading comes before drawing, so the newest bar keeps its full colour.
    ApplyVerticalBlur(image);
    {
        // Drawn through a context, so the bar stays inside the image whatever its size.
        juce::Graphics g(image);
        g.setColour(juce::Colour(kBarColour));
        g.fillRect(BarArea(unipolar, rangeMin, rangeMax, image.getWidth(), image.getHeight(), _pixelsPerMilliUnit));
    }
    _meter->repaint();
}

namespace
{

const Voltarium::ModuleRegistration levelGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LevelGUI>("Level");
});

} // namespace

} // namespace VoltariumGUI
