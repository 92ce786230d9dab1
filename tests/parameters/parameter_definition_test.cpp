// Plain and normalised values of parameter definitions: linear, skewed and stepped ranges at their ends, middles
// and defaults, ranges whose default sits at an end, empty ranges, bipolar ranges, and redefinition.

#include "parameters/parameter_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

ParameterDefinition Define(float minimum, float maximum, float defaultValue, bool stepped = false)
{
    ParameterDefinition definition;
    definition.Define("p", minimum, maximum, defaultValue, stepped, true, nullptr, 1.0f, {});
    return definition;
}

// One row of input for Define together with the results expected from it. The minimum may equal or
// exceed the maximum; such rows cover constant and falling ranges.
struct Range
{
    const char* what;
    float minimum, maximum, defaultValue;
    bool stepped;
    // An expected result, not an input: it is compared with IsSkewed to show whether the default
    // bent the curve.
    bool skewed;
    // Plain values at normalised 0, 0.25, 0.5, 0.75 and 1.
    float plain[5];
};

// The skewed points fit minimum + span * (r^(2x) - 1) / (r^2 - 1), with r = (maximum - default) /
// (default - minimum). For 0 to 1 with default 0.8, r is 0.25, so x = 0.25 gives (0.5 - 1) /
// (0.0625 - 1) = 0.53333. Stepped points take the whole part of x times the number of values,
// capped at the last: 1 to 3 has three values, so x = 0.75 gives 2.25 and thus the third value, 3.
const Range kRanges[] = {
    {"linear", 0.0f, 10.0f, 5.0f, false, false, {0.0f, 2.5f, 5.0f, 7.5f, 10.0f}},
    {"linear, default within the middle tolerance", 0.0f, 10.0f, 5.0009f, false, false, {0, 2.5f, 5, 7.5f, 10}},
    {"skewed, default below the middle",
     20.0f,
     20000.0f,
     1000.0f,
     false,
     true,
     {20.0f, 201.376f, 1000.0f, 4516.47f, 20000.0f}},
    {"skewed, default above the middle", 0.0f, 1.0f, 0.8f, false, true, {0.0f, 0.53333f, 0.8f, 0.93333f, 1.0f}},
    {"default at the minimum: linear", -1.0f, 1.0f, -1.0f, false, false, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}},
    {"default at the maximum: linear", 0.0f, 100.0f, 100.0f, false, false, {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}},
    {"default beyond the range: linear", 0.0f, 1.0f, 2.0f, false, false, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    {"empty range: constant", 3.0f, 3.0f, 3.0f, false, false, {3.0f, 3.0f, 3.0f, 3.0f, 3.0f}},
    {"falling range", 10.0f, 0.0f, 5.0f, false, false, {10.0f, 7.5f, 5.0f, 2.5f, 0.0f}},
    {"stepped 0 to 3", 0.0f, 3.0f, 1.5f, true, false, {0.0f, 1.0f, 2.0f, 3.0f, 3.0f}},
    {"stepped 1 to 3", 1.0f, 3.0f, 2.0f, true, false, {1.0f, 1.0f, 2.0f, 3.0f, 3.0f}},
    {"stepped, default at the minimum", 0.0f, 4.0f, 0.0f, true, false, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
    {"stepped, one step", 2.0f, 2.0f, 2.0f, true, false, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f}},
};

TEST(ParameterDefinition, MapsNormalisedValuesToPlainOnes)
{
    // Paired by index with Range::plain, so a change to these positions needs the same change in
    // every row.
    const float positions[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const Range& r : kRanges)
    {
        SCOPED_TRACE(r.what);
        const ParameterDefinition definition = Define(r.minimum, r.maximum, r.defaultValue, r.stepped);
        EXPECT_EQ(definition.IsSkewed(), r.skewed);
        for (int i = 0; i < 5; ++i)
        {
            const float expected = r.plain[i];
            // The tolerance is relative for large values and absolute for small ones: 20000 may be
            // off by 20, but 0 by 0.001. Without the floor of 1, an expected 0 would demand an
            // exact match.
            EXPECT_NEAR(definition.ToPlain(positions[i]), expected, 1e-3f * std::max(1.0f, std::fabs(expected)))
                << "at " << positions[i];
        }
    }
}

// Runs the same rows in the other direction. The ends are checked for stepped rows too, the round
// trip only for continuous ones.
TEST(ParameterDefinition, MapsPlainValuesBackToTheirPositions)
{
    for (const Range& r : kRanges)
    {
        SCOPED_TRACE(r.what);
        const ParameterDefinition definition = Define(r.minimum, r.maximum, r.defaultValue, r.stepped);
        const bool empty = r.minimum == r.maximum;
        // The ends of the range.
        EXPECT_FLOAT_EQ(definition.ToNormalised(r.minimum), 0.0f);
        // Both ends of an empty range are the same plain value, so they must share one position,
        // and that is 0.
        EXPECT_FLOAT_EQ(definition.ToNormalised(r.maximum), empty ? 0.0f : 1.0f);
        // Stepping loses the position: in 0 to 3, 0.1 becomes 0 and would come back as 0, so
        // stepped rows can't make the round trip.
        if (!r.stepped)
        {
            // The default of a curve sits in the middle; a straight line keeps it where it is.
            const float middle = definition.ToNormalised(r.defaultValue);
            // A straight row may have its default anywhere, such as -1 at position 0 in -1 to 1,
            // so only curves must put it at 0.5.
            if (r.skewed)
            {
                EXPECT_NEAR(middle, 0.5f, 1e-5f);
            }
            // And every position comes back.
            for (const float x : {0.1f, 0.25f, 0.5f, 0.9f})
            {
                // In an empty range each x gives the same plain value, so the position can't be
                // recovered and 0 comes back.
                EXPECT_NEAR(definition.ToNormalised(definition.ToPlain(x)), empty ? 0.0f : x, 1e-4f) << "at " << x;
            }
        }
    }
}

// The range 0 to 3 holds four values, so each owns a quarter of the positions and a boundary
// belongs to the upper one: 0.74 * 4 = 2.96 gives 2, 0.75 * 4 = 3 gives 3. Position 1 would give 4
// and is held at 3.
TEST(ParameterDefinition, SteppedParametersShareTheRangeInEqualSteps)
{
    const ParameterDefinition definition = Define(0.0f, 3.0f, 0.0f, true);
    EXPECT_EQ(definition.ToPlain(0.24f), 0.0f);
    EXPECT_EQ(definition.ToPlain(0.25f), 1.0f);
    EXPECT_EQ(definition.ToPlain(0.74f), 2.0f);
    EXPECT_EQ(definition.ToPlain(0.75f), 3.0f);
    EXPECT_EQ(definition.ToPlain(1.0f), 3.0f);
    // The way back divides by the three intervals, not the four values, so that 3 lands on 1. The
    // result still lies within the value's own share: 2/3 * 4 = 2.67 gives 2 again.
    EXPECT_FLOAT_EQ(definition.ToNormalised(2.0f), 2.0f / 3.0f);
}

TEST(ParameterDefinition, GivesNoNaNForAnyInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Range& r : kRanges)
    {
        SCOPED_TRACE(r.what);
        const ParameterDefinition definition = Define(r.minimum, r.maximum, r.defaultValue, r.stepped);
        for (const float x : {nan, inf, -inf, -0.5f, 1.5f, 1e30f, -1e30f})
        {
            EXPECT_FALSE(std::isnan(definition.ToPlain(x))) << x;
            const float normalised = definition.ToNormalised(x);
            // Written as a range check because comparisons with NaN are false, so a NaN result
            // fails here as well as one outside 0 to 1.
            EXPECT_TRUE(normalised >= 0.0f && normalised <= 1.0f) << x << " gave " << normalised;
        }
    }
    // Outside values are taken at the nearer end.
    const ParameterDefinition cutoff = Define(20.0f, 20000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(cutoff.ToPlain(1.5f), 20000.0f);
    // NaN has no nearer end; a one-sided range takes it as position 0, whereas a bipolar one takes
    // it as the middle.
    EXPECT_FLOAT_EQ(cutoff.ToPlain(nan), 20.0f);
    EXPECT_FLOAT_EQ(cutoff.ToNormalised(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(cutoff.ToNormalised(1e9f), 1.0f);
}

TEST(ParameterDefinition, StartsLinearFromZeroToOne)
{
    const ParameterDefinition definition;
    // Revision 0 belongs to a definition that was never defined; the first Define makes it 1.
    EXPECT_EQ(definition.GetRevision(), 0u);
    EXPECT_EQ(definition.GetName(), "");
    EXPECT_FLOAT_EQ(definition.ToPlain(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(definition.GetDefault(), 0.5f);
    EXPECT_FALSE(definition.CanAutomate());
    EXPECT_FALSE(definition.IsStepped());
    // Compares addresses: the definition must refer to the very formatter that Get returns for
    // this name, not to an equal one.
    EXPECT_EQ(&definition.GetFormatter(), &orx::Formatter::Get("generic linear"));
    EXPECT_EQ(definition.GetFormatterFactor(), 1.0);
}

TEST(ParameterDefinition, CountsRevisionsOnlyForChangedConversions)
{
    ParameterDefinition definition;
    definition.Define("Cutoff", 20.0f, 20000.0f, 1000.0f, false, true, "hertz", 1.0f, {});
    EXPECT_EQ(definition.GetRevision(), 1u);

    // The same range again with another display: taken without a new revision.
    definition.Define("Cutoff", 20.0f, 20000.0f, 1000.0f, false, true, "hertz in kilohertz", 0.001f, {"a", "b"});
    EXPECT_EQ(definition.GetRevision(), 1u);
    EXPECT_EQ(&definition.GetFormatter(), &orx::Formatter::Get("hertz in kilohertz"));
    // The factor is passed as a float and widened, so the expected value must take the same path.
    // The double literal 0.001 differs from it by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(definition.GetFormatterFactor(), static_cast<double>(0.001f));
    EXPECT_EQ(definition.GetValueNames(), (std::vector<std::string>{"a", "b"}));

    // Each of name, range, default and flags counts.
    definition.Define("Cutoff 2", 20.0f, 20000.0f, 1000.0f, false, true, "hertz", 1.0f, {});
    // From here on each call changes one argument against the call before it, here the automation
    // flag, so a missed comparison shows up as a revision that is too low.
    definition.Define("Cutoff 2", 20.0f, 20000.0f, 1000.0f, false, false, "hertz", 1.0f, {});
    definition.Define("Cutoff 2", 20.0f, 20000.0f, 1000.0f, true, false, "hertz", 1.0f, {});
    definition.Define("Cutoff 2", 20.0f, 20000.0f, 500.0f, true, false, "hertz", 1.0f, {});
    definition.Define("Cutoff 2", 20.0f, 10000.0f, 500.0f, true, false, "hertz", 1.0f, {});
    definition.Define("Cutoff 2", 10.0f, 10000.0f, 500.0f, true, false, "hertz", 1.0f, {});
    // One for the first definition and one for each of the six changes: name, automation,
    // stepping, default, maximum and minimum.
    EXPECT_EQ(definition.GetRevision(), 7u);
    EXPECT_TRUE(definition.IsStepped());
    EXPECT_FLOAT_EQ(definition.GetMinimum(), 10.0f);
}

// A bipolar definition mirrors its range around the normalised middle, skew and steps included.
TEST(ParameterDefinition, BipolarRangesMirrorAroundTheMiddle)
{
    // The pair normalised and plain is read in both directions: as input and result of ToPlain,
    // and swapped for ToNormalised.
    struct Case
    {
        const char* what;
        float minimum, maximum, defaultValue;
        bool stepped;
        float normalised, plain;
    };
    // In the continuous rows the distance from the middle, doubled, is the position within the
    // one-sided range, and the lower half negates the result. In 0 to 12, 0.25 is 0.25 below the
    // middle, so position 0.5 gives 6 and the result is -6. For the seven steps, 0.5 * 7 = 3.5
    // picks the fourth value, 0.
    const Case cases[] = {
        {"linear, top half", 0.0f, 12.0f, 6.0f, false, 0.75f, 6.0f},
        {"linear, bottom half", 0.0f, 12.0f, 6.0f, false, 0.25f, -6.0f},
        {"linear, ends", 0.0f, 12.0f, 6.0f, false, 0.0f, -12.0f},
        {"linear, middle", 0.0f, 12.0f, 6.0f, false, 0.5f, 0.0f},
        {"minimum above 0: the middle is the minimum", 2.0f, 12.0f, 7.0f, false, 0.5f, 2.0f},
        {"minimum above 0, bottom", 2.0f, 12.0f, 7.0f, false, 0.0f, -12.0f},
        // The skew puts the default at the middle of each half.
        {"skewed, top half", 20.0f, 20000.0f, 1000.0f, false, 0.75f, 1000.0f},
        {"skewed, bottom half", 20.0f, 20000.0f, 1000.0f, false, 0.25f, -1000.0f},
        // Steps from -maximum to maximum: -3 .. 3 is seven steps.
        {"stepped, first", 0.0f, 3.0f, 0.0f, true, 0.0f, -3.0f},
        {"stepped, middle", 0.0f, 3.0f, 0.0f, true, 0.5f, 0.0f},
        {"stepped, last", 0.0f, 3.0f, 0.0f, true, 1.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        ParameterDefinition definition;
        // The last argument makes the range bipolar; minimum and maximum still describe the upper
        // half.
        definition.Define("p", c.minimum, c.maximum, c.defaultValue, c.stepped, true, nullptr, 1.0f, {}, true);
        EXPECT_TRUE(definition.IsBipolar()) << c.what;
        // The error may grow with the size of the value, and the added constant leaves room where
        // the expected value is 0.
        EXPECT_NEAR(definition.ToPlain(c.normalised), c.plain, std::abs(c.plain) * 1e-5f + 1e-5f) << c.what;
        // The way back is checked only for rows whose minimum is 0, which leaves out the raised
        // minimum and the skewed rows.
        if (c.minimum == 0.0f)
        {
            EXPECT_NEAR(definition.ToNormalised(c.plain), c.normalised, 1e-5f) << c.what;
        }
    }
    ParameterDefinition stepped;
    stepped.Define("p", 0.0f, 3.0f, 0.0f, true, true, nullptr, 1.0f, {}, true);
    EXPECT_FLOAT_EQ(stepped.ToNormalised(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(stepped.ToNormalised(3.0f), 1.0f);
}

TEST(ParameterDefinition, ABipolarFlagOfItsOwnIsANewRevisionAndNoNaN)
{
    ParameterDefinition definition;
    definition.Define("Offset", 0.0f, 12.0f, 6.0f, false, true, nullptr, 1.0f, {});
    EXPECT_FALSE(definition.IsBipolar());
    definition.Define("Offset", 0.0f, 12.0f, 6.0f, false, true, nullptr, 1.0f, {}, true);
    EXPECT_EQ(definition.GetRevision(), 2u);
    // The same range without the flag would give 3 here, so this shows that the redefinition took
    // effect in the conversion and not only in the revision.
    EXPECT_FLOAT_EQ(definition.ToPlain(0.25f), -6.0f);
    // The middle is the resting point of a bipolar range, so NaN goes there and not to position 0,
    // which would be the far negative end.
    EXPECT_FLOAT_EQ(definition.ToNormalised(std::numeric_limits<float>::quiet_NaN()), 0.5f);
    EXPECT_FALSE(std::isnan(definition.ToPlain(std::numeric_limits<float>::quiet_NaN())));

    // An empty bipolar range stays at its middle.
    ParameterDefinition empty;
    empty.Define("Empty", 1.0f, 1.0f, 1.0f, false, true, nullptr, 1.0f, {}, true);
    // A one-sided empty range gives 0 for the same value.
    EXPECT_FLOAT_EQ(empty.ToNormalised(1.0f), 0.5f);
    EXPECT_FALSE(std::isnan(empty.ToPlain(0.3f)));
}

} // namespace
