#pragma once

// Plug-in side of one VST 2.4 instance, with the 2.x requests: events, pins, names, capabilities, bypass,
// vendor extensions and editor keys.

#include "platform/vst2/audio_effect.h"

#include <cstddef>

/** AudioEffect with the 2.x requests decoded. The defaults describe a plug-in that supports none of them:
    every query answers 0 or false, except that every parameter can be automated, the category follows the synth
    flag (kPlugCategSynth or kPlugCategUnknown) and the interface version is kVstVersion. resume() asks the host
    for MIDI when the instance is a synth or answers canDo("receiveVstMidiEvent") with 1.

    Arguments pass through unchanged, except for effEditKeyDown and effEditKeyUp, whose index, value and opt
    become a VstKeyCode (opt outside 0 to 255 gives modifier 0). */
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    void resume() override;

    // ---- Host to plug-in ----------------------------------------------------------------------------------

    /** Events for the next processed block, on the audio thread; events may be null. */
    virtual VstInt32 processEvents(VstEvents* events)
    {
        (void)events;
        return 0;
    }
    virtual bool canParameterBeAutomated(VstInt32 index)
    {
        (void)index;
        return true;
    }
    /** text may be null: the host then only asks whether text input is supported. */
    virtual bool string2parameter(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
    {
        (void)category;
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual VstPlugCategory getPlugCategory();
    virtual bool setBypass(bool onOff)
    {
        (void)onOff;
        return false;
    }
    virtual bool getEffectName(char* name)
    {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text)
    {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text)
    {
        (void)text;
        return false;
    }
    virtual VstInt32 getVendorVersion() { return 0; }
    /** Requests private to a vendor; all four arguments arrive as the host sent them. */
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        (void)index;
        (void)value;
        (void)ptr;
        (void)opt;
        return 0;
    }
    /** 1: can do, -1: cannot, 0: does not know. */
    virtual VstInt32 canDo(char* text)
    {
        (void)text;
        return 0;
    }
    /** Samples of sound after the input stops; 0: the host's default, 1: none. */
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    virtual bool setProcessPrecision(VstInt32 precision)
    {
        (void)precision;
        return false;
    }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual VstInt32 setTotalSampleToProcess(VstInt32 value) { return value; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // ---- Set-up of what the host sees ---------------------------------------------------------------------

    void isSynth(bool state = true) noexcept { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) noexcept { setFlag(effFlagsNoSoundInStop, state); }

    // ---- Plug-in to host ----------------------------------------------------------------------------------

    /** Asks the host to send MIDI events. */
    void wantEvents(VstInt32 filter = 1);
    /** The host's transport for the current block, or null; filter is a set of VstTimeInfoFlags wanted valid. */
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    VstInt32 getCurrentProcessLevel();
    VstInt32 getAutomationState();
    bool sendVstEventsToHost(VstEvents* events);
    /** Tells the host that numInputs, numOutputs or initialDelay changed. */
    bool ioChanged();
    bool updateDisplay();
    bool sizeWindow(VstInt32 width, VstInt32 height);
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    /** Writes at most kVstMaxVendorStrLen - 1 characters and a zero; false (and an empty text) when the host
        gives no name. */
    bool getHostVendorString(char* text);
    /** Writes at most kVstMaxProductStrLen - 1 characters and a zero; false (and an empty text) when the host
        gives no name. */
    bool getHostProductString(char* text);
    VstInt32 getHostVendorVersion();
    VstIntPtr hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
    /** Non-zero when the host supports the capability named by text. */
    VstInt32 canHostDo(char* text);

private:
    static constexpr std::size_t kHostNameScratchSize = 256;
    bool askHostForName(VstInt32 opcode, char* text, std::size_t bufferSize);
};
