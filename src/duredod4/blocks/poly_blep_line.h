#pragma once

namespace nd4
{

/** A short delay line of pending band-limiting corrections, shared by the oscillators.

    A waveform's naive value goes in once per sample and comes out two samples later, with the polynomial
    corrections of every jump (Step) and slope change (Kink) that fell in the last two sample intervals added to the
    samples around it. Every line of both oscillators has the same two-sample delay, so their outputs stay aligned.

    Corrections for the interval that ends at a sample are added before that sample's Emit. `t` is where in that
    interval the event happened, 0 <= t < 1. Updates are computed in double precision from the stored floats. */
struct PolyBlepLine
{
    /** pending[0] is emitted next; pending[1] and pending[2] collect corrections for the two samples after it;
        pending[3] only carries zeros into pending[2]. */
    float pending[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    /** Comparison level of a pulse-shaped line; -1 until one is latched. Other lines never read it. */
    double latchedLevel = -1.0;

    /** A jump of the naive waveform by 2 x s: s = -1 for a fall from +1 to -1, s = +1 for a rise. */
    void Step(double t, double s) noexcept
    {
        const double u = 1.0 - t;
        pending[1] = static_cast<float>(pending[1] + s * (u * u));
        pending[2] = static_cast<float>(pending[2] - s * (t * t));
    }

    /** A change of slope, m being a third of the slope change per sample. */
    void Kink(double t, double m) noexcept
    {
        const double u = 1.0 - t;
        pending[1] = static_cast<float>(pending[1] + m * (u * u * u));
        pending[2] = static_cast<float>(pending[2] + m * (t * t * t));
    }

    /** Pushes this sample's naive value in and returns the corrected value of two samples ago. */
    float Emit(float naive) noexcept
    {
        const float out = pending[0];
        pending[0] = pending[1];
        pending[1] = pending[2] + naive;
        pending[2] = pending[3];
        pending[3] = 0.0f;
        return out;
    }

    /** Drops every pending value; the latched level stays. */
    void ClearPending() noexcept
    {
        for (float& value : pending)
        {
            value = 0.0f;
        }
    }
};

} // namespace nd4
