// The value formatters the module panels bring with them: what a musician reads in their bubbles and displays.

#include "gui/formatters/number_text.h"
#include "modules/panels/clock_bpm_formatter.h"
#include "modules/panels/crusher_gui.h"
#include "modules/panels/decibels_custom_formatter.h"
#include "modules/panels/div_formatter.h"
#include "modules/panels/dual_audio_delay_gui.h"
#include "modules/panels/emphasis_formatter.h"
#include "modules/panels/noise_source_gui.h"
#include "modules/panels/pulse_time_display.h"
#include "modules/panels/slope_formatter.h"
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

struct FormatCase
{
    const ValueFormatter& formatter;
    double value;
    double position;
    std::string text;
};

TEST(PanelFormatters, FilterAndEffectKnobsReadInTheirOwnUnits)
{
    const EmphasisFormatter emphasis;
    const SlopeFormatter slope;
    DecibelsCustomFormatter drive;
    const DualAudioDelayGUI::HertzOffMax lowPass;
    const DualAudioDelayGUI::HertzOffMin highPass;
    const CrusherGUI::BitcrusherValueFormatter bits;
    const CrusherGUI::RateFormatter rate;
    const std::string dBPerOctave = std::string(kThinSpace) + "dB/oct";

    const FormatCase cases[] = {
        // The ladder's feedback factor, 0.4 a volt, up to 4.3 at the resonance knob's top.
        {emphasis, 0.0, 0.0, "0.00"},
        {emphasis, 2.5, 0.0, "1.00"},
        {emphasis, 10.75, 1.0, "4.30"},
        // 6 to 24 dB/oct over the slope knob; half-dB steps show their decimal.
        {slope, 0.0, 0.0, "6.0" + dBPerOctave},
        {slope, 5.0 / 18.0, 0.0, "6.5" + dBPerOctave},
        {slope, 10.0, 1.0, "24.0" + dBPerOctave},
        // One octave of gain a volt until the panel sets otherwise.
        {drive, 1.0, 0.0, "6.0dB"},
        {drive, 0.0, 0.0, "0.0dB"},
        // The delay's filters are off at the end of their travel only.
        {lowPass, 6.393856, 1.0, "Off"},
        {lowPass, 0.0, 0.999, "261.63" + kHz},
        {highPass, -4.1244693, 0.0, "Off"},
        {highPass, 0.0, 0.001, "261.63" + kHz},
        // 1.6 bits a volt: the whole bits kept, "Off" past 15.
        {bits, -1.0, 0.0, "1"},
        {bits, 0.0, 0.0, "1"},
        {bits, 0.625, 0.0, "2"},
        {bits, 9.0, 0.0, "15"},
        {bits, 9.375, 0.0, "Off"},
        {bits, 10.0, 1.0, "Off"},
        {bits, std::nan(""), 0.0, "1"},
        // The hold rate: decimals fall as it grows, and the top of the knob holds every sample.
        {rate, -2.3875036, 0.0, "50.000" + kHz},
        {rate, 0.0, 0.0, "261.63" + kHz},
        {rate, 5.0, 0.0, "8372.0" + kHz},
        {rate, 6.0, 0.0, "16744" + kHz},
        {rate, 7.397131, 1.0, "Full"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.formatter.Format(c.value, c.position), c.text) << c.value << " at " << c.position;

    drive.SetDecibelsPerVolt(2.0);
    EXPECT_EQ(drive.Format(10.0, 1.0), "20.0dB");
    EXPECT_FLOAT_EQ(lowPass.GetWidthInCharacters(), 9.0f);
}

} // namespace
