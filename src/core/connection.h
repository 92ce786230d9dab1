#pragma once

#include <cstdint>
#include <string>

namespace Voltarium
{

class Module;

/** One wire of a patch, as the graph reports it. Names are current port names. */
struct Connection
{
    Module* producer = nullptr;
    std::string output;
    Module* consumer = nullptr;
    std::string input;
    /** 0 for the input itself, 1 to 4 for a CV input's modulation slots. */
    std::int64_t modulationIndex = 0;
};

/** The consumer side of a wire: the question asked of the connection queries. */
struct Endpoint
{
    Module* consumer = nullptr;
    std::string input;
    std::int64_t modulationIndex = 0;
};

} // namespace Voltarium
