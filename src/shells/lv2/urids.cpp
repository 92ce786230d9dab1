/*
 * Turns a fixed set of URIs into the integer ids the host assigns, so that code holding the result
 * can compare and write numbers instead of strings. Map asks the host for one id after another and
 * returns the filled struct by value.
 */
#include "shells/lv2/urids.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/time/time.h>

namespace kx4::lv2
{

Urids Urids::Map(const LV2_URID_Map& map)
{
    const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    // Fields start at 0, which LV2 reserves as no valid URID, so a field left out below would
    // match no mapped type.
    Urids urids;
    urids.atomBlank = id(LV2_ATOM__Blank);
    urids.atomSequence = id(LV2_ATOM__Sequence);
    urids.atomObject = id(LV2_ATOM__Object);
    urids.atomFloat = id(LV2_ATOM__Float);
    urids.atomDouble = id(LV2_ATOM__Double);
    urids.atomInt = id(LV2_ATOM__Int);
    urids.atomLong = id(LV2_ATOM__Long);
    urids.atomString = id(LV2_ATOM__String);
    urids.atomChunk = id(LV2_ATOM__Chunk);
    urids.midiEvent = id(LV2_MIDI__MidiEvent);
    urids.timePosition = id(LV2_TIME__Position);
    urids.timeBar = id(LV2_TIME__bar);
    urids.timeBarBeat = id(LV2_TIME__barBeat);
    urids.timeBeatsPerBar = id(LV2_TIME__beatsPerBar);
    urids.timeBeatUnit = id(LV2_TIME__beatUnit);
    urids.timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
    urids.timeSpeed = id(LV2_TIME__speed);
    urids.timeFrame = id(LV2_TIME__frame);
    // These two keys are the plug-in's own; the other URIs come from the LV2 headers.
    urids.patchState = id(kPatchStateKey);
    urids.portUnitsState = id(kPortUnitsStateKey);
    urids.maxBlockLength = id(LV2_BUF_SIZE__maxBlockLength);
    urids.nominalBlockLength = id(LV2_BUF_SIZE__nominalBlockLength);
    urids.sequenceSize = id(LV2_BUF_SIZE__sequenceSize);
    urids.sampleRate = id(LV2_PARAMETERS__sampleRate);
    return urids;
}

} // namespace kx4::lv2
