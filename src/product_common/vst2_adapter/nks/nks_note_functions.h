#pragma once

// The note functions of the host library that send the extension's records:
//
//   host.setNKSNoteInfo(list)              -- list of 128 entries {colour name, key type name, note name}, one
//                                             per MIDI note from 0; sends colour, key type and name of each note
//   host.setNKSNotePressed(note, pressed)  -- note: number (its low 8 bits are sent); pressed: Lua truth value
//
// Each takes the instance's sender, null while the host has not enabled the extension: the call then returns at
// once without looking at its arguments. Bad arguments raise Lua errors; records sent for earlier notes stay
// sent.

#include <lua.hpp>

namespace orx::nks
{

class NksRecordSender;

int SetNksNoteInfo(lua_State* L, const NksRecordSender* sender);
int SetNksNotePressed(lua_State* L, const NksRecordSender* sender);

} // namespace orx::nks
