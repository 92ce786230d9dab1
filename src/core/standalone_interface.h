#pragma once

#include <cstdint>

struct lua_State;

namespace orx::StandaloneInterface
{

/** What the standalone program's main component offers the scripted editor. The program publishes it in
    `gStandaloneInterface` while that component exists; in the plug-in libraries the slot stays null and callers
    skip it. Both operations run on the message thread. */
class Standalone
{
public:
    /** Opens the audio and MIDI set-up dialog ("Setup") and returns at once. */
    virtual void showAudioMidiSetup() = 0;

    /** Receives the Lua state of each state the editor component has set up, after its libraries are registered. */
    virtual void attachLuaState(lua_State* L) = 0;

protected:
    // Never deleted through this interface: the component that implements it owns itself.
    ~Standalone() = default;
};

} // namespace orx::StandaloneInterface

/** The standalone program's main component, null in every program without one (the plug-in libraries). Set and
    cleared on the message thread; the scripted editor reads it there. */
extern orx::StandaloneInterface::Standalone* gStandaloneInterface;

/** Pixels the standalone program keeps below the editor for its status bar; 0 without a status bar. The editor
    subtracts it from the display height when it works out the largest scale that fits. */
extern std::int32_t gStandaloneStatusBarHeight;

/** Whether the standalone program shows its status bar (set-up button and CPU meter). Starts true; the engine's
    start-up clears it before any application code runs, so the delivered program shows none. */
extern bool gShowStandaloneStatusBar;
