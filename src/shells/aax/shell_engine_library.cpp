#include "shells/aax/aax_deliverable.h"

namespace voltarium::aax_shell
{

shells::EngineLibrary& ShellEngineLibrary()
{
    static shells::EngineLibrary library(ThisDeliverable().engineFileName, shells::EngineLibrary::DefaultFolders());
    return library;
}

} // namespace voltarium::aax_shell
