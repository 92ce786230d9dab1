/*
 * Builds the gate and CV sequencer's panel and keeps its texts and knob settings in step with the
 * module's CV range. The constructor first fetches pointers to the module's range start, range
 * width and quantise values, then loads the layout and looks up the knobs in it. The range label,
 * the step bubbles and the knob increments read those values through the pointers whenever they
 * are refreshed. Two update groups carry later changes: one copies step values into their
 * neighbours' reset values, the other refreshes the range label. Without a module the pointers
 * stay null and the refreshes do nothing.
 */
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
#include "modules/gate_cv_sequencer_ranges.h"
#include "modules/panels/gate_sequencer8_gui.h"
#include "modules/panels/knob_setup.h"
#include "platform/os/os_log.h"
#include "resources/data_files/font_factory.h"

namespace VoltariumGUI
{
namespace
{

namespace Ranges = VoltariumModules::GateCVSequencerRanges;

constexpr int kKnobDragLength = 300;

/** The name of the note a shown value was rounded to. */
std::string NoteName(float semitone)
{
    return FormatNoteName(static_cast<double>(semitone), false, false);
}

} // namespace

std::string GateCVSequencer8GUI::CVStepFormatter::Format(double value, double position) const
{
    // Without all three module values there is no range to map the knob into.
    if (_panel == nullptr || !_panel->HasRangeValues())
        return "N/A";
    // The values are loaded anew for each text, so a bubble follows the range without being told
    // of changes.
    const Ranges::Shown shown = Ranges::StepKnob(static_cast<float>(value), Voltarium::LoadShared(*_panel->_rangeStart),
                                                 Voltarium::LoadShared(*_panel->_rangeWidth),
                                                 Voltarium::LoadShared(*_panel->_quantize));
    if (!shown.asNote)
        return sharedFormatter<VoltsFormatter>.Format(static_cast<double>(shown.volts), position);
    // When asNote is set, the volts field holds a semitone number instead of a voltage.
    return NoteName(shown.volts);
}

GateCVSequencer8GUI::GateCVSequencer8GUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 140, false)
{
    if (module != nullptr)
    {
        // These pointers are read for as long as the panel refreshes, so the module's values must
        // outlive that use.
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
        // The index is zero-based here and in Get, while the control's name ends in index + 1: i =
        // 0 sets up "inStepCV1".
        SetupKnob(*this, Controls::kStepCV, i, {&_stepFormatter});
        auto* knob = dynamic_cast<SketchControlKnob*>(Get("inStepCV", i));
        if (knob == nullptr)
        {
            kx4::os::LogText("GateCVSequencer8GUI: Failed to find one of the CV steps\n");
            allSteps = false;
            // The first missing step ends the search, so the later entries stay null and code that
            // walks the array has to check each one. Knobs found before it stay in the group,
            // which then gets no callbacks.
            break;
        }
        _stepKnobs[i] = knob;
        _stepGroup.AddMember(knob);
        knob->SetKnobDragLength(kKnobDragLength);
    }
    if (allSteps)
    {
        // Sets the reset values once for the knobs' initial positions, since the callback below
        // runs only on later notifications.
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
        // The quantise control is optional: without it the group still holds both range knobs.
        if (quantizeMember != nullptr)
            _rangeGroup.AddMember(quantizeMember);
        _rangeGroup.SetCallbacks(
            [this, quantizeMember](orx::UpdateGroupMember* sender) {
                RefreshRangeLabel();
                // The null test matters when no quantise control was found: a null sender would
                // otherwise compare equal to the null quantizeMember.
                if (sender != nullptr && sender == quantizeMember)
                    RefreshIncrements();
            },
            {}, {});
        _startKnob->SetKnobDragLength(kKnobDragLength);
        _widthKnob->SetKnobDragLength(kKnobDragLength);
    }
    // First fill of the label and the increments. Both come after the knob lookup, because
    // RefreshIncrements skips knobs whose pointers are still null.
    RefreshRangeLabel();
    RefreshIncrements();
}

void GateCVSequencer8GUI::HandlePlaceholder(SketchControlPlaceholder* /*placeholder*/, int x, int y, int w, int h)
{
    _rangeLabel = std::make_unique<juce::Label>();
    // If the font cannot be had, the label keeps its default one.
    if (const juce::Font* font = FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::plain))
        _rangeLabel->setFont(*font);
    _rangeLabel->setColour(juce::Label::textColourId, juce::Colour::fromRGBA(210, 218, 224, 255));
    _rangeLabel->setBorderSize(juce::BorderSize<int>(0));
    _rangeLabel->setJustificationType(juce::Justification::centred);
    // Clicks pass through the label to whatever lies beneath it.
    _rangeLabel->setInterceptsMouseClicks(false, false);
    _rangeLabel->setBounds(x, y, w, h);
    // The panel shows the label but does not take ownership, which stays with the unique_ptr.
    addAndMakeVisible(*_rangeLabel);
}

bool GateCVSequencer8GUI::HasRangeValues() const noexcept
{
    // The three values count only together, so callers may dereference all of them after this one
    // test.
    return _rangeStart != nullptr && _rangeWidth != nullptr && _quantize != nullptr;
}

juce::String GateCVSequencer8GUI::GetRangeText() const
{
    return _rangeLabel != nullptr ? _rangeLabel->getText() : juce::String();
}

void GateCVSequencer8GUI::RefreshRangeLabel()
{
    if (!HasRangeValues() || _rangeLabel == nullptr)
        return;
    const Ranges::Range range = Ranges::RangeLabel(Voltarium::LoadShared(*_rangeStart),
                                                   Voltarium::LoadShared(*_rangeWidth), Voltarium::LoadShared(*_quantize));
    // A note end shows its name, a voltage end up to four significant digits and three decimals.
    // The two ends are then joined as "low/high".
    const auto end = [](const Ranges::Shown& shown) {
        return shown.asNote ? NoteName(shown.volts) : FormatSignificantDigits(static_cast<double>(shown.volts), 4, 3);
    };
    const std::string text = end(range.low) + "/" + end(range.high);
    _rangeLabel->setText(text, juce::dontSendNotification);
}

void GateCVSequencer8GUI::RefreshIncrements()
{
    if (!HasRangeValues())
        return;
    // Read once, so that the increments and the zero-width test below work from the same number
    // even if the shared value changes in between.
    const float width = Voltarium::LoadShared(*_rangeWidth);
    const Ranges::Increments increments = Ranges::KnobIncrements(width, Voltarium::LoadShared(*_quantize));
    if (_startKnob != nullptr && _widthKnob != nullptr)
    {
        // The range knobs are updated before the width test, so they get their increments even
        // when the range is empty.
        _startKnob->SetValueIncrement(increments.range, increments.rangeFine);
        _widthKnob->SetValueIncrement(increments.range, increments.rangeFine);
    }
    // A zero-width range has no step size in volts; the step knobs keep what they had.
    if (width <= 0.0f)
        return;
    for (SketchControlKnob* knob : _stepKnobs)
    {
        if (knob != nullptr)
            knob->SetValueIncrement(increments.step, increments.stepFine);
    }
}

void GateCVSequencer8GUI::CopyNeighbourResetValues()
{
    for (std::size_t i = 0; i < _stepKnobs.size(); ++i)
    {
        // Adding the size before taking 1 off keeps the unsigned index from wrapping below zero: i
        // = 0 gives 7 % 8 = 7, the last step, and i = 3 gives 10 % 8 = 2.
        SketchControlKnob* previous = _stepKnobs[(i + _stepKnobs.size() - 1) % _stepKnobs.size()];
        // Only the value a reset returns to changes here; the knob's present setting stays. A
        // missing knob on either side leaves the pair alone.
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
