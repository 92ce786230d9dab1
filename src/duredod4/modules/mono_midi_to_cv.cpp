/*
 * Runs a note allocator and a voltage converter as one module. Each block the incoming MIDI source
 * is handed to the allocator, whose output feeds the converter, and the converter's results are
 * then copied to this module's ports and LEDs. Rate changes, resets and settings are passed
 * inwards.
 */
#include "duredod4/modules/mono_midi_to_cv.h"

namespace nd4
{

namespace
{

constexpr float kVelocityLedOffset = 5.0f;

void FollowRate(ModuleBase& embedded, float rate)
{
    if (embedded.sampleRate != rate)
    {
        embedded.SetSampleRate(rate);
    }
}

} // namespace

MonoMidiToCV::MonoMidiToCV(float rate) : Module<MonoMidiToCV>(rate), _allocator(rate), _converter(rate)
{
    // This link is made once and stays valid because both objects are members with the same
    // lifetime.
    _converter.inMidi.source = &_allocator.outMidi;
}

void MonoMidiToCV::ProcessBlock(std::size_t frames) noexcept
{
    _allocator.inMidi.source = inMidi.source;
    // The allocator must run first, or the converter would read events not yet updated for this
    // block.
    _allocator.ProcessBlock(frames);
    _converter.ProcessBlock(frames);

    outGate.value = _converter.outGate.value;
    outTrig.value = _converter.outTrig.value;
    outRelease.value = _converter.outRelease.value;
    outPitch.value = _converter.outPitch.value;
    outNote.value = _converter.outNote.value;
    outPitchBend.value = _converter.outPitchBend.value;
    outVelocity.value = _converter.outVelocity.value;
    outCV1.value = _converter.outCV1.value;
    outCV2.value = _converter.outCV2.value;

    outGateLed.Update(outGate.value);
    outTrigLed.Update(outTrig.value);
    outReleaseLed.Update(outRelease.value);
    outCV1Led.Update(outCV1.value);
    outCV2Led.Update(outCV2.value);
    // The offset lifts the bipolar velocity voltage into the LED's range: velocity 64 gives 0 V
    // and shows 5, 127 gives 5 V and shows 10.
    outVelocityLed.Update(outVelocity.value + kVelocityLedOffset);
}

void MonoMidiToCV::PrepareForSampleRate()
{
    FollowRate(_allocator, sampleRate);
    FollowRate(_converter, sampleRate);
}

void MonoMidiToCV::ResetState()
{
    _allocator.Reset();
    _converter.Reset();
}

void MonoMidiToCV::SetMidiSettings(float pitchBendRange, std::uint8_t source1, std::uint8_t source2) noexcept
{
    _converter.SetPitchBendRange(pitchBendRange);
    _converter.SetControllerSources(source1, source2);
}

} // namespace nd4
