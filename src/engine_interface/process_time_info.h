#pragma once

/** Host transport handed to the engine with a processing call when the host supplies time information. */
struct ProcessTimeInfo
{
    bool playing = false;
    double position = 0.0; ///< quarter notes
    double tempo = 120.0;  ///< beats per minute (single-precision resolution)
};
