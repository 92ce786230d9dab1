#pragma once

// Request numbers in both directions: host to plug-in (eff...) and plug-in to host (audioMaster...), with the
// small answer tables some of them use. Numbers marked "unused since 2.4" are kept so that a dispatcher can
// recognise them and answer 0.

#include "platform/vst2/vst2_types.h"

/** Host to plug-in requests: the opcode argument of AEffect::dispatcher. */
enum AEffectOpcodes : VstInt32
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9, // unused since 2.4
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,  // unused since 2.4
    effEditMouse = 17, // unused since 2.4
    effEditKey = 18,   // unused since 2.4
    effEditIdle = 19,
    effEditTop = 20,   // unused since 2.4
    effEditSleep = 21, // unused since 2.4
    effIdentify = 22,  // unused since 2.4
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28, // unused since 2.4
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,   // unused since 2.4
    effConnectInput = 31,  // unused since 2.4
    effConnectOutput = 32, // unused since 2.4
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,   // unused since 2.4
    effGetDestinationBuffer = 37, // unused since 2.4
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43, // unused since 2.4
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46, // unused since 2.4
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,            // unused since 2.4
    effGetIcon = 54,         // unused since 2.4
    effSetViewPosition = 55, // unused since 2.4
    effGetParameterProperties = 56,
    effKeysRequired = 57, // unused since 2.4
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

/** Plug-in to host requests: the opcode argument of the host callback. */
enum AudioMasterOpcodes : VstInt32
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4, // unused since 2.4
    audioMasterWantMidi = 6,     // unused since 2.4, still sent on resume
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,                      // unused since 2.4
    audioMasterTempoAt = 10,                     // unused since 2.4
    audioMasterGetNumAutomatableParameters = 11, // unused since 2.4
    audioMasterGetParameterQuantization = 12,    // unused since 2.4
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14, // unused since 2.4
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,         // unused since 2.4
    audioMasterGetNextPlug = 21,             // unused since 2.4
    audioMasterWillReplaceOrAccumulate = 22, // unused since 2.4
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,         // unused since 2.4
    audioMasterGetOutputSpeakerArrangement = 31, // unused since 2.4
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36, // unused since 2.4
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,  // unused since 2.4
    audioMasterCloseWindow = 40, // unused since 2.4
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,                   // unused since 2.4
    audioMasterGetChunkFile = 48,               // unused since 2.4
    audioMasterGetInputSpeakerArrangement = 49, // unused since 2.4
};

/** audioMasterGetCurrentProcessLevel answers. */
enum VstProcessLevels : VstInt32
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,     // the host's user-interface thread
    kVstProcessLevelRealtime = 2, // the audio thread
    kVstProcessLevelPrefetch = 3, // a sequencer thread rendering ahead
    kVstProcessLevelOffline = 4,  // rendering offline
};

/** audioMasterGetAutomationState answers. */
enum VstAutomationStates : VstInt32
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4,
};

/** effSetProcessPrecision values. */
enum VstProcessPrecision : VstInt32
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};
