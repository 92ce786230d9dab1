#pragma once

// The `host` Lua library of a VST2 instance: what the scripts may ask of the host. Each function finds its
// adapter through the registry entry "HostInstance", a light userdata the kernel sets to the
// Platform2VSTPlugIn*.
//
//   host.updateProgramName()          host.updateParameters()     -- the host refreshes its display
//   host.resizeWindow(width, height)  -> boolean                  -- resizes the editor through the host
//   host.supportsNKS()                -> false                    -- no NKS extension on this platform
//   host.setNKSNoteInfo(t), host.setNKSNotePressed(note, on), host.requestNKSMainThreadCallback()
//                                                                 -- accepted and ignored

#include <lua.hpp>

/** The library's functions, ended by a null entry, for the kernel to register under the name "host". */
const luaL_Reg* GetHostLibrary();
