#pragma once

// The `host` Lua library of a VST2 instance: what the scripts may ask of the host. Each function finds its
// adapter through the registry entry "HostInstance", a light userdata the kernel sets to the
// Platform2VSTPlugIn*.
//
//   host.updateProgramName()          host.updateParameters()     -- the host refreshes its display
//   host.resizeWindow(width, height)  -> boolean                  -- resizes the editor through the host
//   host.supportsNKS()                -> boolean                  -- whether the host enabled its note-information
//                                                                    extension at effOpen
//   host.setNKSNoteInfo(t), host.setNKSNotePressed(note, on)      -- note records to that host (nks/)
//   host.requestNKSMainThreadCallback()                           -- asks for callbacks.nksMainThreadCallback() on
//                                                                    the next tick of the extension's timer
// Without the extension the last three do nothing.

#include <lua.hpp>

/** The library's functions, ended by a null entry, for the kernel to register under the name "host". */
const luaL_Reg* GetHostLibrary();
