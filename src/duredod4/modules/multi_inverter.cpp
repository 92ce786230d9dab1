/*
 * Reads three control inputs once per block, writes their inverted values and shows both sides on
 * LEDs, then negates the audio input sample by sample. The control part runs whether or not audio
 * is connected.
 */
#include "duredod4/modules/multi_inverter.h"

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{

void MultiInverter::ProcessBlock(std::size_t frames) noexcept
{
    const float g = inGate.Read();
    const float e = inEnv.Read();
    const float l = inLFO.Read();
    const bool gate = g >= kGateThreshold;

    outGate.value = gate ? 0.0f : kTriggerPulse;
    outEnv.value = kCvRangeHigh - e;
    outLFO.value = -l;

    // The LED update limits every target to 0..10, which also drops the wrong half of each split LFO.
    outInGateLed.Update(gate ? kTriggerPulse : 0.0f);
    outInEnvLed.Update(e);
    // With an LFO at 3 V the lifted input LED aims at 8, its positive half at 6 and its negative
    // half at -6, which is limited to 0; the output LEDs mirror this with 2, 0 and 6.
    outInLFOLed.Update(5.0f + l);
    outInLFOPosLed.Update(2.0f * l);
    outInLFONegLed.Update(-2.0f * l);
    outOutGateLed.Update(gate ? 0.0f : kTriggerPulse);
    outOutEnvLed.Update(kCvRangeHigh - e);
    outOutLFOLed.Update(5.0f - l);
    outOutLFOPosLed.Update(-2.0f * l);
    outOutLFONegLed.Update(2.0f * l);

    if (!inAudio.IsAudioConnected())
    {
        // Silence is written before leaving so that old samples do not stay in the output.
        outAudio.WriteSilence(frames);
        return;
    }
    const float* in = inAudio.Samples();
    for (std::size_t i = 0; i < frames; ++i)
    {
        outAudio.samples[i] = -in[i];
    }
    outAudio.MarkWritten();
}

} // namespace nd4
