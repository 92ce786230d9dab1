#pragma once

// One knob of a module, declared once: the module wrapper declares its port from it and the panel sets up the
// knob's bubble, taper and steps from it. Each module keeps its knobs in modules/controls/<module>_controls.h, in a
// struct that names the DSP class whose ports they are and lists every knob, and both its wrapper and its panel
// include that header:
//
//   struct LadderFilterControls
//   {
//       using DSP = nd4::MultiChannelLadderFilter<2>;
//       static constexpr KnobControl<HertzFormatter<nd4::units::Hertz>, NoteFormatter> kCutoff{{
//           .name = "Cutoff", .key = "inCutoff", .start = 1.0f, .minimum = -4.0f, .maximum = 6.0f,
//           .step = 1.0 / 12.0, .fineStep = 1.0 / 1200.0}};
//       ...
//       static constexpr const KnobFields* kKnobs[] = {&kCutoff, ...};
//   };
//
// The bubble's formatters are named by type, so a wrapper reading the declaration uses no panel code; the panel
// turns them into the shared instances (modules/panels/knob_setup.h).

#include "gui/knob/knob_taper.h"

#include <optional>

namespace VoltariumModules
{

/** How the module maps the knob onto its value: which of the module's knob declarations the wrapper calls. */
enum class KnobLaw
{
    Linear,
    SquareLaw,
    Pan,
};

/** A bubble line filled by a formatter the panel owns (one it configures at run time); the panel hands such
    formatters over in line order. */
struct PanelFormatter;

/** Everything about a knob except its bubble's formatters. */
struct KnobFields
{
    /** The name the module declares it under (array knobs: the base their number follows). */
    const char* name = nullptr;
    /** The port's name, which is also the control's link key in the panel definition. */
    const char* key = nullptr;
    /** The port's value when the module is made. The DSP class keeps its own copy, since it is used without a
        wrapper too; a test holds the two equal. */
    float start = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    /** The value a reset returns to; none where the module declares no default. It may differ from start. */
    std::optional<float> reset = std::nullopt;
    KnobLaw law = KnobLaw::Linear;
    /** False for a knob whose value must act at once rather than glide to where it was turned. */
    bool smooth = true;
    /** The panel's taper; none keeps the one of the panel definition. */
    std::optional<VoltariumGUI::KnobTaper::Kind> taper = std::nullopt;
    /** Keyboard and wheel steps in value units; a step of 0 keeps those of the panel definition. */
    double step = 0.0;
    double fineStep = 0.0;
    /** Drag divisions; 0 keeps those of the panel definition. */
    double division = 0.0;
    double fineDivision = 0.0;
    /** The step the value snaps to; 0 for none. */
    double quantizationStep = 0.0;
};

/** A knob with the formatters of its bubble's lines (at most three; none: the panel definition's bubble). */
template <class... BubbleLines>
struct KnobControl : KnobFields
{
    static_assert(sizeof...(BubbleLines) <= 3, "a bubble shows at most three lines");
};

} // namespace VoltariumModules
