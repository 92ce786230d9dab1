#pragma once

// Describing a plug-in to the host in our AAX stand-in: the collection a plug-in library fills, its effect
// descriptors, the set-up of an instrument configuration and the creation procedures.

#include "platform/aax/aax_effect_gui.h"

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

/** One instrument configuration. */
struct AAX_SInstrumentSetupInfo
{
    bool mNeedsGlobalMIDI = false;
    bool mNeedsInputMIDI = false;
    const char* mInputMIDINodeName = "InputMIDI";
    std::uint32_t mInputMIDIChannelMask = 0xFFFF;
    bool mNeedsTransport = false;
    AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_Mono;
    AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_Mono;
    bool mUseHostGeneratedGUI = false;
    bool mCanBypass = true;
    AAX_CTypeID mManufacturerID = 0;
    AAX_CTypeID mProductID = 0;
    AAX_CTypeID mPluginID = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* proc, AAX_CProcPtrID id) = 0;
    /** One configuration (the host copies the set-up and its texts). */
    virtual AAX_Result AddInstrumentConfiguration(const AAX_SInstrumentSetupInfo& setup) = 0;
};

/** What a plug-in library describes: its effects and its package. The collection owns its descriptors. */
class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
};

inline AAX_Result AAX_CInstrumentParameters::StaticDescribe(AAX_IEffectDescriptor* descriptor,
                                                            const AAX_SInstrumentSetupInfo& setup)
{
    return descriptor != nullptr ? descriptor->AddInstrumentConfiguration(setup) : AAX_ERROR_NULL_OBJECT;
}

/** The one entry a plug-in library exports: fills the host's collection. */
using AAX_GetEffectDescriptionsProc = AAX_Result (*)(AAX_ICollection* collection);
inline constexpr const char* kAAX_GetEffectDescriptionsName = "GetEffectDescriptions";
