/*
 * Pins down the exact texts of the shared value formatters, along with their order, widths and
 * lack of parsing. Shared() gives the address of the one shared instance of a formatter class; the
 * text test runs a table of values through these instances, and the order test compares the same
 * addresses with the list from GetSharedFormatters(). Expected texts pass through Expected(),
 * which turns '~' and '^' into the special blanks.
 */
#include "gui/formatters/shared_formatters.h"

#include "gui/formatters/expected_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace VoltariumGUI;
using nd4::units::LinearScale;

// One call of Format() and its result. The formatter is a shared object and is not owned; position
// matters just to the knob percent rows and is 0 elsewhere.
struct TextCase
{
    const ValueFormatter* formatter;
    double value;
    const char* text;
    double position = 0.0;
};

// The variable template has one instance per class, so equal addresses mean the same formatter.
template <class F>
const ValueFormatter* Shared()
{
    return &sharedFormatter<F>;
}

// Inverts one volt per octave with 0 V at 261.62558 Hz: twice that frequency gives 1 V. The
// argument must be above zero.
double VoltsForHertz(double hertz)
{
    return std::log2(hertz / 261.62558);
}

TEST(SharedFormatters, WriteTheirExactTexts)
{
    // Rounds to two decimals and drops the minus sign when the result is zero, so -0.001 gives
    // "0.00".
    const auto* plain = Shared<PlainFormatter<2>>();
    // Keeps four significant digits: 1.000V but 12.50V.
    const auto* volts = Shared<VoltsFormatter>();
    // 20 * log10(v / 5): 2.5 V gives -6.0dB. Zero and negative voltages have no logarithm and show
    // minus infinity.
    const auto* lin5 = Shared<DecibelsLin5VFormatter>();
    const auto* lin10 = Shared<DecibelsLin10VFormatter>();
    // Takes the level from the magnitude and marks negative input: -2.5 V gives "-6.0dB (inv)".
    // Zero gets no mark.
    const auto* inv = Shared<DecibelsLin5VWithPolarityInversionFormatter>();
    const auto* exp = Shared<DecibelsExpFormatter>();
    // Shows five significant digits, so decimals drop away at 100, 1000 and 10000 Hz; the rows sit
    // on both sides of these limits.
    const auto* hz = Shared<HertzFormatter<nd4::units::Hertz>>();
    // Here 0 V is 1 Hz, so 7 V gives 2^7 = 128 Hz.
    const auto* lowHz = Shared<HertzFormatter<nd4::units::LowHertz>>();
    // A linear offset with an explicit plus sign, which disappears when the value rounds to zero.
    const auto* fineHz = Shared<LinearHertzFine>();
    const auto* bpm = Shared<BPMFormatter>();
    const auto* pct52 = Shared<PercentFormatter<LinearScale<5, 2>>>();
    // 5 V is 100% and the result is not clamped, so 10 V gives 200%. 0.024 V is 0.48% and rounds
    // to 0%, 0.025 V is 0.5% and rounds to 1%.
    const auto* pct51 = Shared<PercentFormatter<LinearScale<5, 1>>>();
    const auto* pct101 = Shared<PercentFormatter<LinearScale<10, 1>>>();
    // Three significant digits: 1.00%, 50.0%, 100%.
    const auto* pctHigh = Shared<PercentFormatterHighRes<LinearScale<5, 1>>>();
    // 5 V make one semitone of 100 cents, so 0.4 V is 8 cents.
    const auto* cents = Shared<Cents5VPerSemitoneFormatter>();
    // The same scale applied to A: 5 V gives 440 * 2^(1/12), about 466.
    const auto* tuning = Shared<StandardTuning5VPerSemitoneFormatter>();
    const auto* resonance = Shared<ResonanceFormatter>();
    // 0.75 V is nine semitones above C4, hence A4. Taking off 0.2 / 12 V makes it 20 cents flat,
    // which doubles the left marker and puts two en spaces on the right.
    const auto* note = Shared<NoteFormatter>();
    const auto* seconds = Shared<SecondsFormatter>();
    // Below one second it changes to milliseconds: -4 V is 2^-4 s, or 62.5 ms.
    const auto* millis = Shared<SecondsAndMillisFormatter>();
    // The two shares add up to 100%, and input beyond the ends is clamped: 12 V reads like the far
    // end.
    const auto* mix50 = Shared<MixMiddle50Formatter>();
    // Both sides are at 100% in the middle, and one falls on either side of it: 7.5 V gives 50%
    // and 100%.
    const auto* mix100 = Shared<MixMiddle100Formatter>();
    const auto* balance = Shared<BalanceMiddle100Formatter>();
    const auto* balanceInv = Shared<BalanceMiddle100InvertedFormatter>();
    // 0.01 V would be 0.2% of the 5 V full scale and still reads "Center"; 9 V is clamped to 100%.
    const auto* pan = Shared<PanFormatter>();
    // Reads the knob position and ignores the value, hence the unrelated values in its rows.
    const auto* knobPct = Shared<KnobPercentFormatter2>();

    const TextCase cases[] = {
        {plain, 0.25, "0.25"},
        {plain, -0.001, "0.00"},
        {plain, -3.456, "-3.46"},
        {volts, 1.0, "1.000V"},
        {volts, -2.5, "-2.500V"},
        {volts, 12.5, "12.50V"},
        {volts, 0.0004, "0.000V"},
        {volts, 0.0, "0.000V"},
        {volts, -0.0004, "0.000V"},
        {lin5, 5.0, "0.0dB"},
        {lin5, 2.5, "-6.0dB"},
        {lin5, 10.0, "6.0dB"},
        {lin5, 4.9999, "0.0dB"},
        {lin5, 0.0, "-\xE2\x88\x9E~dB"},
        {lin5, -1.0, "-\xE2\x88\x9E~dB"},
        {lin10, 10.0, "0.0dB"},
        {lin10, 5.0, "-6.0dB"},
        {lin10, 0.0, "-\xE2\x88\x9E~dB"},
        {inv, 5.0, "0.0dB"},
        {inv, -5.0, "0.0dB (inv)"},
        {inv, -2.5, "-6.0dB (inv)"},
        {inv, 0.0, "-\xE2\x88\x9E~dB"},
        {exp, 0.0, "0.0dB"},
        {exp, 1.0, "6.0dB"},
        {exp, -1.0, "-6.0dB"},
        {hz, 0.0, "261.63~Hz"},
        {hz, VoltsForHertz(99.99), "99.990~Hz"},
        {hz, VoltsForHertz(100.01), "100.01~Hz"},
        {hz, VoltsForHertz(999.9), "999.90~Hz"},
        {hz, VoltsForHertz(1000.5), "1000.5~Hz"},
        {hz, VoltsForHertz(9990.0), "9990.0~Hz"},
        {hz, VoltsForHertz(10010.0), "10010~Hz"},
        {lowHz, 0.0, "1.000~Hz"},
        {lowHz, 7.0, "128.00~Hz"},
        {lowHz, -3.0, "0.125~Hz"},
        {fineHz, 1.5, "+1.50~Hz"},
        {fineHz, 0.001, "0.00~Hz"},
        {fineHz, -0.25, "-0.25~Hz"},
        {fineHz, -0.001, "0.00~Hz"},
        {bpm, 0.0, "60.0~BPM"},
        {bpm, 1.0, "120.0~BPM"},
        {pct52, 2.5, "100%"},
        {pct52, 5.0, "200%"},
        {pct51, 5.0, "100%"},
        {pct51, -5.0, "-100%"},
        {pct51, -2.5, "-50%"},
        {pct51, 10.0, "200%"},
        {pct51, 0.024, "0%"},
        {pct51, 0.025, "1%"},
        {pct51, -0.001, "0%"},
        {pct51, -0.024, "0%"},
        {pct101, 10.0, "100%"},
        {pct101, 5.0, "50%"},
        {pctHigh, 2.5, "50.0%"},
        {pctHigh, 0.05, "1.00%"},
        {pctHigh, 5.0, "100%"},
        {pctHigh, 0.0, "0.00%"},
        {pctHigh, -1.25, "-25.0%"},
        {cents, 5.0, "100~ct"},
        {cents, 0.4, "8~ct"},
        {cents, -0.4, "-8~ct"},
        {cents, -0.01, "0~ct"},
        {tuning, 0.0, "A=440"},
        {tuning, 5.0, "A=466"},
        {tuning, -5.0, "A=415"},
        {resonance, 0.0, "1.00"},
        {resonance, 1.0, "2.00"},
        {resonance, -2.0, "0.25"},
        {note, 0.0, ">C4<"},
        {note, 0.75, ">A4<"},
        {note, 0.75 - 0.2 / 12.0, ">>A4^^"},
        {seconds, 0.0, "1.00 s"},
        {seconds, -1.0, "0.50 s"},
        {seconds, 4.0, "16.0 s"},
        {millis, -1.0, "500 ms"},
        {millis, -4.0, "62.5 ms"},
        {millis, 1.0, "2.00 s"},
        {millis, 0.0, "1.00 s"},
        {mix50, 0.0, "100%~/~0%"},
        {mix50, 5.0, "50%~/~50%"},
        {mix50, 12.0, "0%~/~100%"},
        {mix50, -1.0, "100%~/~0%"},
        {mix100, 0.0, "100%~/~0%"},
        {mix100, 2.5, "100%~/~50%"},
        {mix100, 5.0, "100%~/~100%"},
        {mix100, 7.5, "50%~/~100%"},
        {mix100, 10.0, "0%~/~100%"},
        {balance, -5.0, "100%~/~0%"},
        {balance, 0.0, "100%~/~100%"},
        {balance, 2.5, "50%~/~100%"},
        {balance, 5.0, "0%~/~100%"},
        {balanceInv, -5.0, "0%~/~100%"},
        {balanceInv, 5.0, "100%~/~0%"},
        {pan, 0.0, "Center"},
        {pan, 0.01, "Center"},
        {pan, -0.01, "Center"},
        {pan, 2.5, "50% Right"},
        {pan, -5.0, "100% Left"},
        {pan, 9.0, "100% Right"},
        {knobPct, 123.0, "50%", 0.5},
        {knobPct, -3.0, "100%", 1.0},
        {knobPct, 7.0, "0%", 0.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.formatter->Format(c.value, c.position), Expected(c.text)) << "value " << c.value;
    }
}

TEST(SharedFormatters, SilenceIsMinusInfinityThinSpaceDecibels)
{
    // Spelled out in raw bytes without Expected(), so a mistake in that helper cannot hide a wrong
    // blank.
    const std::string bytes = sharedFormatter<DecibelsLin5VFormatter>.Format(0.0, 0.0);
    EXPECT_EQ(bytes, std::string("\x2D\xE2\x88\x9E\xE2\x80\x89\x64\x42"));
}

TEST(SharedFormatters, ComeInTheirFixedOrderWithTheirWidths)
{
    // Each entry's class and the width the value bubble sizes itself from.
    const std::pair<const ValueFormatter*, float> expected[] = {
        {Shared<PlainFormatter<2>>(), 7.0f},
        {Shared<VoltsFormatter>(), 7.0f},
        {Shared<DecibelsLin5VFormatter>(), 7.0f},
        {Shared<DecibelsLin10VFormatter>(), 7.0f},
        {Shared<DecibelsLin5VWithPolarityInversionFormatter>(), 10.5f},
        {Shared<DecibelsExpFormatter>(), 7.0f},
        {Shared<HertzFormatter<nd4::units::Hertz>>(), 9.0f},
        {Shared<HertzFormatter<nd4::units::LowHertz>>(), 9.0f},
        {Shared<LinearHertzFine>(), 7.5f},
        {Shared<BPMFormatter>(), 7.0f},
        {Shared<PercentFormatter<LinearScale<5, 2>>>(), 5.0f},
        {Shared<PercentFormatter<LinearScale<5, 1>>>(), 5.0f},
        {Shared<PercentFormatter<LinearScale<10, 1>>>(), 5.0f},
        {Shared<PercentFormatterHighRes<LinearScale<5, 1>>>(), 6.0f},
        {Shared<Cents5VPerSemitoneFormatter>(), 7.0f},
        {Shared<StandardTuning5VPerSemitoneFormatter>(), 5.0f},
        {Shared<ResonanceFormatter>(), 5.0f},
        {Shared<NoteFormatter>(), 10.0f},
        {Shared<SecondsFormatter>(), 6.0f},
        {Shared<SecondsAndMillisFormatter>(), 7.0f},
        {Shared<MixMiddle50Formatter>(), 10.0f},
        {Shared<MixMiddle100Formatter>(), 10.0f},
        {Shared<BalanceMiddle100Formatter>(), 10.0f},
        {Shared<BalanceMiddle100InvertedFormatter>(), 10.0f},
        {Shared<PanFormatter>(), 10.0f},
        {Shared<KnobPercentFormatter2>(), 4.0f},
    };
    const auto& list = GetSharedFormatters();
    // Must stop the test on a mismatch, since the loop indexes both lists by the same counter.
    ASSERT_EQ(std::size(expected), list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // Compares addresses, so moving an entry in the shared list fails here even if its texts
        // stay the same.
        EXPECT_EQ(list[i], expected[i].first) << "entry " << i;
        EXPECT_EQ(list[i]->GetWidthInCharacters(), expected[i].second) << "entry " << i;
        EXPECT_FALSE(list[i]->CanParse()) << "entry " << i;
        // These formatters just write: even a readable number such as "1.0" parses to 0.
        EXPECT_EQ(list[i]->Parse("1.0"), 0.0) << "entry " << i;
    }
}

} // namespace
