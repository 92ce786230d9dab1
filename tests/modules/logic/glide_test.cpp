// Glide: its time in blocks at both ends of "CstProp", the Active input and the reset edge.

#include <limits>

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

/** A glide whose "In" is a CV cable from a settable source, started at 0 V for one block. */
struct GlideRig
{
    GlideRig(float constProp, float rate)
    {
        glide.SetInputValue("inConstProp", constProp);
        glide.SetInputValue("inRate", rate);
        rig.Run();
    }

    float Output() { return Out(glide, "outSignal"); }

    Rig rig;
    Voltarium::Module& glide = rig.Create("Portamento");
    SignalDsp& in = rig.CvInto(glide, "inSignal", 0.0f).GetDSP();
};

constexpr std::size_t kBlocksPerSecond = 2005; // 44100 / 22 = 2004.5

TEST(Glide, ConstantRateTakesTheSetTimeForOneVolt)
{
    GlideRig r(5.0f, 0.0f);
    r.in.cv = 1.0f;
    r.rig.Run(kBlocksPerSecond - 1);
    EXPECT_LT(r.Output(), 1.0f);
    EXPECT_NEAR(r.Output(), 1.0f, 1e-3f);
    r.rig.Run();
    EXPECT_EQ(r.Output(), 1.0f);
}

TEST(Glide, ExponentialCoversNinetyNinePercentInTheSetTime)
{
    GlideRig r(-5.0f, 0.0f);
    r.in.cv = 1.0f;
    r.rig.Run(kBlocksPerSecond / 2);
    EXPECT_NEAR(r.Output(), 0.9f, 1e-3f);
    r.rig.Run(kBlocksPerSecond - kBlocksPerSecond / 2);
    EXPECT_NEAR(r.Output(), 0.99f, 1e-3f);
}

// The engine reads a knob value that is not a number as 0 V, so the glide goes on as at the knob's centre.
TEST(Glide, ANonNumberCstPropGlidesAsAtZeroInsteadOfStickingAtNaN)
{
    GlideRig poisoned(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    GlideRig centre(0.0f, 0.0f);
    poisoned.in.cv = 1.0f;
    centre.in.cv = 1.0f;
    for (std::size_t k = 0; k < kBlocksPerSecond; ++k)
    {
        poisoned.rig.Run();
        centre.rig.Run();
        ASSERT_EQ(poisoned.Output(), centre.Output()) << "block " << k;
    }
}

TEST(Glide, FollowsAtOnceWhileActiveIsLow)
{
    GlideRig r(0.0f, -4.0f);
    r.in.cv = 2.0f;
    r.rig.Run();
    EXPECT_GT(r.Output(), 0.0f); // unconnected Active is high: it glides
    EXPECT_LT(r.Output(), 2.0f);
    EXPECT_EQ(Led(r.glide, "outActiveLed"), 10.0f);

    r.rig.CvInto(r.glide, "inActive", 1.9f);
    r.rig.Run();
    EXPECT_EQ(r.Output(), 2.0f);
    EXPECT_FLOAT_EQ(Led(r.glide, "outActiveLed"), 10.0f * 0.996f);
}

TEST(Glide, ResetEdgeJumpsOnce)
{
    GlideRig r(0.0f, -4.0f);
    SignalDsp& reset = r.rig.CvInto(r.glide, "inReset", 0.0f).GetDSP();
    r.in.cv = 3.0f;
    reset.cv = 5.0f;
    r.rig.Run();
    EXPECT_EQ(r.Output(), 3.0f);
    EXPECT_EQ(Led(r.glide, "outResetLed"), 10.0f);

    // Still high: the next change glides.
    r.in.cv = 4.0f;
    r.rig.Run();
    EXPECT_GT(r.Output(), 3.0f);
    EXPECT_LT(r.Output(), 4.0f);
}

} // namespace
} // namespace LogicTest
