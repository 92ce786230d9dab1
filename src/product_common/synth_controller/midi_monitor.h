#pragma once

#include "engine_interface/midi_event_list.h"
#include "product_common/synth_controller/dsp_atomic_slots.h"

/** Records what the scripts watch of the MIDI that reached the engine: controller values, program changes,
    pressure, bend, activity and the held notes. */
void MonitorMidi(DspAtomicSlots& slots, const MidiEvent& event) noexcept;

/** Packs a control change, channel pressure or pitch bend into the last-controller slot, marking the low half of
    a 14-bit controller that follows its high half on the same channel. Other events are ignored. */
void RecordControllerMessage(DspAtomicSlots& slots, const MidiEvent& event) noexcept;

/** The linkable control of an event (0-127 controller number, 128 channel pressure, 129 pitch bend) and its 7-bit
    value. False for any other event, or when the value byte is not a MIDI data byte. */
bool MidiControlOf(const MidiEvent& event, int& control, int& value) noexcept;
