// Alias energy of the band-limited waveforms: one second of a 5 kHz note, windowed and transformed. Every
// component that is not a harmonic of the note below half the rate is an alias.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "duredod4/modules/classic_oscillator.h"
#include "duredod4/modules/compact_oscillator.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

constexpr double kNoteHz = 5000.0;
// Half-width of the band kept around each harmonic: the window's main lobe is +-4 Hz over one second.
constexpr double kHarmonicBandHz = 10.0;

float NoteVolts()
{
    return static_cast<float>(std::log2(kNoteHz / 261.62558));
}

/** Strongest alias (below `below` hertz) relative to the fundamental f0, in dB. */
double AliasLevel(const std::vector<float>& x, float rate, double f0 = kNoteHz, double below = 1e9)
{
    const Spectrum spectrum(std::vector<float>(x.begin() + 2, x.end()), rate);
    return Decibels(spectrum.StrongestAlias(f0, kHarmonicBandHz, below) / spectrum.PeakNear(f0, kHarmonicBandHz));
}

struct Waveform
{
    std::string name;
    std::function<std::vector<float>(float rate)> render;
    double fundamentalHz;
    // Every alias below the note (folded far from the harmonics, where it is heard most) and every alias
    // anywhere must stay this far below the fundamental, in dB.
    double boundBelowNoteDb;
    double boundAnywhereDb;
};

std::vector<float> Compact(float rate, float shape)
{
    nd4::CompactOscillator dsp(rate);
    dsp.inFrequency.value = NoteVolts();
    dsp.inWaveshape.value = shape;
    return Render(dsp, dsp.outAudio, static_cast<std::size_t>(rate) + 2);
}

std::vector<float> Classic(float rate, nd4::OutputBuffer nd4::ClassicOscillator::*output, float pw = 5.0f)
{
    nd4::ClassicOscillator dsp(rate);
    dsp.inFrequency.value = NoteVolts();
    dsp.inPulseWidth.value = pw;
    return Render(dsp, dsp.*output, static_cast<std::size_t>(rate) + 2);
}

/** The same sawtooth without any band-limiting: what the bound must reject. */
std::vector<float> NaiveSaw(float rate)
{
    std::vector<float> x;
    double phase = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate) + 2; ++i)
    {
        x.push_back(static_cast<float>(5.0 * (2.0 * phase - 1.0)));
        phase += kNoteHz / rate;
        phase -= std::floor(phase);
    }
    return x;
}

} // namespace

TEST(BandLimiting, EveryAliasOfAFiveKilohertzNoteStaysFarBelowTheFundamental)
{
    // A naive sawtooth measures about -18 dB below the note and -14 dB anywhere at both rates; the two-point
    // corrections bring the steps to below -50 dB and -20 dB, the kinks of the triangle further.
    const std::vector<Waveform> waveforms = {
        {"compact saw", [](float r) { return Compact(r, 0.0f); }, kNoteHz, -50.0, -20.0},
        {"compact pulse mix", [](float r) { return Compact(r, 5.0f); }, kNoteHz, -50.0, -20.0},
        {"compact square", [](float r) { return Compact(r, 10.0f); }, kNoteHz, -50.0, -20.0},
        {"classic saw", [](float r) { return Classic(r, &nd4::ClassicOscillator::outSaw); }, kNoteHz, -50.0, -20.0},
        {"classic square", [](float r) { return Classic(r, &nd4::ClassicOscillator::outRect); }, kNoteHz, -50.0, -20.0},
        {"classic pulse", [](float r) { return Classic(r, &nd4::ClassicOscillator::outRect, 2.0f); }, kNoteHz, -50.0,
         -20.0},
        {"classic sub", [](float r) { return Classic(r, &nd4::ClassicOscillator::outSub); }, kNoteHz / 2, -50.0, -20.0},
        {"classic triangle", [](float r) { return Classic(r, &nd4::ClassicOscillator::outTri); }, kNoteHz, -70.0,
         -30.0},
        {"classic sine", [](float r) { return Classic(r, &nd4::ClassicOscillator::outSine); }, kNoteHz, -90.0, -90.0},
    };
    for (float rate : kRates)
    {
        for (const Waveform& w : waveforms)
        {
            SCOPED_TRACE(testing::Message() << w.name << " at " << rate << " Hz");
            const std::vector<float> x = w.render(rate);
            EXPECT_LT(AliasLevel(x, rate, w.fundamentalHz, kNoteHz), w.boundBelowNoteDb);
            EXPECT_LT(AliasLevel(x, rate, w.fundamentalHz), w.boundAnywhereDb);
        }
        const std::vector<float> naive = NaiveSaw(rate);
        EXPECT_GT(AliasLevel(naive, rate, kNoteHz, kNoteHz), -50.0);
        EXPECT_GT(AliasLevel(naive, rate), -20.0);
    }
}
