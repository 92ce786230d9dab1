// The value formatters the module panels bring with them: what a musician reads in their bubbles and displays.

#include "gui/formatters/number_text.h"
#include "modules/panels/clock_bpm_formatter.h"
#include "modules/panels/div_formatter.h"
#include "modules/panels/noise_source_gui.h"
#include "modules/panels/pulse_time_display.h"
#include "modules/panels/unified_tuning_displays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace VoltariumGUI;

const std::string kHz = std::string(kThinSpace) + "Hz";

TEST(PanelFormatters, ClockTempoAndDivision)
{
    const ClockBPMFormatter bpm;
    EXPECT_EQ(bpm.Format(1.0, 0.0), "120");
    EXPECT_EQ(bpm.Format(0.0, 0.0), "60");
    EXPECT_EQ(bpm.Format(-1.0, 0.0), "30");

    const DivFormatter div;
    const char* expected[] = {"1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(div.Format(i, 0.0), expected[i]);
    EXPECT_EQ(div.Format(7.0, 0.0), "?");
    EXPECT_EQ(div.Format(0.5, 0.0), "?");
    EXPECT_EQ(div.Format(-1.0, 0.0), "?");
}

TEST(PanelFormatters, PulseLengthFollowsTheX100Switch)
{
    // The length knob's volts are octaves above 1 microsecond.
    float x100 = 0.0f;
    PulseTimeDisplay display;
    EXPECT_EQ(display.Format(10.0, 0.0), "1.02 ms");
    display.x100 = &x100;
    EXPECT_EQ(display.Format(std::log2(100000.0), 0.0), "100.0 ms");
    x100 = 10.0f;
    EXPECT_EQ(display.Format(10.0, 0.0), "0.10 s");
    x100 = 2.0f; // the switch counts as on only above 2 V
    EXPECT_EQ(display.Format(10.0, 0.0), "1.02 ms");
}

TEST(PanelFormatters, NoiseFilterBubblesShowTheAudioAndTheCVFrequency)
{
    const NoiseSourceGUI::CustomFreqFormatter audio("Audio: ", 0.0);
    const NoiseSourceGUI::CustomFreqFormatter cv("CV: ", static_cast<double>(-4.321928f));
    EXPECT_EQ(audio.Format(0.0, 0.0), "Audio: 261.63" + kHz);
    EXPECT_EQ(cv.Format(0.0, 0.0), "CV: 13.081" + kHz);
    EXPECT_FLOAT_EQ(audio.GetWidthInCharacters(), 9.0f + 7.0f);
}

TEST(PanelFormatters, TuningDisplaysReadTheEffectiveFrequency)
{
    float frequency = 1.0f;
    float fine = 0.0f;
    float hertz = 0.0f;
    UnifiedTuningHertzDisplay hertzDisplay;
    UnifiedTuningRatioDisplay ratio;
    // Without the module's values they show the value they are handed.
    EXPECT_EQ(hertzDisplay.Format(0.0, 0.0), "261.63" + kHz);
    EXPECT_EQ(ratio.Format(0.0, 0.0), "N/A");

    hertzDisplay.tuning = {&frequency, &fine, &hertz};
    ratio.tuning = hertzDisplay.tuning;
    EXPECT_EQ(hertzDisplay.Format(-3.0, 0.0), "523.25" + kHz);
    EXPECT_EQ(ratio.Format(0.0, 0.0), "2.00:1");
    hertz = 261.62558f; // the linear offset adds an octave's worth at 1 V
    EXPECT_EQ(hertzDisplay.Format(0.0, 0.0), "784.88" + kHz);
    EXPECT_EQ(ratio.Format(0.0, 0.0), "3.00:1");
}

} // namespace
