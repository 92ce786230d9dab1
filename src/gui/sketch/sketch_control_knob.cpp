/*
 * Turns a definition record into a working knob: the setters forward to the knob, and SetupControl
 * finds the module variable behind the record's link. The lookup first collects pointer, range,
 * default and taper in a local KnobTarget, and a common ending then applies them. The record must
 * be stored before SetupControl runs. Binding ends by setting the taper, so a panel's own taper
 * has to be set afterwards.
 */
#include "gui/sketch/sketch_control_knob.h"

#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "gui/formatters/shared_formatters.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace VoltariumGUI
{

namespace
{

using Attenuation = nd4::units::LinearScale<5, 1>;

/** What the module offers the knob for its link. */
struct KnobTarget
{
    // Stays null when the module has no such variable; the knob is then not attached.
    float* value = nullptr;
    double minimum = -5.0;
    double maximum = 5.0;
    // True only for a range declared by the module, which is never widened to fit the current
    // value.
    bool rangeIsSet = false;
    // Empty leaves the knob's existing default alone.
    std::optional<double> defaultValue;
    int taper = 0;
};

// Control kinds the engine declares without a name of their own.
constexpr std::uint32_t kUnipolarKind1 = 1;
constexpr std::uint32_t kUnipolarKind2 = 2;
constexpr std::uint32_t kAntilogKnobKind = 6;

// Kinds not listed, the two unipolar ones included, get taper 0.
int TaperForKind(std::uint32_t kind)
{
    switch (kind)
    {
    case Voltarium::kControlSquareLawKnob:
        return 1;
    case kAntilogKnobKind:
        return 2;
    case Voltarium::kControlPanKnob:
        return 5;
    default:
        return 0;
    }
}

} // namespace

SketchControlKnob::SketchControlKnob(const KnobStyle& style) : Knob(style) {}

SketchControl& SketchControlKnob::SetRange(double minimum, double maximum)
{
    Knob::SetRange(minimum, maximum);
    return *this;
}

SketchControl& SketchControlKnob::SetRange(double minimum, double maximum, double defaultValue)
{
    Knob::SetRange(minimum, maximum, defaultValue);
    return *this;
}

SketchControl& SketchControlKnob::SetValueIncrement(double normal, double fine)
{
    SetKnobIncrementInValueUnits(normal, fine);
    return *this;
}

SketchControl& SketchControlKnob::SetDivision(double normal, double fine)
{
    // With normal = 200 and fine = 20000 the steps are 0.005 and 0.00005 of the travel. A fine of
    // zero or less is passed on as 0, and normal must not be zero.
    SetKnobIncrement(1.0 / normal, fine > 0.0 ? 1.0 / fine : 0.0);
    return *this;
}

SketchControl& SketchControlKnob::SetQuantizationStep(double step)
{
    SetKnobQuantizationStep(step);
    return *this;
}

SketchControl& SketchControlKnob::SetTaper(int taper)
{
    Knob::SetTaper(taper);
    return *this;
}

SketchControl& SketchControlKnob::SetupBubble(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third)
{
    Knob::SetupBubble(first, second, third);
    return *this;
}

void SketchControlKnob::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("SketchControlKnob::SetupControl: called with NULL userData\n");
        return;
    }
    if (GetLink().empty())
    {
        return;
    }
    auto& module = *static_cast<Voltarium::Module*>(userData);
    KnobTarget target;
    // A described input is tried before an audio input. A link that is neither leaves the pointer
    // null and ends in the log message below.
    if (const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(GetLink()))
    {
        if (GetMod() <= 0)
        {
            target.value = module.GetCVInputValuePointer(GetLink());
            if (desc->HasRange())
            {
                target.minimum = desc->minimum;
                target.maximum = desc->maximum;
                target.rangeIsSet = true;
            }
            if (desc->hasDefault)
            {
                target.defaultValue = desc->defaultValue;
            }
            target.taper = TaperForKind(desc->controlKind);
        }
        else
        {
            // Amounts 1..4 exist; a larger mod finds nothing but still gets the amount knob's set-up.
            target.value = GetMod() <= 4 ? module.GetModulationAmountPointer(GetLink(), GetMod() - 1) : nullptr;
            // This bubble and the increments below replace any set earlier, so a panel that wants
            // its own must set them after SetupControl.
            Knob::SetupBubble(&sharedFormatter<PercentFormatterHighRes<Attenuation>>, nullptr, nullptr);
            SetDivision(200.0, 20000.0);
            SetKnobDragLength(450);
            const bool unipolar = desc->controlKind == kUnipolarKind1 || desc->controlKind == kUnipolarKind2;
            // The maximum keeps its initial 5, giving 0 to 5 or -5 to 5. rangeIsSet stays false,
            // so an amount outside these limits can still move the range.
            target.minimum = unipolar ? 0.0 : -5.0;
            if (!unipolar)
            {
                target.defaultValue = 0.0;
            }
            target.taper = 6;
        }
    }
    else if (module.HasAudioInput(GetLink()))
    {
        target.value = module.GetAudioInputAttenuatorPointer(GetLink());
        Knob::SetupBubble(&sharedFormatter<PercentFormatter<Attenuation>>, &sharedFormatter<DecibelsLin5VFormatter>,
                          nullptr);
        // Together with the initial maximum of 5, the attenuator runs from 0 to 5.
        target.minimum = 0.0;
        target.taper = 1;
    }

    if (target.value != nullptr)
    {
        // An input declared without a range must still reach the value the module holds.
        const double value = Voltarium::LoadShared(*target.value);
        // With limits of -5 and 5, a held value of -7 gives a range of -10 to 0, -12 gives -12 to
        // 0, and 7 gives 0 to 10. A NaN fails both tests and leaves the range as it is.
        if (!target.rangeIsSet && value < target.minimum)
        {
            target.minimum = std::min(value, -10.0);
            target.maximum = 0.0;
        }
        else if (!target.rangeIsSet && value > target.maximum)
        {
            target.minimum = 0.0;
            target.maximum = std::max(value, 10.0);
        }
        AttachValue(target.value, target.minimum, target.maximum);
    }
    else
    {
        kx4::os::LogText("SketchControlKnob::SetupControl: could not find '%s' in module.\n", GetId().c_str());
    }
    // Checked against the final range, which may have moved above: a default of 3 is dropped once
    // the range has become -10 to 0.
    if (target.defaultValue && target.minimum <= *target.defaultValue && *target.defaultValue <= target.maximum)
    {
        SetKnobDefaultValue(*target.defaultValue);
    }
    Knob::SetTaper(target.taper);
}

} // namespace VoltariumGUI
