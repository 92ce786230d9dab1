#pragma once

namespace VoltariumGUI
{

/** How a knob's travel maps onto its range; a knob stores the kind as an int. Any other number behaves as
    Linear. */
struct KnobTaper
{
    enum Kind : int
    {
        Linear = 0,
        /** x²; on a bipolar range mirrored about the centre, so the centre stays at 0. */
        Square = 1,
        /** Two straight segments, steep then flat; unipolar ranges only. */
        Antilog1 = 2,
        /** The parabola x·(2 − x); unipolar ranges only. */
        Antilog2 = 3,
        /** The cubic reciprocal 8/7 · (1 − 1/(x + 1)³); unipolar ranges only. */
        Antilog3 = 4,
        /** Two parabolas meeting at the centre: fine at both ends. */
        SCurve = 5,
        /** Straight segments on each side of the centre, very fine near it (a tenth of the travel around the
            centre covers a thousandth of the range), mirrored. */
        Attenuverter = 6,
    };
};

/** Shapes a normalised travel 0..1 into a normalised value 0..1. `bipolar` is a range of the form -a..a. The
    antilog tapers refuse a bipolar range: they report it at every conversion and stay linear. */
double ShapeTravel(int taper, bool bipolar, double travel);

/** The inverse of ShapeTravel: a normalised value 0..1 back to the travel. */
double UnshapeTravel(int taper, bool bipolar, double normalised);

} // namespace VoltariumGUI
