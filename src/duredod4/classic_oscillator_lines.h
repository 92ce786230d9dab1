#pragma once

#include "duredod4/poly_blep_line.h"

// The five waveforms of the classic oscillator, one sample each, as operations on a PolyBlepLine. Each takes the
// phase P at the start of the sample and the sample's increment dp; `sync` says whether a hard sync restarts the
// phase in this sample and t (0 < t <= 1) where. Each returns the emitted (two samples late) value in -1..1.
namespace nd4::classic_lines
{

/** Pulse low while the phase is below `level` (latched at each wrap; used as given at a sync). */
float Rect(PolyBlepLine& line, double p, double dp, bool sync, double t, float level) noexcept;

/** Rising sawtooth from -1 to +1. */
float Saw(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept;

/** Triangle, +1 at phase 0 and -1 at phase 0.5. */
float Tri(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept;

/** Cosine of the phase. */
float Sine(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept;

} // namespace nd4::classic_lines
