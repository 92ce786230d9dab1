/*
 * Builds the shared engine loader from this deliverable's file name on first request.
 */
#include "shells/aax/aax_deliverable.h"

namespace kx4::aax_shell
{

shells::EngineLibrary& ShellEngineLibrary()
{
    static shells::EngineLibrary library(ThisDeliverable().engineFileName, shells::EngineLibrary::DefaultFolders());
    return library;
}

} // namespace kx4::aax_shell
