#pragma once

// What tells the synth and the effect plug-in apart: names, class id and engine file. Each plug-in library links
// exactly one definition (variant/).

namespace kx4::vst3
{

struct Deliverable
{
    const char* className;      // "Voltarium KX-4 Synth"
    const char* subCategory;    // "Instrument" or "Fx"
    unsigned int classId[4];    // four 32-bit words, most significant byte first
    const char* engineFileName; // the engine library inside the bundle
};

const Deliverable& ThisDeliverable();

} // namespace kx4::vst3
