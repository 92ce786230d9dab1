#pragma once

// Records a plug-in fills in about its audio pins (effGetInputProperties, effGetOutputProperties) and its
// parameters (effGetParameterProperties).

#include "platform/vst2/vst2_types.h"

/** VstPinProperties::flags. */
enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1, // this pin and the next form a stereo pair
    kVstPinUseSpeaker = 1 << 2,
};

/** VstPinProperties::arrangementType (the common arrangements). */
enum VstSpeakerArrangementType : VstInt32
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

/** One audio channel as the plug-in describes it. */
struct VstPinProperties
{
    char label[64];
    VstInt32 flags; // VstPinPropertiesFlags
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

/** VstParameterProperties::flags: which of the optional fields are valid. */
enum VstParameterFlags : VstInt32
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

/** Extra information about one parameter. */
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    VstInt32 flags; // VstParameterFlags
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[8];
    VstInt16 displayIndex;
    VstInt16 category; // 0: none, else 1-based
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[24];
    char future[16];
};
