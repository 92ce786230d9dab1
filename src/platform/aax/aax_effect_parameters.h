#pragma once

// The effect-parameters object of our AAX stand-in: the interface the host drives (initialisation, parameters,
// state chunks, rendering) and the base class an instrument derives from, which keeps the parameters and passes
// automation to the host.

#include "platform/aax/aax_host.h"
#include "platform/aax/aax_parameter.h"

#include <cstddef>

/** State chunk: a fixed header followed by fSize bytes of data. Header fields are 32-bit values in the machine's
    byte order. */
struct AAX_SPlugInChunk
{
    std::int32_t fSize;
    std::int32_t fVersion;
    AAX_CTypeID fManID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    char fName[32];
    char fData[1]; // fSize bytes
};
inline constexpr std::size_t AAX_kPlugInChunkHeaderSize = offsetof(AAX_SPlugInChunk, fData);
static_assert(AAX_kPlugInChunkHeaderSize == 56);

/** What the host hands one instrument render call. */
struct AAX_SInstrumentRenderInfo
{
    float** mAudioInputs = nullptr;  // one pointer per input channel of the configuration
    float** mAudioOutputs = nullptr; // one pointer per output channel
    std::int32_t* mNumSamples = nullptr;
    AAX_IMIDINode* mInputNode = nullptr;     // MIDI input, when the description asked for it
    AAX_IMIDINode* mTransportNode = nullptr; // transport, when the description asked for it
};

class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;

    /** The host hands over its controller and automation, then the effect initialises itself. */
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;

    virtual std::int32_t GetNumberOfParameters() const = 0;
    virtual AAX_IParameter* GetParameter(std::int32_t index) const = 0;
    /** The host sets a parameter (a user's move, automation playback or an effect's own request applied). */
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value) = 0;

    virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const = 0;
    /** Room the host must give the chunk, header included. */
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const = 0;
    /** Fills a chunk of the size GetChunkSize answered just before. */
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
    /** Restores a chunk; `chunkBytes` is how many bytes the host holds for it, header included. */
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk, std::uint32_t chunkBytes) = 0;

    /** One block, on the host's audio thread. */
    virtual void RenderAudio(AAX_SInstrumentRenderInfo* info) = 0;
};

struct AAX_SInstrumentSetupInfo;
class AAX_IEffectDescriptor;

class AAX_CInstrumentParameters : public AAX_IEffectParameters
{
public:
    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override
    {
        controller_ = controller;
        automation_ = automation;
        return EffectInit();
    }

    std::int32_t GetNumberOfParameters() const override { return mParameterManager.NumParameters(); }
    AAX_IParameter* GetParameter(std::int32_t index) const override { return mParameterManager.GetParameter(index); }
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value) override
    {
        AAX_IParameter* parameter = id != nullptr ? mParameterManager.GetParameterByID(id) : nullptr;
        if (parameter == nullptr)
            return AAX_ERROR_INVALID_PARAMETER_ID;
        parameter->UpdateNormalizedValue(value);
        return AAX_SUCCESS;
    }

    AAX_Result GetNumberOfChunks(std::int32_t* count) const override
    {
        *count = 1;
        return AAX_SUCCESS;
    }
    AAX_Result GetChunkIDFromIndex(std::int32_t, AAX_CTypeID*) const override { return AAX_ERROR_INVALID_CHUNK_INDEX; }
    AAX_Result GetChunkSize(AAX_CTypeID, std::uint32_t*) const override { return AAX_ERROR_INVALID_CHUNK_ID; }
    AAX_Result GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const override { return AAX_ERROR_INVALID_CHUNK_ID; }
    AAX_Result SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*, std::uint32_t) override
    {
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    void RenderAudio(AAX_SInstrumentRenderInfo*) override {}

    /** Describes one configuration of an instrument on the descriptor. */
    static AAX_Result StaticDescribe(AAX_IEffectDescriptor* descriptor, const AAX_SInstrumentSetupInfo& setup);

protected:
    /** The effect's own initialisation, after the host's objects are known. */
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return controller_; }

    /** Asks the host to set a parameter: through its automation when there is one, else at once. */
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value)
    {
        if (automation_ != nullptr)
            return automation_->PostSetValueRequest(id, value);
        return UpdateParameterNormalizedValue(id, value);
    }
    AAX_Result TouchParameter(AAX_CParamID id)
    {
        return automation_ != nullptr ? automation_->TouchParameter(id) : AAX_SUCCESS;
    }
    AAX_Result ReleaseParameter(AAX_CParamID id)
    {
        return automation_ != nullptr ? automation_->ReleaseParameter(id) : AAX_SUCCESS;
    }

    AAX_CParameterManager mParameterManager;

private:
    AAX_IController* controller_ = nullptr;
    AAX_IAutomationDelegate* automation_ = nullptr;
};
