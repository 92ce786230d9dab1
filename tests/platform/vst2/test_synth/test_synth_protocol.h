#pragma once

// What the test synth plug-in promises its test hosts: identity, parameters, state layout and the
// vendor-specific probes through which a test looks inside the library.

#include "platform/vst2/vst2_abi.h"

namespace kx4::vst2::test
{

inline constexpr VstInt32 kTestSynthId = CCONST('V', 't', 'S', 'n');
inline constexpr char kTestSynthName[] = "Voltarium Test Synth";
inline constexpr char kTestSynthVendor[] = "Voltarium Tests";
inline constexpr VstInt32 kTestSynthVendorVersion = 0x010203;
inline constexpr VstInt32 kTestSynthEditorWidth = 320;
inline constexpr VstInt32 kTestSynthEditorHeight = 200;

/** Parameters: 0 "Gain" (output level, default 0.5), 1 "Tune" (-12 to +12 semitones, default 0.5 = 0). */
enum TestSynthParameter : VstInt32
{
    kGainParameter = 0,
    kTuneParameter = 1,
    kTestSynthParameterCount = 2,
};

/** The state chunk: exactly these bytes. */
struct TestSynthState
{
    VstInt32 magic = CCONST('T', 's', 'S', 't');
    float gain = 0.5f;
    float tune = 0.5f;
};

/** effVendorSpecific with this index writes the request's own arguments into an EchoRecord at ptr; answers 1. */
inline constexpr VstInt32 kEchoRequest = CCONST('E', 'c', 'h', 'o');

struct EchoRecord
{
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

/** effVendorSpecific with this index and a Probe as value answers the probe. */
inline constexpr VstInt32 kProbeRequest = CCONST('P', 'r', 'b', 'e');

enum Probe : VstIntPtr
{
    kMessagesDispatched = 1,    // messages of the plug-in's JUCE delivered so far (one is posted at construction)
    kPostMessage = 2,           // posts one message; answers 1
    kTimerTicks = 3,            // ticks of the editor's JUCE timer so far
    kMessageManager = 4,        // address of the plug-in's JUCE MessageManager
    kCallerIsMessageThread = 5, // 1 when the calling thread is the plug-in's JUCE message thread
    kStallMessageThread = 6,    // posts a message that never returns, as a thread stuck on a display lock; answers 1
    kMessageThreadStalled = 7,  // 1 once that message runs
};

} // namespace kx4::vst2::test
