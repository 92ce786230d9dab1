#pragma once

// A stand-in engine library for the AAX shell's own mechanics: a VST2 plug-in that records what its host sends and
// asks, with a chunk and channel outputs that a test sets. The test reaches its instances through the exported
// FakeEngineInstances.

#include "platform/vst2/vst2_abi.h"

#include <string>
#include <vector>

namespace aax_fake_engine
{

struct SeenBlock
{
    int frames = 0;
    bool inputsNull = false;
    bool inputsShared = false; // both input pointers are the same channel
    std::vector<VstMidiEvent> events;
    VstTimeInfo time{};
};

struct FakeEngine
{
    AEffect effect{};
    audioMasterCallback host = nullptr;
    std::string productStringAtConstruction; // asked before the host knew the instance
    VstIntPtr timeAtConstruction = -1;
    float parameters[8] = {};
    std::string chunk = "fake state";
    float left = 0.25f; // what processReplacing writes
    float right = 0.75f;
    std::vector<VstMidiEvent> pending;
    std::vector<SeenBlock> blocks;
    std::vector<std::string> received; // a few dispatcher requests by name
    std::string setChunk;
    void* editorParent = nullptr;
};

using InstancesProc = std::vector<FakeEngine*>* (*)();
using RefuseProc = void (*)(bool);

} // namespace aax_fake_engine
