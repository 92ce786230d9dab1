#pragma once

// Timed events a host sends with effProcessEvents (and a plug-in with audioMasterProcessEvents).

#include "platform/vst2/vst2_types.h"

/** VstEvent::type. */
enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstAudioType = 2,     // unused since 2.4
    kVstVideoType = 3,     // unused since 2.4
    kVstParameterType = 4, // unused since 2.4
    kVstTriggerType = 5,   // unused since 2.4
    kVstSysExType = 6,
};

/** Common head of every event; byteSize counts the bytes after the first eight. */
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames; // sample offset within the next processed block
    VstInt32 flags;
    char data[16];
};

/** A list of events for one block. The array is as long as numEvents; two entries are declared. */
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

/** VstMidiEvent::flags. */
enum VstMidiEventFlags : VstInt32
{
    kVstMidiEventIsRealtime = 1 << 0, // played live rather than from a sequence
};

/** A short MIDI message (type kVstMidiType, 32 bytes in all). */
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;       // in samples, 0 when unknown
    VstInt32 noteOffset;       // samples into the note, for notes that started before the block
    unsigned char midiData[4]; // status and up to two data bytes; the fourth byte is 0
    signed char detune;        // cents, -64 to +63
    unsigned char noteOffVelocity;
    unsigned char reserved1;
    unsigned char reserved2;
};

/** A system-exclusive message (type kVstSysExType). */
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};
