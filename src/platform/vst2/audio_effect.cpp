/*
 * Turns the host's C-style calls into virtual calls on one plug-in object. The constructor puts
 * free functions into cEffect and stores the object's address there, so an entry can find its
 * instance again. Opcode requests go through dispatchEntry, which counts running editor requests
 * and catches exceptions, and then reach the virtual dispatcher; audio and parameter calls go
 * straight to the matching operation. Calls in the other direction pass through callHost. A close
 * that arrives inside an editor request only sets closeAfterEditorRequests, which also silences
 * callHost, and the object is deleted when the outermost editor request returns.
 */
#include "platform/vst2/audio_effect.h"

#include "platform/os/os_log.h"
#include "platform/vst2/aeff_editor.h"

#include <exception>
#include <limits>

namespace
{

// The cast is valid because the constructor stored this as an AudioEffect pointer; storing a
// pointer to a subclass instead could give a different address. Null comes back for a null effect
// or a null object field, so callers test the result.
AudioEffect* instanceOf(AEffect* effect) noexcept
{
    return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// The opcodes listed here raise editorRequestDepth while they run, so a close arriving during one
// of them is postponed. Other opcodes run uncounted.
bool isEditorRequest(VstInt32 opcode) noexcept
{
    switch (opcode)
    {
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
        return true;
    default:
        return false;
    }
}

/** Runs one request of the host for the opcode; an exception ends as a message. Nothing may unwind into the
    host: it may not be C++, and it could not recover anyway. */
template <typename Request>
VstIntPtr guarded(VstInt32 opcode, Request&& request) noexcept
{
    // The function is noexcept, so an exception that got past these handlers would end the whole
    // process.
    try
    {
        return request();
    }
    catch (const std::exception& error)
    {
        kx4::os::LogText("VST2 request %d failed: %s\n", static_cast<int>(opcode), error.what());
    }
    catch (...)
    {
        kx4::os::LogText("VST2 request %d failed with an unknown exception\n", static_cast<int>(opcode));
    }
    return 0;
}

VstIntPtr callDispatcher(AudioEffect* self, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) noexcept
{
    return guarded(opcode, [&] { return self->dispatcher(opcode, index, value, ptr, opt); });
}

// A nested loop the plug-in runs inside an editor request (a modal dialog) may give the host the time to close
// the instance. Deleting it then would free it under that request, so the close waits until the outermost editor
// request has returned.
VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                        float opt) noexcept
{
    AudioEffect* self = instanceOf(effect);
    if (self == nullptr)
    {
        return 0;
    }
    // With depth 0 this test fails and effClose takes the ordinary path below, which deletes the
    // instance at once.
    if (opcode == effClose && self->editorRequestDepth > 0)
    {
        if (!self->closeAfterEditorRequests)
        {
            // The flag is set before the notification runs, so a further effClose arriving during
            // it is answered without a second notification, and callHost already returns 0.
            self->closeAfterEditorRequests = true;
            guarded(opcode, [self] {
                self->closeRequestedInsideEditorRequest();
                return VstIntPtr{0};
            });
        }
        // The same answer an immediate close gives, though the object still exists until the outer
        // request ends.
        return 1;
    }
    if (!isEditorRequest(opcode))
    {
        // After effClose self points to a deleted object, so the result is returned without
        // touching it again.
        return callDispatcher(self, opcode, index, value, ptr, opt);
    }
    // Requests nest: an effEditOpen raises the depth to 1 and an effEditIdle from its nested loop
    // to 2. If effClose arrives then, the idle's return brings the depth to 1 and nothing happens;
    // the open's return brings it to 0 and the instance is closed.
    ++self->editorRequestDepth;
    const VstIntPtr result = callDispatcher(self, opcode, index, value, ptr, opt);
    if (--self->editorRequestDepth == 0 && self->closeAfterEditorRequests)
    {
        // Calls the dispatcher directly, since the host has already had its answer to effClose.
        // This deletes self, which is why result was copied to a local first.
        callDispatcher(self, effClose, 0, 0, nullptr, 0.0f);
    }
    return result;
}

// Old hosts call the accumulating entry; adding nothing to the host's buffers is silence.
void processEntry(AEffect*, float**, float**, VstInt32) noexcept {}

// The audio and parameter entries need no guard, because the virtual operations they call are
// declared noexcept and overrides must keep that.
void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    if (AudioEffect* self = instanceOf(effect))
    {
        self->processReplacing(inputs, outputs, sampleFrames);
    }
}

void processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames) noexcept
{
    if (AudioEffect* self = instanceOf(effect))
    {
        self->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
}

void setParameterEntry(AEffect* effect, VstInt32 index, float value) noexcept
{
    if (AudioEffect* self = instanceOf(effect))
    {
        self->setParameter(index, value);
    }
}

float getParameterEntry(AEffect* effect, VstInt32 index) noexcept
{
    AudioEffect* self = instanceOf(effect);
    return self != nullptr ? self->getParameter(index) : 0.0f;
}

} // namespace

// cEffect is value-initialized, so fields not set here, such as flags and initialDelay, start at
// zero until the subclass sets them.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = CCONST('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    // Runs after the subclass's destructor, when the subclass's members are gone. An editor that
    // still uses them while being destroyed must therefore be deleted earlier and the pointer set
    // to null; deleting null does nothing.
    delete editor;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* text = static_cast<char*>(ptr);

    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        // close() must come before the delete, while the subclass is still whole and its override
        // can run. After the delete no member may be read, so the answer is a constant.
        close();
        delete this;
        return 1;

    case effSetProgram:
        // The range is checked at full width, before the cast. With 8 programs, 0 to 7 pass while
        // -1 and 8 are ignored; where VstIntPtr has 64 bits, 4294967296 would otherwise shrink to
        // program 0.
        if (value >= 0 && value < numPrograms)
        {
            setProgram(static_cast<VstInt32>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
        {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text != nullptr)
        {
            getProgramName(text);
        }
        return 0;

    case effGetParamLabel:
        if (text != nullptr)
        {
            getParameterLabel(index, text);
        }
        return 0;
    case effGetParamDisplay:
        if (text != nullptr)
        {
            getParameterDisplay(index, text);
        }
        return 0;
    case effGetParamName:
        if (text != nullptr)
        {
            getParameterName(index, text);
        }
        return 0;

    case effSetSampleRate:
        // The rate arrives in the float argument, the block size below in the integer one.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value != 0)
        {
            resume();
        }
        else
        {
            suspend();
        }
        return 0;

    case effEditGetRect:
        // The tests stop at the first failure, so getRect runs only with an editor and a place to
        // write the rectangle's address.
        return editor != nullptr && ptr != nullptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
        {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor != nullptr)
        {
            editor->idle();
        }
        return 0;

    case effIdentify:
        return CCONST('N', 'v', 'E', 'f');

    case effGetChunk:
        if (ptr == nullptr)
        {
            return 0;
        }
        *static_cast<void**>(ptr) = nullptr;
        // The host's pointer was cleared first, so an override that supplies no data leaves null
        // there instead of an old value. A non-zero index asks for a preset.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // Guarantees setChunk a size that fits its 32-bit parameter: 2147483647 is accepted,
        // 2147483648 is refused rather than turning negative in the cast.
        if (ptr == nullptr || value <= 0 || value > std::numeric_limits<VstInt32>::max())
        {
            return 0;
        }
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);

    default:
        return 0;
    }
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Handing in the current editor again must not delete it, or the member would point to freed
    // memory.
    if (newEditor != editor)
    {
        delete editor;
        editor = newEditor;
    }
    // Outside the test above, so the flag matches the pointer after every call; passing null
    // deletes the old editor and clears the flag.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // A host that closed the instance has forgotten it: calling it back would reach freed memory there.
    if (audioMaster == nullptr || closeAfterEditorRequests.load(std::memory_order_relaxed))
    {
        return 0;
    }
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const auto version = static_cast<VstInt32>(callHost(audioMasterVersion));
    // callHost also gives 0 without a callback or after a close, so those cases report 1 too.
    return version != 0 ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is stored before the host is told, so a host that reads the parameter back during
    // the callback finds the new one.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}
