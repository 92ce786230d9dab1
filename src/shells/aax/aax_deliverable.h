#pragma once

// What differs between the two AAX deliverables (synth and effect): the engine library they load and the category
// they report. Each deliverable links one translation unit that defines ThisDeliverable.

#include "platform/aax/aax_types.h"
#include "shells/common/engine_library.h"

namespace kx4::aax_shell
{

struct AaxDeliverable
{
    const char* engineFileName;
    AAX_EPlugInCategory category;
};

const AaxDeliverable& ThisDeliverable();

/** The shell library's one engine loader: beside the shell library, then the install folder. */
shells::EngineLibrary& ShellEngineLibrary();

} // namespace kx4::aax_shell
