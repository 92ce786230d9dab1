#pragma once

#include <lua.hpp>

#include <atomic>
#include <string>

// What the standalone program offers the editor scripts. Its main component publishes itself here when it is
// made and withdraws when it goes; in the plug-in libraries the slot stays empty and callers skip the services.

namespace orx::StandaloneInterface
{

class Standalone
{
public:
    virtual ~Standalone() = default;

    /** Opens the audio and MIDI set-up dialog. */
    virtual void OpenAudioAndMidiSetup() = 0;

    /** Told of each Lua state that a first editor component sets up. */
    virtual void LuaStateCreated(lua_State* L) = 0;

    /** Asks the program to quit as its close button does: later, from the message loop, and only once the editor's
        scripts allow it (they may ask about unsaved changes first). */
    virtual void RequestQuit() {}

    /** Names the running patch in the program window's title, as the editor shows it (UTF-8, with the editor's
        mark for unsaved changes); empty for none. */
    virtual void ShowPatchInTitle(const std::string& patch) { (void)patch; }

    /** Whether the scripts' save dialog is the desktop's own (zenity, kdialog) where the desktop has one, as a
        musician expects of a desktop program; otherwise, and always in a plug-in, it is the framework's browser in
        the editor's look, which runs inside the process and waits on no other program. */
    virtual bool UsesDesktopFileDialog() const { return true; }
};

/** The published program, or null. */
inline std::atomic<Standalone*>& Slot()
{
    static std::atomic<Standalone*> slot{nullptr};
    return slot;
}

/** Pixels the program keeps free below the editor; subtracted from the usable display height. 0 in plug-ins. */
inline std::atomic<int>& ReservedBottomMargin()
{
    static std::atomic<int> margin{0};
    return margin;
}

} // namespace orx::StandaloneInterface
