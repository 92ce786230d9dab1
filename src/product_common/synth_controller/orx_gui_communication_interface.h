#pragma once

#include <cstdint>

/** Receives the messages an editor sends to the instance's scripts. */
class OrxGUIMessageListener
{
public:
    virtual ~OrxGUIMessageListener() = default;
    /** One message, on the thread that delivers it. */
    virtual void MessageReceived(const void* bytes, std::uint64_t length) = 0;
};

/** An optional two-way message channel between the scripts and an editor that may live elsewhere (another thread
    or process). The synth controller sends through it and, on its worker thread, has pending messages delivered to
    its listener. The transport is the implementer's. */
class OrxGUICommunicationInterface
{
public:
    virtual ~OrxGUICommunicationInterface() = default;

    /** Sends one message towards the editor; the bytes are copied before the call returns. */
    virtual void Send(const void* bytes, std::uint64_t length) = 0;
    /** Hands every pending message from the editor to the listener, on the calling thread. */
    virtual void DeliverPendingMessages() = 0;
    virtual bool HasPendingMessages() = 0;

    /** Set and cleared by the synth controller; not owned. */
    OrxGUIMessageListener* listener = nullptr;
};
