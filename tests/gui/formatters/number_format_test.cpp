/*
 * Checks the text that the number and note formatters produce, comparing exact strings. The larger
 * tests walk a table of inputs and stream the input on failure, so a broken row can be told from
 * its neighbours. The cases sit mostly where rounding, sign or a digit limit changes the shape of
 * the text.
 */
#include "gui/formatters/note_name_format.h"
#include "gui/formatters/number_format.h"

#include "gui/formatters/expected_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using namespace VoltariumGUI;

struct SignificantCase
{
    double x;
    int digits;
    std::uint64_t decimals;
    const char* text;
};

TEST(FormatSignificantDigits, KeepsDigitsWithinTheDecimalLimit)
{
    // Whole digits use up the digit budget first: 12.5 with 4 digits leaves two decimals, "12.50".
    // The decimal limit caps the rest, so 0.25 stops at "0.250". The whole part is never cut:
    // 12345.6 with 3 digits still gives "12346".
    const SignificantCase cases[] = {
        {1.0, 4, 3, "1.000"},    {12.5, 4, 3, "12.50"},    {0.25, 4, 3, "0.250"},    {0.05, 4, 3, "0.050"},
        {0.0001, 4, 3, "0.000"}, {-0.0004, 4, 3, "0.000"}, {-2.5, 4, 3, "-2.500"},   {500.0, 3, 2, "500"},
        {62.5, 3, 2, "62.5"},    {0.2, 3, 0, "0"},         {12345.6, 3, 2, "12346"}, {0.0, 3, 2, "0.00"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatSignificantDigits(c.x, c.digits, c.decimals), c.text)
            << c.x << ", " << c.digits << ", " << c.decimals;
    }
}

TEST(FormatDecibels, CutsToFourSignificantCharactersBelowAHundred)
{
    // 99.96 is below a hundred but rounds up to 100.0, and the cut then leaves "100dB". 100.0
    // itself keeps its decimal. The minus sign does not use up one of the four characters.
    const std::pair<double, const char*> cases[] = {
        {-3.0, "-3.0dB"},   {0.0, "0.0dB"},       {-0.04, "0.0dB"}, {99.96, "100dB"},    {100.0, "100.0dB"},
        {-99.96, "-100dB"}, {-120.0, "-120.0dB"}, {6.02, "6.0dB"},  {-12.34, "-12.3dB"},
    };
    for (const auto& [x, text] : cases)
    {
        EXPECT_EQ(FormatDecibels(x), text) << x;
    }
}

TEST(FormatFixed, NeverWritesANegativeZero)
{
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(-0.0, 1), "0.0");
    EXPECT_EQ(FormatFixed(-0.5, 2), "-0.50");
    EXPECT_EQ(FormatFixed(1.234, 1), "1.2");
}

struct NoteCase
{
    double volts;
    bool arrows;
    bool cents;
    const char* text;
};

TEST(FormatNoteName, NamesTheNearestNoteWithItsDeviation)
{
    // Zero volts is C4 and one volt is twelve semitones, so -1.5 V lies 18 semitones lower, at
    // F#2. Without cents, deviations of 10, 20 and 40 cents give one, two and three arrows on each
    // side.
    const NoteCase cases[] = {
        {0.0, false, false, "C4"},
        {-1.5, false, false, "F#2"},
        {1.0, false, false, "C5"},
        {-1.0 / 12.0, false, false, "B3"},
        {-5.0, false, false, "C-1"},
        {(69.12 - 60.0) / 12.0, false, true, "A4 +12ct"},
        {(68.93 - 60.0) / 12.0, false, true, "A4 -6ct"},
        {0.75, false, true, "A4"},
        {0.0, true, false, ">C4<"},
        {0.75, true, false, ">A4<"},
        {0.75 - 0.10 / 12.0, true, false, ">A4^"},
        {0.75 - 0.20 / 12.0, true, false, ">>A4^^"},
        {0.75 - 0.40 / 12.0, true, false, ">>>A4^^^"},
        {0.75 + 0.10 / 12.0, true, false, "^A4<"},
        {0.75 + 0.20 / 12.0, true, false, "^^A4<<"},
        {0.75 + 0.40 / 12.0, true, false, "^^^A4<<<"},
        {0.75 + 0.12 / 12.0, true, true, "^A4 +12ct<"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatNoteName(c.volts, c.arrows, c.cents), Expected(c.text)) << c.volts;
    }
}

} // namespace
