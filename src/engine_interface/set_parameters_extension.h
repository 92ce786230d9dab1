#pragma once

#include <cstdint>

class OrxParameterControllerInterface;

/** Optional second interface of an engine that synchronises parameters in bulk. The synth controller finds it
    with a dynamic cast on the engine and then calls these instead of setting parameters one by one. */
class SetParametersExtension
{
public:
    virtual ~SetParametersExtension() = default;

    /** Parameters [first, first + count) that the controller manages, with their cached plain values. */
    virtual void SetControllerManagedParameters(std::uint64_t first, std::uint64_t count,
                                                OrxParameterControllerInterface* controller, const float* values) = 0;
    /** Hidden parameters [first, first + count); `dirty[i]` marks values changed since the last call. */
    virtual void SetHiddenParameters(std::uint64_t first, std::uint64_t count, const float* values,
                                     const bool* dirty) = 0;
};
