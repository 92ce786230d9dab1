#pragma once

// Base class of a plug-in's editor: the object behind the effEdit... requests.

#include "platform/vst2/vst2_abi.h"

class AudioEffect;

/** An instance's editor. The default answers describe an editor with nothing to show: no rectangle, and an
    open that records the host's window without drawing into it. A subclass builds its view in open(), tears
    it down in close() and keeps it alive between the two. All calls come on the host's user-interface thread. */
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) noexcept : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    /** The instance this editor belongs to. */
    virtual AudioEffect* getEffect() { return effect; }

    /** Hands out the address of the editor's rectangle, which must stay valid while the editor lives. */
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }

    /** Builds the view inside the host's window (an X11 window id on Linux). */
    virtual bool open(void* ptr)
    {
        systemWindow = ptr;
        return false;
    }

    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }

    /** Called regularly by the host while the editor is open. */
    virtual void idle() {}

    /** Keys the host forwards; true when the editor used the key. */
    virtual bool onKeyDown(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onKeyUp(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onWheel(float distance)
    {
        (void)distance;
        return false;
    }
    virtual bool setKnobMode(VstInt32 mode)
    {
        (void)mode;
        return false;
    }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr; // the host's window while open
};
