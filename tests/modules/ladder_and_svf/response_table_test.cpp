// The filters' sine responses beside those of the channels they were built from (reference_*), at 250 Hz, 1 kHz
// and 12 kHz, quiet (linear) and loud (into the clippers), over the settings that take different paths: the ladder
// at no, medium and high emphasis, the state-variable filter at low and high Q and with its input modulating its
// cutoff. Within 0.01 dB, or where a response is 90 dB down, within 1e-6 of the input (rounding of the order of an
// ulp of the signal); the table is printed so that a change shows what it moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "duredod4/modules/ladder_filter.h"
#include "duredod4/modules/state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"
#include "modules/ladder_and_svf/reference_ladder_filter.h"
#include "modules/ladder_and_svf/reference_state_variable_filter.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;
constexpr double kFrequencies[] = {250.0, 1000.0, 12000.0};
constexpr double kLargestDifferenceDb = 0.01;
constexpr double kLargestDifference = 1e-6; ///< of the input's amplitude

/** Prints one row: the setting, then per frequency and output the gain now and the reference gain, in dB. */
void PrintRow(const std::string& setting, const std::vector<double>& now, const std::vector<double>& before)
{
    std::printf("| %-34s |", setting.c_str());
    for (std::size_t k = 0; k < now.size(); ++k)
    {
        std::printf(" %7.2f / %7.2f |", Decibels(now[k]), Decibels(before[k]));
    }
    std::printf("\n");
}

void ExpectSameResponses(const std::vector<double>& now, const std::vector<double>& before)
{
    for (std::size_t k = 0; k < now.size(); ++k)
    {
        const double relative = before[k] * (std::pow(10.0, kLargestDifferenceDb / 20.0) - 1.0);
        EXPECT_NEAR(now[k], before[k], std::max(relative, kLargestDifference)) << "output " << k;
    }
}

} // namespace

TEST(ResponseTable, LadderAnswersAsItsReferenceChannel)
{
    struct Setting
    {
        float emphasis;
        float amplitude;
    };
    const Setting settings[] = {{0.0f, 0.15f}, {5.0f, 0.15f}, {9.0f, 0.15f},
                                {0.0f, 10.0f}, {5.0f, 10.0f}, {9.0f, 10.0f}};
    std::printf("| ladder: outAudio (24 dB), outFilter6; now / before (dB) |\n");
    for (const Setting& s : settings)
    {
        for (double hz : kFrequencies)
        {
            const std::string name = "emphasis " + std::to_string(s.emphasis).substr(0, 4) + ", " +
                                     std::to_string(s.amplitude).substr(0, 5) + " V, " +
                                     std::to_string(static_cast<int>(hz)) + " Hz";
            SCOPED_TRACE(name);
            nd4::LadderFilter now(kRate);
            nd4::reference::LadderFilter before(kRate);
            const auto set = [&](auto& f) {
                f.inCutoff.value = 2.0f;
                f.inEmphasis.value = s.emphasis;
            };
            set(now);
            set(before);
            const std::vector<double> gainsNow =
                SineGains(now, now.inAudio, {&now.outAudio, &now.outFilter6}, hz, s.amplitude);
            const std::vector<double> gainsBefore =
                SineGains(before, before.inAudio, {&before.outAudio, &before.outFilter6}, hz, s.amplitude);
            PrintRow(name, gainsNow, gainsBefore);
            ExpectSameResponses(gainsNow, gainsBefore);
        }
    }
}

TEST(ResponseTable, StateVariableFilterAnswersAsItsReferenceChannel)
{
    struct Setting
    {
        float q;
        float selfModulation;
        float amplitude;
    };
    const Setting settings[] = {{1.0f, 0.0f, 1.0f}, {4.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 30.0f}, {1.0f, 3.0f, 5.0f}};
    std::printf("| state-variable filter: outAudio (low + high), outLowpass, outBandpass; now / before (dB) |\n");
    for (const Setting& s : settings)
    {
        for (double hz : kFrequencies)
        {
            const std::string name = "Q " + std::to_string(s.q).substr(0, 3) + ", self-mod " +
                                     std::to_string(s.selfModulation).substr(0, 3) + ", " +
                                     std::to_string(s.amplitude).substr(0, 4) + " V, " +
                                     std::to_string(static_cast<int>(hz)) + " Hz";
            SCOPED_TRACE(name);
            nd4::StateVariableFilter now(kRate);
            nd4::reference::StateVariableFilter before(kRate);
            const auto set = [&](auto& f) {
                f.inCutoff.value = 2.0f;
                f.inQ.value = s.q;
                f.inLPHPMix.value = 5.0f;
                f.inSelfModulation.value = s.selfModulation;
            };
            set(now);
            set(before);
            const std::vector<double> gainsNow =
                SineGains(now, now.inAudio, {&now.outAudio, &now.outLowpass, &now.outBandpass}, hz, s.amplitude);
            const std::vector<double> gainsBefore = SineGains(
                before, before.inAudio, {&before.outAudio, &before.outLowpass, &before.outBandpass}, hz, s.amplitude);
            PrintRow(name, gainsNow, gainsBefore);
            ExpectSameResponses(gainsNow, gainsBefore);
        }
    }
}
