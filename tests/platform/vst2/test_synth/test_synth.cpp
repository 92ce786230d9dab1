/*
 * Renders one sine voice from queued MIDI notes and lets a test look at the JUCE library running
 * inside the plug-in. processEvents fills a fixed queue and the next processReplacing drains it;
 * the two share that queue without a lock, so they must take turns. Parameters are atomics and may
 * be set while a block renders. Message and timer counters are raised by JUCE callbacks and read
 * back through vendorSpecific.
 */
#include "platform/vst2/test_synth/test_synth.h"

#include "platform/vst2/test_synth/test_synth_editor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

namespace kx4::vst2::test
{

TestSynth::TestSynth(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kTestSynthParameterCount)
{
    parameters_[kGainParameter].store(0.5f);
    parameters_[kTuneParameter].store(0.5f);
    copyVstString(programName_.data(), "Init", kVstMaxProgNameLen);

    setUniqueID(kTestSynthId);
    setNumInputs(0);
    setNumOutputs(2);
    isSynth();
    canProcessReplacing();
    programsAreChunks();
    setEditor(new TestSynthEditor(this, timerTicks_));

    // Proves to the tests that the library's own message loop runs while no editor is open.
    postCountedMessage();
}

void TestSynth::postCountedMessage()
{
    // The lambda holds its own reference to the counter and none to the synth, so a message
    // delivered after the synth is gone still has a counter to raise.
    juce::MessageManager::callAsync([counter = messagesDispatched_] { counter->fetch_add(1); });
}

void TestSynth::setParameter(VstInt32 index, float value) noexcept
{
    if (index >= 0 && index < kTestSynthParameterCount)
    {
        parameters_[static_cast<std::size_t>(index)].store(value);
    }
}

float TestSynth::getParameter(VstInt32 index) noexcept
{
    return index >= 0 && index < kTestSynthParameterCount ? parameters_[static_cast<std::size_t>(index)].load() : 0.0f;
}

void TestSynth::getParameterName(VstInt32 index, char* text)
{
    copyVstString(text, index == kGainParameter ? "Gain" : index == kTuneParameter ? "Tune" : "", kVstMaxParamStrLen);
}

void TestSynth::getParameterDisplay(VstInt32 index, char* text)
{
    char display[32] = {};
    if (index == kGainParameter)
    {
        std::snprintf(display, sizeof display, "%.0f%%", getParameter(index) * 100.0f);
    }
    else if (index == kTuneParameter)
    {
        // The range 0 to 1 maps to -12 to +12: 0.75 gives (0.75 - 0.5) * 24, shown as "+6.0".
        std::snprintf(display, sizeof display, "%+.1f", (getParameter(index) - 0.5f) * 24.0f);
    }
    copyVstString(text, display, kVstMaxParamStrLen);
}

void TestSynth::getParameterLabel(VstInt32 index, char* label)
{
    copyVstString(label, index == kTuneParameter ? "st" : "", kVstMaxParamStrLen);
}

void TestSynth::setProgramName(char* name)
{
    copyVstString(programName_.data(), name, kVstMaxProgNameLen);
}

void TestSynth::getProgramName(char* name)
{
    copyVstString(name, programName_.data(), kVstMaxProgNameLen);
}

VstInt32 TestSynth::getChunk(void** data, bool)
{
    // The host reads the state through the pointer after this call returns, so it has to be a
    // member; the next getChunk overwrites it.
    chunk_.gain = getParameter(kGainParameter);
    chunk_.tune = getParameter(kTuneParameter);
    *data = &chunk_;
    return static_cast<VstInt32>(sizeof chunk_);
}

VstInt32 TestSynth::setChunk(void* data, VstInt32 byteSize, bool)
{
    TestSynthState state;
    // The exact size is required before the copy and the magic before the first store, so a
    // refused chunk leaves both parameters unchanged.
    if (byteSize != static_cast<VstInt32>(sizeof state))
    {
        return 0;
    }
    std::memcpy(&state, data, sizeof state);
    if (state.magic != TestSynthState{}.magic)
    {
        return 0;
    }
    setParameter(kGainParameter, state.gain);
    setParameter(kTuneParameter, state.tune);
    return byteSize;
}

VstInt32 TestSynth::processEvents(VstEvents* events)
{
    // A new list replaces one that was not rendered yet. MIDI events past the first 256 are
    // dropped.
    numEvents_ = 0;
    if (events == nullptr)
    {
        return 1;
    }
    for (VstInt32 i = 0; i < events->numEvents && numEvents_ < kMaxEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
        {
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        events_[numEvents_++] = {midi->deltaFrames, midi->midiData[0], midi->midiData[1], midi->midiData[2]};
    }
    return 1;
}

void TestSynth::apply(const NoteEvent& event) noexcept
{
    const int type = event.status & 0xF0;
    // A note-on with velocity 0 counts as a note-off. With one voice the latest note wins: after
    // 60 and then 64, releasing 60 changes nothing, and releasing 64 gives silence, not 60 again.
    if (type == 0x90 && event.velocity > 0)
    {
        note_ = event.note;
        velocity_ = static_cast<float>(event.velocity) / 127.0f;
    }
    else if ((type == 0x80 || type == 0x90) && event.note == note_)
    {
        note_ = -1;
    }
}

void TestSynth::processReplacing(float**, float** outputs, VstInt32 sampleFrames) noexcept
{
    const float gain = getParameter(kGainParameter);
    const double semitones = (getParameter(kTuneParameter) - 0.5) * 24.0;
    std::size_t nextEvent = 0;

    for (VstInt32 frame = 0; frame < sampleFrames; ++frame)
    {
        // Relies on the queue being in ascending frame order, since a later event at the front
        // holds back those behind it.
        while (nextEvent < numEvents_ && events_[nextEvent].frame <= frame)
        {
            apply(events_[nextEvent++]);
        }
        float sample = 0.0f;
        if (note_ >= 0)
        {
            // Note 69 is 440 Hz and 12 semitones double it: note 69 with Tune at 1.0 gives 880 Hz.
            const double frequency = 440.0 * std::exp2((note_ - 69 + semitones) / 12.0);
            sample = gain * velocity_ * static_cast<float>(std::sin(phase_));
            // Kept within one turn so that the sine does not lose precision in long notes; as a
            // member it carries the wave on across blocks.
            phase_ = std::fmod(phase_ + 2.0 * std::numbers::pi * frequency / getSampleRate(), 2.0 * std::numbers::pi);
        }
        outputs[0][frame] = sample;
        outputs[1][frame] = sample;
    }
    // Events at or past the end of the block are applied now, or a late note-off would be lost
    // when the queue is emptied.
    while (nextEvent < numEvents_)
    {
        apply(events_[nextEvent++]);
    }
    numEvents_ = 0;
}

bool TestSynth::getEffectName(char* name)
{
    copyVstString(name, kTestSynthName, kVstMaxEffectNameLen);
    return true;
}

bool TestSynth::getVendorString(char* text)
{
    copyVstString(text, kTestSynthVendor, kVstMaxVendorStrLen);
    return true;
}

bool TestSynth::getProductString(char* text)
{
    copyVstString(text, kTestSynthName, kVstMaxProductStrLen);
    return true;
}

VstInt32 TestSynth::getVendorVersion()
{
    return kTestSynthVendorVersion;
}

VstInt32 TestSynth::canDo(char* text)
{
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
    {
        return 1;
    }
    return AudioEffectX::canDo(text);
}

namespace
{
// One flag shared by the instances in this library; once set, nothing sets it back.
std::atomic<bool>& messageThreadStalled()
{
    static std::atomic<bool> stalled{false};
    return stalled;
}
} // namespace

VstIntPtr TestSynth::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (index == kEchoRequest)
    {
        if (ptr == nullptr)
        {
            return 0;
        }
        *static_cast<EchoRecord*>(ptr) = {index, value, opt};
        return 1;
    }
    if (index != kProbeRequest)
    {
        return AudioEffectX::vendorSpecific(index, value, ptr, opt);
    }
    switch (value)
    {
    case kMessagesDispatched:
        return messagesDispatched_->load();
    case kPostMessage:
        postCountedMessage();
        return 1;
    case kTimerTicks:
        return timerTicks_.load();
    case kMessageManager:
        // Asking must not create a MessageManager, or the probe would change what it reports.
        return reinterpret_cast<VstIntPtr>(juce::MessageManager::getInstanceWithoutCreating());
    case kCallerIsMessageThread:
        return juce::MessageManager::existsAndIsCurrentThread() ? 1 : 0;
    case kStallMessageThread:
        // This never gives the message thread back, so messages posted later are not delivered.
        // The flag is stored first, as nothing after the loop runs.
        juce::MessageManager::callAsync([] {
            messageThreadStalled().store(true);
            for (;;)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        return 1;
    case kMessageThreadStalled:
        return messageThreadStalled().load() ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace kx4::vst2::test

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new kx4::vst2::test::TestSynth(audioMaster);
}
