/*
 * Declares the envelope's time, level and curve knobs as compile-time constants, so the module
 * wrapper and the panel read the same ranges. No knob here names a reset, so DeclareControl takes
 * the overload without a default.
 */
#pragma once

// The envelope's knobs; times in octaves of a second.

#include "duredod4/modules/adsr.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// A time of t seconds is stored as log2(t): the attack spans 2^-8, about 3.9 ms, to 2^3, 8 s.
struct ADSRControls
{
    using DSP = nd4::ADSR;

    // 0.1 s.
    static constexpr KnobControl<VoltariumGUI::SecondsFormatter> kAttack{
        {.name = "Attack", .key = "inAttack", .start = -3.321928f, .minimum = -8.0f, .maximum = 3.0f}};
    // 1 s.
    static constexpr KnobControl<VoltariumGUI::SecondsFormatter> kDecay{
        {.name = "Decay", .key = "inDecay", .start = 0.0f, .minimum = -6.0f, .maximum = 5.0f}};
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kSustain{
        {.name = "Sustain", .key = "inSustain", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // 0.2 s.
    static constexpr KnobControl<VoltariumGUI::SecondsFormatter> kRelease{
        {.name = "Release", .key = "inRelease", .start = -2.321928f, .minimum = -6.0f, .maximum = 5.0f}};
    // Bipolar, yet it starts at the upper end and not at the centre.
    static constexpr KnobControl<> kLinExp{
        {.name = "Lin/Exp", .key = "inLinExp", .start = 5.0f, .minimum = -5.0f, .maximum = 5.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kAttack, &kDecay, &kSustain, &kRelease, &kLinExp};
};

} // namespace VoltariumModules
