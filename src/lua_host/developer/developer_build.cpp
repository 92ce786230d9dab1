/*
 * Answers which flavour the binary is from macros fixed at compile time, so apart from the
 * environment variable read in SourceTreeRequested nothing can change the answers at run time.
 */
#include "lua_host/developer/developer_build.h"

#if !defined(VOLTARIUM_DEVELOPER_BUILD) || !defined(VOLTARIUM_DEV_SOURCE_ROOT) || !defined(VOLTARIUM_DEV_DATA_ROOT)
#error                                                                                                                 \
    "each flavour of this unit is compiled with VOLTARIUM_DEVELOPER_BUILD, VOLTARIUM_DEV_SOURCE_ROOT and VOLTARIUM_DEV_DATA_ROOT"
#endif

#include <cstdlib>

namespace orx::developer
{

bool IsDeveloperBuild()
{
    return VOLTARIUM_DEVELOPER_BUILD != 0;
}

bool SourceTreeRequested()
{
    const char* request = std::getenv("ORX_LOAD_FROM_BUILD_DIRECTORY");
    // The null test must come before the dereference, since getenv returns null for an unset
    // variable.
    return IsDeveloperBuild() && request != nullptr && *request != '\0';
}

const char* SourceRoot()
{
    return VOLTARIUM_DEVELOPER_BUILD != 0 ? VOLTARIUM_DEV_SOURCE_ROOT : "";
}

const char* DataRoot()
{
    return VOLTARIUM_DEVELOPER_BUILD != 0 ? VOLTARIUM_DEV_DATA_ROOT : "";
}

} // namespace orx::developer
