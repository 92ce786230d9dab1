// Every filter of the family at every supported rate with each control at ordinary, extreme and non-finite values,
// flipping to its knob value every seventh block: the outputs stay finite and bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "duredod4/modules/eq_filter.h"
#include "duredod4/modules/micro_filter.h"
#include "duredod4/modules/stereo_util.h"
#include "duredod4/modules/three_band_splitter.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;

namespace
{

constexpr float kRates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<float> kExtremes = {-kInf, -1e30f, -1e6f, -100.0f, -10.0f, 0.0f, 0.5f,
                                      10.0f, 100.0f, 1e6f,  1e30f,   kInf,   kNaN};
/** Host full scale: the loudest signal the tests feed. */
constexpr float kPeak = 25.0f;
/** The output clamp of the micro filters and the equalizer. */
constexpr float kClamp = 50.0f;
/** The highest output gain a trim may reach. */
constexpr float kMaxTrim = 1e5f;
/** A crossover retuned at once from near half the rate to a low frequency releases states that grew with its
    integrator gain (at most 2 x tan(0.499 pi), about 640): a transient bounded by that gain times the input. */
constexpr float kRetuneBound = 640.0f * kPeak;

struct Control
{
    nd4::InputVar* cv;
    float knob;
    float bound; ///< the largest output magnitude allowed while this control moves
};

/** Noise of host full scale for 0.05 s, then silence as long, while `control` holds `extreme` and flips to its
    knob value and back every seventh block. The FM source, when given, carries `fm` throughout. Returns false
    after reporting the first non-finite or out-of-bound sample. */
template <typename Dsp>
bool Drive(Dsp& dsp, float rate, const Control& control, float extreme, std::vector<Source*> sources, Source* fm,
           float fmValue, std::vector<const nd4::OutputBuffer*> outputs)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-kPeak, kPeak);
    const std::size_t block = BlockLength(rate);
    const std::size_t loudBlocks = static_cast<std::size_t>(0.05f * rate) / block;
    if (fm != nullptr)
    {
        fm->Fill(fmValue);
    }
    for (std::size_t b = 0; b < 2 * loudBlocks; ++b)
    {
        control.cv->value = (b / 7) % 2 == 0 ? extreme : control.knob;
        for (Source* source : sources)
        {
            for (std::size_t i = 0; i < block; ++i)
            {
                source->buffer.samples[i] = b < loudBlocks ? noise(random) : 0.0f;
            }
            source->buffer.silentPrefix = 0;
        }
        dsp.Process(block);
        for (const nd4::OutputBuffer* output : outputs)
        {
            for (std::size_t i = 0; i < block; ++i)
            {
                const float y = output->samples[i];
                if (!std::isfinite(y) || std::fabs(y) > control.bound)
                {
                    ADD_FAILURE() << "output " << y << " in block " << b << ", frame " << i;
                    return false;
                }
            }
        }
    }
    return true;
}

/** Runs every control of a freshly built object through every extreme, with the FM source (if any) at an
    ordinary and at the same extreme value. */
template <typename Dsp, typename Setup>
void Sweep(Setup setup)
{
    for (float rate : kRates)
    {
        Dsp dsp(rate);
        Source left;
        Source right;
        Source fm;
        dsp.inAudio[0].SetSource(&left.buffer);
        dsp.inAudio[1].SetSource(&right.buffer);
        std::vector<Control> controls;
        std::vector<const nd4::OutputBuffer*> outputs;
        const bool hasFm = setup(dsp, fm, controls, outputs);
        for (const Control& control : controls)
        {
            for (float extreme : kExtremes)
            {
                for (float fmValue : {0.0f, extreme})
                {
                    if (!hasFm && fmValue != 0.0f)
                    {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << rate << " Hz, "
                                                    << dsp.GetIONameById(reinterpret_cast<const char*>(control.cv) -
                                                                         reinterpret_cast<const char*>(&dsp))
                                                    << " = " << extreme << ", FM " << fmValue);
                    for (const Control& other : controls)
                    {
                        other.cv->value = other.knob;
                    }
                    dsp.Reset();
                    if (!Drive(dsp, rate, control, extreme, {&left, &right}, hasFm ? &fm : nullptr, fmValue, outputs))
                    {
                        return;
                    }
                }
            }
        }
    }
}

template <nd4::MicroResponse R>
void SweepMicro()
{
    using Dsp = nd4::MicroFilter<2, R>;
    Sweep<Dsp>(
        [](Dsp& dsp, Source& fm, std::vector<Control>& controls, std::vector<const nd4::OutputBuffer*>& outputs) {
            dsp.inFM.SetSource(&fm.buffer);
            // The harshest knob settings: highest Q, steepest slope, cutoff near the top.
            controls = {{&dsp.inCutoff, 6.0f, kClamp},
                        {&dsp.inQ, 6.643856f, kClamp},
                        {&dsp.inOutputTrim, 0.0f, kClamp * kMaxTrim},
                        {&dsp.inSlope, 2.0f, kClamp}};
            outputs = {&dsp.outAudio[0], &dsp.outAudio[1]};
            return true;
        });
}

} // namespace

TEST(FilterStability, MicroFiltersStayFiniteAndBounded)
{
    SweepMicro<nd4::MicroResponse::lowPass>();
    SweepMicro<nd4::MicroResponse::highPass>();
    SweepMicro<nd4::MicroResponse::bandPass>();
    SweepMicro<nd4::MicroResponse::notch>();
    SweepMicro<nd4::MicroResponse::allPass>();
}

TEST(FilterStability, EqualizerStaysFiniteAndBounded)
{
    using Dsp = nd4::EqFilter<2>;
    Sweep<Dsp>(
        [](Dsp& dsp, Source& fm, std::vector<Control>& controls, std::vector<const nd4::OutputBuffer*>& outputs) {
            dsp.inFM.SetSource(&fm.buffer);
            controls = {{&dsp.inCutoff, 6.0f, kClamp},
                        {&dsp.inQ, 5.643856f, kClamp},
                        {&dsp.inGain, 4.982892f, kClamp},
                        {&dsp.inOutputGain, 0.0f, kClamp * kMaxTrim},
                        {&dsp.inFilterType, 0.0f, kClamp}};
            outputs = {&dsp.outAudio[0], &dsp.outAudio[1]};
            return true;
        });
}

TEST(FilterStability, SplitterStaysFiniteAndBounded)
{
    using Dsp = nd4::ThreeBandSplitter<2, nd4::AnalogComputerLinkwitzRiley4<2>>;
    Sweep<Dsp>([](Dsp& dsp, Source&, std::vector<Control>& controls, std::vector<const nd4::OutputBuffer*>& outputs) {
        controls = {{&dsp.inLowMidFreq, -4.7094316f, kRetuneBound}, {&dsp.inMidHighFreq, 6.393856f, kRetuneBound}};
        outputs = {&dsp.outAudioLow[0], &dsp.outAudioLow[1],  &dsp.outAudioMid[0],
                   &dsp.outAudioMid[1], &dsp.outAudioHigh[0], &dsp.outAudioHigh[1]};
        return false;
    });
}

TEST(FilterStability, StereoUtilityStaysFiniteAndBounded)
{
    using Dsp = nd4::StereoUtil;
    // Width 4 on top of the crossover's retune transient.
    constexpr float kBound = 4.0f * kRetuneBound;
    Sweep<Dsp>([](Dsp& dsp, Source&, std::vector<Control>& controls, std::vector<const nd4::OutputBuffer*>& outputs) {
        controls = {{&dsp.inStereoWidth, 10.0f, kBound},
                    {&dsp.inSwap, 10.0f, kBound},
                    {&dsp.inBassMono, 0.93442446f, kBound},
                    {&dsp.inBalance, 5.0f, kBound},
                    {&dsp.inOutputTrim, 0.0f, kBound * kMaxTrim}};
        outputs = {&dsp.outAudio[0], &dsp.outAudio[1]};
        return false;
    });
}
