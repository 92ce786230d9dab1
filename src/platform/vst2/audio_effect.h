#pragma once

// Plug-in side of one VST 2.4 instance, version 1.0 requests.

#include "platform/vst2/vst2_abi.h"

#include <atomic>

class AEffEditor;

/** One plug-in instance as a host sees it.

    The constructor fills the AEffect that getAeffect() hands to the host; its object field points back here and
    its entry points forward to the virtual operations below. Defaults are those of a plug-in with one input, two
    outputs, the id 'NoEf', version 1, 44100 Hz and blocks of 1024 samples, until the subclass says otherwise.

    effClose deletes the instance (after close()), so instances are always made with new. The instance owns the
    editor handed to setEditor and deletes it in its destructor; a subclass that must tear its editor down
    earlier deletes it itself and sets `editor` to null.

    Requests whose text or record argument is null are answered with 0 without calling the virtual operation,
    so overrides may write through their pointer arguments. Exceptions never leave an entry point: the host sees
    0 and the message goes to the standard error stream. */
class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    /** The structure to return from the plug-in's entry point. */
    AEffect* getAeffect() noexcept { return &cEffect; }

    /** Decodes one host request and calls the matching operation; unknown opcodes answer 0. */
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // ---- Host to plug-in ----------------------------------------------------------------------------------

    virtual void open() {}
    virtual void close() {}
    /** effClose arrived while one of the instance's own editor requests is still running (a nested loop of the
        plug-in gave the host that time). The instance is closed and deleted once that request has returned;
        this ends whatever keeps it running. */
    virtual void closeRequestedInsideEditorRequest() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }

    /** Only program numbers below numPrograms reach setProgram. */
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { *name = '\0'; }

    /** Called from any host thread, the audio thread included. */
    virtual void setParameter(VstInt32 index, float value) noexcept
    {
        (void)index;
        (void)value;
    }
    virtual float getParameter(VstInt32 index) noexcept
    {
        (void)index;
        return 0.0f;
    }
    virtual void getParameterLabel(VstInt32 index, char* label)
    {
        (void)index;
        *label = '\0';
    }
    virtual void getParameterDisplay(VstInt32 index, char* text)
    {
        (void)index;
        *text = '\0';
    }
    virtual void getParameterName(VstInt32 index, char* text)
    {
        (void)index;
        *text = '\0';
    }

    /** The state as bytes the plug-in keeps alive until the next call; returns the byte count. */
    virtual VstInt32 getChunk(void** data, bool isPreset)
    {
        (void)data;
        (void)isPreset;
        return 0;
    }
    /** Restores a state from getChunk; byteSize is at least 1 and data is not null. */
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset)
    {
        (void)data;
        (void)byteSize;
        (void)isPreset;
        return 0;
    }

    /** Renders one block on the audio thread, replacing the outputs. */
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) noexcept
    {
        (void)inputs;
        (void)outputs;
        (void)sampleFrames;
    }

    // ---- Set-up of what the host sees ---------------------------------------------------------------------

    void setUniqueID(VstInt32 id) noexcept { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) noexcept { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) noexcept { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) noexcept { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) noexcept { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) noexcept { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) noexcept { setFlag(effFlagsProgramChunks, state); }

    /** Takes ownership of the editor (deleting any previous one) and sets or clears effFlagsHasEditor. */
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() noexcept { return editor; }

    float getSampleRate() const noexcept { return sampleRate; }
    VstInt32 getBlockSize() const noexcept { return blockSize; }

    // ---- Plug-in to host ----------------------------------------------------------------------------------

    /** The host's interface version, 1 when it does not say. */
    VstInt32 getMasterVersion();
    /** The id a shell host wants the instance under construction to take. */
    VstInt32 getCurrentUniqueId();
    void masterIdle();

    // ---- Entry bookkeeping (used by the dispatcher entry only) ----------------------------------------------

    /** Editor requests (effEdit...) run on the host's user-interface thread; effClose waits while one runs. */
    int editorRequestDepth = 0;
    /** Set once the host closed the instance: from then on the host is not called back. */
    std::atomic<bool> closeAfterEditorRequests{false};
    /** Sets the value and tells the host, which records it as automation. */
    void setParameterAutomated(VstInt32 index, float value);

protected:
    /** Sends one request to the host; 0 when there is no host callback. */
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    void setFlag(VstInt32 flag, bool state) noexcept
    {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect{};
};

/** Made by each plug-in library: a new instance for the host behind audioMaster, or null. Called by the
    library's entry point, which also turns an exception into a null answer. */
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
