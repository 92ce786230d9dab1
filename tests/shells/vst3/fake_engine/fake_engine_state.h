#pragma once

// What the stand-in engine is told and what it records, shared between it and the tests through its exported
// FakeEngine(). The tests set the configuration before they create an instance.

#include "platform/vst2/vst2_abi.h"

#include <string>
#include <utility>
#include <vector>

struct FakeMidi
{
    int delta;
    int flags;
    int noteLength;
    unsigned char status;
    unsigned char data1;
    unsigned char data2;
    unsigned char noteOffVelocity;
};

struct FakeEngineState
{
    // Configuration
    bool answersIoConfig = true;
    int stereoInputs = 0; // input pins of two channels each
    int initialDelay = 22;
    std::vector<std::string> programs = {"Default"}; // numPrograms is their count
    bool namesEachProgram = false;                   // answers effGetProgramNameIndexed
    int currentProgram = 0;

    // What the host answered while the instance was made
    VstIntPtr probeAnswer = 0;
    VstIntPtr wrapperTypeAnswer = 0;
    std::string wrapperType;
    std::string productString;
    bool sawResvd1DuringCreation = false;

    // What the engine was told
    AEffect* effect = nullptr;
    audioMasterCallback host = nullptr;
    std::vector<FakeMidi> events;
    int processCalls = 0;
    int lastFrames = 0;
    VstTimeInfo time{};
    float parameters[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    int bypass = -1;
    float sampleRate = 0.0f;
    int mains = -1;
    std::string chunk = "fake chunk";
    // The editor: its smallest size (0 × 0 answers none), the sizes and scale the host gave it
    int smallestWidth = 0;
    int smallestHeight = 0;
    bool editorOpen = false;
    std::vector<std::pair<int, int>> hostSizes;
    float hostScale = 0.0f;
    float inputsSeen[2] = {};
};

extern "C" FakeEngineState* FakeEngine();
