/*
 * Describes the plug-in to the host by opening an engine for a moment and asking it for its flags,
 * names and id. The exported function forwards to describeAaxPlugIn, which describes a stereo
 * variant, adds a mono one unless the engine is a synth, registers the creation procedures and
 * closes the engine again. Those procedures make new wrapper objects and take nothing over from
 * this temporary engine.
 */
#include "shells/aax/aax_description.h"

#include "shells/aax/aax_deliverable.h"
#include "shells/aax/aax_host_callback.h"
#include "shells/aax/vst_aax_wrapper.h"
#include "shells/aax/vst_aax_wrapper_gui.h"

#include <algorithm>
#include <cstring>

namespace kx4::aax_shell
{
namespace
{

/** Older products of the maker keep the ids hosts know them by. */
struct LegacyName
{
    const char* productName;
    const char* effectName;
};
constexpr LegacyName kLegacyNames[] = {
    {"Voltarium KX-3 Synth", "VoltariumKX3"},
    {"Voltarium KX-3 Effect", "VoltariumKX3FX"},
    {"Orrexa Lumen", "Lumen"},
    {"Orrexa Lumen FX", "LumenFX"},
};

constexpr VstInt32 kShortNameRequest = 0x6000;
constexpr std::size_t kShortNameLength = 16;

/** A text from a fixed-size engine buffer, ended at its first zero or at the buffer's end. */
std::string TextOf(const char* buffer, std::size_t size)
{
    return std::string(buffer, strnlen(buffer, size));
}

} // namespace

std::string EffectIdFor(const std::string& productName)
{
    // The comparison is exact: a product name in any other spelling gets the general id with the "
    // AAX" ending.
    for (const LegacyName& legacy : kLegacyNames)
        if (productName == legacy.productName)
            return std::string(kEffectIdPrefix) + legacy.effectName;
    return std::string(kEffectIdPrefix) + productName + " AAX";
}

AAX_Result describeAaxPlugIn(AAX_ICollection* collection)
{
    if (collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AEffect* engine = ShellEngineLibrary().createEngineEffect(&aaxHostCallback);
    if (engine == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    auto dispatch = [engine](VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
        return engine->dispatcher(engine, opcode, index, value, ptr, 0.0f);
    };

    // The engine is open from here on, so each later way out has to send effClose, and nothing may
    // use the engine after that.
    dispatch(effOpen, 0, 0, nullptr);
    const bool synth = (engine->flags & effFlagsIsSynth) != 0;
    const bool midi = dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")) != 0;
    const bool editor = (engine->flags & effFlagsHasEditor) != 0;
    // The buffers start zeroed, so an engine that leaves a request unanswered gives an empty name.
    char vendorBuffer[80] = {};
    char productBuffer[80] = {};
    dispatch(effGetVendorString, 0, 0, vendorBuffer);
    dispatch(effGetProductString, 0, 0, productBuffer);
    const std::string vendor = TextOf(vendorBuffer, sizeof(vendorBuffer));
    const std::string product = TextOf(productBuffer, sizeof(productBuffer));
    const std::string effectId = EffectIdFor(product);

    AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
    if (descriptor == nullptr)
    {
        dispatch(effClose, 0, 0, nullptr);
        return AAX_ERROR_NULL_OBJECT;
    }

    // Success is 0, so the combined value stays 0 only when each step succeeded, and only then is
    // the effect added below.
    AAX_Result results = 0;
    results |= descriptor->AddName(product.c_str());
    results |= descriptor->AddCategory(ThisDeliverable().category);

    // The setup record holds just a pointer to this text, so the string has to outlive both
    // StaticDescribe calls.
    const std::string midiNodeName = product + " MIDI In";
    AAX_SInstrumentSetupInfo setup;
    setup.mNeedsGlobalMIDI = false;
    setup.mNeedsInputMIDI = midi;
    if (midi)
    {
        setup.mInputMIDINodeName = midiNodeName.c_str();
        setup.mInputMIDIChannelMask = 1;
    }
    setup.mNeedsTransport = true;
    setup.mInputStemFormat = AAX_eStemFormat_Stereo;
    setup.mOutputStemFormat = AAX_eStemFormat_Stereo;
    // Without an engine editor the host draws the controls itself, and no GUI procedure is
    // registered further down.
    setup.mUseHostGeneratedGUI = !editor;
    setup.mCanBypass = true;
    setup.mManufacturerID = VSTAAXWrapper::kManufacturerID;
    setup.mProductID = static_cast<AAX_CTypeID>(engine->uniqueID);
    setup.mPluginID = VSTAAXWrapper::kStereoPlugInID;
    results |= AAX_CInstrumentParameters::StaticDescribe(descriptor, setup);
    // The same setup is described a second time with mono stems; its own plug-in ID tells the two
    // variants apart. A synth is offered in stereo only.
    if (!synth)
    {
        setup.mInputStemFormat = AAX_eStemFormat_Mono;
        setup.mOutputStemFormat = AAX_eStemFormat_Mono;
        setup.mPluginID = VSTAAXWrapper::kMonoPlugInID;
        results |= AAX_CInstrumentParameters::StaticDescribe(descriptor, setup);
    }

    results |=
        descriptor->AddProcPtr(reinterpret_cast<void*>(&createWrapperInstance), kAAX_ProcPtrID_Create_EffectParameters);
    if (editor)
        results |=
            descriptor->AddProcPtr(reinterpret_cast<void*>(&createWrapperGuiInstance), kAAX_ProcPtrID_Create_EffectGUI);

    AAX_Result result = results;
    if (results == 0)
        result = collection->AddEffect(effectId.c_str(), descriptor);

    collection->SetManufacturerName(vendor.c_str());
    collection->AddPackageName(product.c_str());
    // One byte longer than the limit and zeroed, so an answer of the full 16 characters is still
    // followed by a zero.
    char shortBuffer[kShortNameLength + 1] = {};
    std::string shortName = product;
    // A zero answer leaves the product name in place, which the resize then cuts: a product name
    // of 20 characters keeps its first 16.
    if (dispatch(effVendorSpecific, kShortNameRequest, 0, shortBuffer) != 0)
        shortName = TextOf(shortBuffer, kShortNameLength);
    shortName.resize(std::min(shortName.size(), kShortNameLength));
    collection->AddPackageName(shortName.c_str());
    collection->SetPackageVersion(1);

    dispatch(effClose, 0, 0, nullptr);
    return result;
}

AAX_IEffectParameters* createWrapperInstance()
{
    return new VSTAAXWrapper();
}

AAX_IEffectGUI* createWrapperGuiInstance()
{
    return new VSTAAXWrapperGUI();
}

} // namespace kx4::aax_shell

// The library's one export: the host asks it for the plug-in's description.
extern "C" __attribute__((visibility("default"))) AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// C linkage keeps the exported name unmangled, so the host can look it up by its plain name.
extern "C" AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    return kx4::aax_shell::describeAaxPlugIn(collection);
}
