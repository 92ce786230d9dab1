/*
 * Adds the 2.x requests on top of AudioEffect and wraps the matching calls to the host. The
 * overriding dispatcher sees each opcode first, unpacks its arguments, calls a virtual operation
 * and turns a bool answer into 1 or 0; opcodes it does not list go on to the base dispatcher. The
 * wrappers in the second half go through callHost, so without a callback, or once the host has
 * closed the instance, they get 0, which reads as false, null or an empty name.
 */
#include "platform/vst2/audio_effect_x.h"

#include "platform/vst2/aeff_editor.h"

namespace
{

// The modifier byte of a key request travels as a float; anything outside a byte carries no modifier.
unsigned char modifierByte(float opt) noexcept
{
    // The range test comes first because converting a float that does not fit the byte is
    // undefined. 255.9 gives 255, while -1, 256 and NaN give 0; NaN fails both comparisons.
    return opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
}

VstKeyCode keyCodeOf(VstInt32 index, VstIntPtr value, float opt) noexcept
{
    // Only the low eight bits of value are kept, so 321 becomes 65.
    return VstKeyCode{index, static_cast<unsigned char>(value), modifierByte(opt)};
}

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Both pointers are views of the same ptr; which one is meaningful depends on the opcode, so
    // each is used only in the cases that expect it.
    auto* text = static_cast<char*>(ptr);
    auto* pin = static_cast<VstPinProperties*>(ptr);

    switch (opcode)
    {
    case effProcessEvents:
        // A null list is passed on, so an override of processEvents must test for it.
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category travels in value and the program number in index, hence the swapped order.
        return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return pin != nullptr && getInputProperties(index, pin) ? 1 : 0;
    case effGetOutputProperties:
        return pin != nullptr && getOutputProperties(index, pin) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // Passed on as a number because the answer has three states; reducing it to a bool would
        // turn -1, cannot, into a yes.
        return text != nullptr ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();

    case effEditKeyDown:
        // The base dispatcher has no case for key requests, so without an editor they are answered
        // here with 0, meaning the key was not used.
        if (editor != nullptr)
        {
            VstKeyCode key = keyCodeOf(index, value, opt);
            return editor->onKeyDown(key) ? 1 : 0;
        }
        return 0;
    case effEditKeyUp:
        if (editor != nullptr)
        {
            VstKeyCode key = keyCodeOf(index, value, opt);
            return editor->onKeyUp(key) ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;

    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(static_cast<VstInt32>(value));
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();

    default:
        // effOpen, effClose, the program, parameter and chunk requests and the remaining editor
        // requests end here. effClose deletes this object inside the call, so nothing may follow
        // it but the return.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Reached when the host sends effMainsChanged with a non-zero value, so the request for MIDI is
// repeated at each switch-on. A subclass that overrides resume() has to call this one to keep it.
void AudioEffectX::resume()
{
    // canDo takes a non-const char pointer, so the name is copied into a local array; a string
    // literal cannot be passed there.
    char midiCapability[] = "receiveVstMidiEvent";
    // The comparison is with exactly 1, since -1 means the plug-in cannot. For a synth, canDo is
    // not asked at all.
    if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(midiCapability) == 1)
    {
        wantEvents();
    }
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    // The filter goes in the value argument; index is unused and stays 0.
    callHost(audioMasterWantMidi, 0, filter);
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host answers with an address carried in an integer. An answer of 0 becomes a null
    // pointer, so callers must test it before reading.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as success here, whereas the wrappers below accept any
    // non-zero one.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // Width travels as index and height as value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // The caller's buffer must hold kVstMaxVendorStrLen bytes, including the zero at the end.
    return askHostForName(audioMasterGetVendorString, text, kVstMaxVendorStrLen);
}

bool AudioEffectX::getHostProductString(char* text)
{
    return askHostForName(audioMasterGetProductString, text, kVstMaxProductStrLen);
}

// Hosts disagree on how long these names may be, so the host writes into a roomy buffer of ours and the caller
// gets at most bufferSize - 1 characters.
bool AudioEffectX::askHostForName(VstInt32 opcode, char* text, std::size_t bufferSize)
{
    char answer[kHostNameScratchSize] = {};
    const bool answered = callHost(opcode, 0, 0, answer) != 0;
    // The host may have filled the buffer without ending the text. Forcing the last byte to zero
    // bounds the copy: 256 bytes without a zero are read as 255 characters.
    answer[kHostNameScratchSize - 1] = '\0';
    // When the host answers 0, whatever it wrote is dropped and the caller gets an empty text. The
    // limit of bufferSize - 1 leaves room for the zero.
    copyVstString(text, answered ? answer : "", bufferSize - 1);
    return answered;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // All arguments and the answer pass through unchanged, since their meaning is between the
    // plug-in and that host.
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}
