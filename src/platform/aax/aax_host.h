#pragma once

// What the host offers an effect in our AAX stand-in: its controller, the automation it records, the transport,
// MIDI nodes and the view container. The host implements these; the effect only calls them.

#include "platform/aax/aax_types.h"

class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* rate) const = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
    /** The effect's latency in samples, for the host's delay compensation. */
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
};

/** The host's side of parameter automation. */
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    /** The effect asks for a new value; the host records it and applies it through the effect's
        UpdateParameterNormalizedValue. */
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
    virtual AAX_Result TouchParameter(AAX_CParamID id) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID id) = 0;
};

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
};

/** One MIDI message of a block. */
struct AAX_CMidiPacket
{
    std::uint32_t mTimestamp = 0; // frame within the block
    std::uint32_t mLength = 0;
    unsigned char mData[4] = {};
    bool mIsImmediate = false;
};

/** The packets of one block. */
struct AAX_CMidiStream
{
    std::uint32_t mBufferSize = 0; // packet count
    AAX_CMidiPacket* mBuffer = nullptr;
};

/** A MIDI node of the render information: its packets for the block, and the host's transport. */
class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_ITransport* GetTransport() = 0;
};

/** The host's window that an effect's view lives in. */
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual AAX_EViewContainer_Type GetType() const = 0;
    virtual void* GetPtr() const = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};
