#pragma once

#include <cstdint>

/** The host parameter controller of one plug-in instance: the engine reports through it the user's gestures on
    controls that host parameters drive, so the host can record them. Its holders never free it. */
class OrxParameterControllerInterface
{
public:
    virtual ~OrxParameterControllerInterface() = default;

    virtual void BeginParameterChange(std::uint64_t index) = 0;
    virtual void EndParameterChange(std::uint64_t index) = 0;
    /** value is the host's normalised 0..1. */
    virtual void ParameterChanged(std::uint64_t index, float value) = 0;
};
