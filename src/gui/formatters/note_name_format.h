#pragma once

#include <string>

namespace VoltariumGUI
{

/** Note name and octave of a 1 V per octave pitch with 0 V at middle C ("C4"), the nearest note by rounding.
    With `cents` a deviation from that note follows (" +12ct", " -7ct"; nothing when in tune). With
    `tuningArrows` the name is framed by arrows that show how far it is off: ">A4<" in tune, ">>A4" and two en
    spaces about 20 cents flat, en spaces and "A4<<<" a third of a semitone or more sharp; every frame has the
    same width. */
std::string FormatNoteName(double volts, bool tuningArrows, bool cents);

} // namespace VoltariumGUI
