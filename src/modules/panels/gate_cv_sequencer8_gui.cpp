#include "modules/panels/gate_cv_sequencer8_gui.h"

#include "core/module_registration.h"
#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "gui/formatters/note_name_format.h"
#include "gui/formatters/number_format.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "modules/controls/gate_cv_sequencer_controls.h"
#include "modules/panels/gate_sequencer8_gui.h"
#include "modules/panels/knob_setup.h"
#include "platform/os/os_log.h"
#include "resources/data_files/font_factory.h"

#include <cmath>
#include <cstdio>

namespace VoltariumGUI
{
namespace
{

constexpr int kKnobDragLength = 300;

double ToSemitone(double volts)
{
    return std::floor(volts * 12.0 + 0.5) / 12.0;
}

std::string NoteName(double volts)
{
    return FormatNoteName(ToSemitone(volts), false, false);
}

} // namespace

std::string GateCVSequencer8GUI::CVStepFormatter::Format(double value, double position) const
{
    if (_panel == nullptr || !_panel->HasRangeValues())
        return "N/A";
    const double volts = value * 0.1 * static_cast<double>(Voltarium::LoadShared(*_panel->_rangeWidth)) +
                         static_cast<double>(Voltarium::LoadShared(*_panel->_rangeStart));
    if (!_panel->IsQuantizing())
        return sharedFormatter<VoltsFormatter>.Format(volts, position);
    return NoteName(volts);
}

GateCVSequencer8GUI::GateCVSequencer8GUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 140, false)
{
    if (module != nullptr)
    {
        _rangeStart = module->GetCVInputValuePointer("inCVRangeStart");
        _rangeWidth = module->GetCVInputValuePointer("inCVRangeWidth");
        _quantize = module->GetCVInputValuePointer("inQuantize");
    }
    LoadGUIDefinition("gate-cv-sequencer", false);
    SetHelpPage("gate-cv-sequencer");
    SetupSequenceLengthKnob(*this);

    using Controls = VoltariumModules::GateCVSequencerControls;
    SetupKnob(*this, Controls::kCVStart);
    SetupKnob(*this, Controls::kCVWidth);

    bool allSteps = true;
    for (unsigned i = 0; i < _stepKnobs.size(); ++i)
    {
        SetupKnob(*this, Controls::kStepCV, i, {&_stepFormatter});
        auto* knob = dynamic_cast<SketchControlKnob*>(Get("inStepCV", i));
        if (knob == nullptr)
        {
            kx4::os::LogText("GateCVSequencer8GUI: Failed to find one of the CV steps\n");
            allSteps = false;
            break;
        }
        _stepKnobs[i] = knob;
        _stepGroup.AddMember(knob);
        knob->SetKnobDragLength(kKnobDragLength);
    }
    if (allSteps)
    {
        CopyNeighbourResetValues();
        _stepGroup.SetCallbacks({}, {}, [this](orx::UpdateGroupMember*) { CopyNeighbourResetValues(); });
    }

    _startKnob = dynamic_cast<SketchControlKnob*>(Get("inCVRangeStart"));
    _widthKnob = dynamic_cast<SketchControlKnob*>(Get("inCVRangeWidth"));
    if (_startKnob == nullptr || _widthKnob == nullptr)
    {
        kx4::os::LogText("GateCVSequencer8GUI: Failed to find range knobs\n");
    }
    else
    {
        _rangeGroup.AddMember(_startKnob);
        _rangeGroup.AddMember(_widthKnob);
        auto* quantizeMember = dynamic_cast<orx::UpdateGroupMember*>(Get("inQuantize"));
        if (quantizeMember != nullptr)
            _rangeGroup.AddMember(quantizeMember);
        _rangeGroup.SetCallbacks(
            [this, quantizeMember](orx::UpdateGroupMember* sender) {
                RefreshRangeLabel();
                if (sender != nullptr && sender == quantizeMember)
                    RefreshIncrements();
            },
            {}, {});
        _startKnob->SetKnobDragLength(kKnobDragLength);
        _widthKnob->SetKnobDragLength(kKnobDragLength);
    }
    RefreshRangeLabel();
    RefreshIncrements();
}

void GateCVSequencer8GUI::HandlePlaceholder(SketchControlPlaceholder* /*placeholder*/, int x, int y, int w, int h)
{
    _rangeLabel = std::make_unique<juce::Label>();
    if (const juce::Font* font = FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::plain))
        _rangeLabel->setFont(*font);
    _rangeLabel->setColour(juce::Label::textColourId, juce::Colour::fromRGBA(210, 218, 224, 255));
    _rangeLabel->setBorderSize(juce::BorderSize<int>(0));
    _rangeLabel->setJustificationType(juce::Justification::centred);
    _rangeLabel->setInterceptsMouseClicks(false, false);
    _rangeLabel->setBounds(x, y, w, h);
    addAndMakeVisible(*_rangeLabel);
}

bool GateCVSequencer8GUI::HasRangeValues() const noexcept
{
    return _rangeStart != nullptr && _rangeWidth != nullptr && _quantize != nullptr;
}

bool GateCVSequencer8GUI::IsQuantizing() const noexcept
{
    return _quantize != nullptr && Voltarium::LoadShared(*_quantize) > 2.0f;
}

juce::String GateCVSequencer8GUI::GetRangeText() const
{
    return _rangeLabel != nullptr ? _rangeLabel->getText() : juce::String();
}

void GateCVSequencer8GUI::RefreshRangeLabel()
{
    if (!HasRangeValues() || _rangeLabel == nullptr)
        return;
    const double start = static_cast<double>(Voltarium::LoadShared(*_rangeStart));
    const double end = start + static_cast<double>(Voltarium::LoadShared(*_rangeWidth));
    // The label follows the switch's lit state: quantising from 2 V on.
    const bool quantizing = Voltarium::LoadShared(*_quantize) >= 2.0f;
    const std::string text = quantizing
                                 ? NoteName(start) + "/" + NoteName(end)
                                 : FormatSignificantDigits(start, 4, 3) + "/" + FormatSignificantDigits(end, 4, 3);
    _rangeLabel->setText(text, juce::dontSendNotification);
}

void GateCVSequencer8GUI::RefreshIncrements()
{
    if (!HasRangeValues())
        return;
    const double increment = Voltarium::LoadShared(*_quantize) >= 2.0f ? 1.0 / 12.0 : 0.1;
    const double fine = 0.001;
    if (_startKnob != nullptr && _widthKnob != nullptr)
    {
        _startKnob->SetValueIncrement(increment, fine);
        _widthKnob->SetValueIncrement(increment, fine);
    }
    // A zero-width range has no step size in volts; the step knobs keep what they had.
    const double width = static_cast<double>(Voltarium::LoadShared(*_rangeWidth));
    if (width <= 0.0)
        return;
    for (SketchControlKnob* knob : _stepKnobs)
    {
        if (knob != nullptr)
            knob->SetValueIncrement(increment * 10.0 / width, fine * 10.0 / width);
    }
}

void GateCVSequencer8GUI::CopyNeighbourResetValues()
{
    for (std::size_t i = 0; i < _stepKnobs.size(); ++i)
    {
        SketchControlKnob* previous = _stepKnobs[(i + _stepKnobs.size() - 1) % _stepKnobs.size()];
        if (_stepKnobs[i] != nullptr && previous != nullptr)
            _stepKnobs[i]->SetKnobDefaultValue(previous->GetValue());
    }
}

namespace
{

const Voltarium::ModuleRegistration gateCvSequencer8GuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<GateCVSequencer8GUI>("GateCVSequencer8");
});

} // namespace

} // namespace VoltariumGUI
