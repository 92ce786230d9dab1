/*
 * Runs the resonator filter's panel and the strip that shows and selects its object. Display and
 * selection take separate paths: the control timer reads the module's value and passes it to the
 * strip, while a click sets the knob and is passed on to linked strips. A click does not redraw
 * the strip itself; that waits for a tick that sees the module's value change.
 */
#include "modules/panels/vorrel_filter_gui.h"

#include "core/module_registration.h"
#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "modules/controls/vorrel_filter_controls.h"
#include "modules/panels/knob_setup.h"

#include <algorithm>

namespace VoltariumGUI
{

SharedVorrelFilterGUI::SharedVorrelFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module,
                                             const std::string& definitionName)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition(definitionName, false);
    SetHelpPage("vorrel-filter");
    using Controls = VoltariumModules::VorrelFilterControls;
    SetupKnob(*this, Controls::kCutoff);
    SetupKnob(*this, Controls::kObject);
    SetupKnob(*this, Controls::kOutGain);
    SetupKnob(*this, Controls::kQ);
    StartControlTimer();

    // The knob is looked up after the definition is loaded, since its controls come from there.
    // Without a "display" placeholder there is no strip to hand it to.
    _objectKnob = dynamic_cast<Knob*>(Get("inResonator"));
    if (_display != nullptr)
        _display->SetKnob(_objectKnob);
    if (module != nullptr)
        _objectValue = module->GetCVInputValuePointer("inResonator");
}

void SharedVorrelFilterGUI::HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int /*w*/, int /*h*/)
{
    // Only the first "display" placeholder gets a strip; a second would otherwise replace the
    // pointer to the one already added.
    if (placeholder == nullptr || placeholder->GetId() != "display" || _display != nullptr)
        return;
    _display = new VorrelComponent();
    _display->setBounds(x + 1, y + 1, VorrelComponent::kWidth, VorrelComponent::kHeight);
    Add(_display, true, true);
}

void SharedVorrelFilterGUI::ControlTimerTick()
{
    if (_objectValue == nullptr)
        return;
    const float value = Voltarium::LoadShared(*_objectValue);
    // A negative or non-finite value shows object 0.
    const bool onScale = value >= 0.0f;
    // The key runs from 10 to 115, for example 52 at 4 V. It is never the initial 0, so the first
    // tick with a value pointer always updates the strip; after that an unchanged key saves a
    // repaint.
    const float key = onScale ? 10.0f + 10.5f * std::min(value, 10.0f) : 10.0f;
    if (key == _changeKey)
        return;
    _changeKey = key;
    if (_display != nullptr)
        _display->Show(key, onScale ? std::clamp(0.1f * value, 0.0f, 1.0f) : 0.0f);
}

// The centre of box 0 is at 11.5 and that of box 5 is 115 further on. A display value of 0.4 gives
// 57.5, the centre of box 2.
float SharedVorrelFilterGUI::VorrelComponent::GetPointerCentre() const noexcept
{
    return 0.5f * kBoxWidth + (kObjects - 1) * kBoxWidth * _displayValue;
}

// A box lights within 0.05 of a whole position, which is 0.1 on the knob. Knob 4.08 is position
// 2.04 and lights box 2, 5.95 is 2.975 and rounds up to box 3, and 4.5 lights none.
int SharedVorrelFilterGUI::VorrelComponent::GetHighlightedBox() const noexcept
{
    const float position = (kObjects - 1) * _displayValue;
    const float fraction = position - std::floor(position);
    if (fraction > 0.05f && fraction < 0.95f)
        return -1;
    return static_cast<int>(std::floor(position + 0.5f));
}

void SharedVorrelFilterGUI::VorrelComponent::Show(float changeKey, float displayValue)
{
    _changeKey = changeKey;
    _displayValue = displayValue;
    repaint();
}

// Positions left of the strip select object 0, and the right edge or beyond selects object 5. At
// width 138, x = 70 falls in box 3 and sets the knob to 6.
void SharedVorrelFilterGUI::VorrelComponent::SelectObjectAt(int x)
{
    if (_knob == nullptr || getWidth() <= 0)
        return;
    const double across = std::max(0.0, static_cast<double>(x) / getWidth());
    const int object = std::min(static_cast<int>(std::floor(across * kObjects)), kObjects - 1);
    // Two knob volts an object.
    const double value = 2.0 * object;
    _knob->SetValue(value, true);
    MMPCSetValue(value);
}

// Sets the knob alone and does not call MMPCSetValue, so a value received from a linked strip is
// not sent on from here.
void SharedVorrelFilterGUI::VorrelComponent::MMPCApplyValue(double value)
{
    if (_knob != nullptr)
        _knob->SetValue(value, true);
}

void SharedVorrelFilterGUI::VorrelComponent::paint(juce::Graphics& g)
{
    const float centre = GetPointerCentre();
    const auto height = static_cast<float>(kHeight);
    juce::Path pointers;
    pointers.addTriangle(centre - 3.5f, 0.0f, centre + 3.5f, 0.0f, centre, 4.0f);
    pointers.addTriangle(centre - 3.5f, height, centre + 3.5f, height, centre, height - 4.0f);
    g.setColour(juce::Colours::white);
    g.fillPath(pointers);

    if (const int box = GetHighlightedBox(); box >= 0)
    {
        // The colour is about a third opaque (alpha 0x59), so the box drawn in the panel image
        // stays visible under it.
        g.setColour(juce::Colour(0x5990d0ce));
        g.fillRect(juce::Rectangle<float>(kBoxWidth * static_cast<float>(box), 0.0f, kBoxWidth, height));
    }
}

void SharedVorrelFilterGUI::VorrelComponent::mouseDown(const juce::MouseEvent& e)
{
    SelectObjectAt(juce::roundToInt(e.position.x));
}

VorrelFilter2ChGUI::VorrelFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : SharedVorrelFilterGUI(provider, module, "vorrel-filter-2ch")
{}

namespace
{

const Voltarium::ModuleRegistration vorrelFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<VorrelFilter2ChGUI>("VorrelFilter2Ch");
});

} // namespace

} // namespace VoltariumGUI
