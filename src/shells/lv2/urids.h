/*
 * Holds the host's ids for the LV2 types, time properties, options and state keys in one plain
 * struct, which Map fills in a single pass. The numbers mean something only to the host whose map
 * produced them.
 */
#pragma once

// The URIs the plug-in reads and writes, mapped once per instance through the host's urid:map.

#include "shells/lv2/identity.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

namespace kx4::lv2
{

struct Urids
{
    LV2_URID atomBlank = 0;
    LV2_URID atomSequence = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomDouble = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomLong = 0;
    LV2_URID atomString = 0;
    LV2_URID atomChunk = 0;
    LV2_URID midiEvent = 0;
    LV2_URID timePosition = 0;
    LV2_URID timeBar = 0;
    LV2_URID timeBarBeat = 0;
    LV2_URID timeBeatsPerBar = 0;
    LV2_URID timeBeatUnit = 0;
    LV2_URID timeBeatsPerMinute = 0;
    LV2_URID timeSpeed = 0;
    LV2_URID timeFrame = 0;
    LV2_URID patchState = 0;
    LV2_URID portUnitsState = 0;
    LV2_URID maxBlockLength = 0;
    LV2_URID nominalBlockLength = 0;
    LV2_URID sequenceSize = 0;
    LV2_URID sampleRate = 0;

    // The map is used only during the call; the returned struct keeps no pointer to it.
    static Urids Map(const LV2_URID_Map& map);
};

} // namespace kx4::lv2
