#include "juce/no_compose_tables.h"

#include <cstdlib>

namespace kx4::testing
{

// /dev/null maps to nothing, so it is no compose file at all, not an empty one.
NoComposeTables::NoComposeTables()
{
    if (const char* old = std::getenv("XCOMPOSEFILE"))
        old_ = old;
    setenv("XCOMPOSEFILE", "/dev/null", 1);
}

NoComposeTables::~NoComposeTables()
{
    old_ ? setenv("XCOMPOSEFILE", old_->c_str(), 1) : unsetenv("XCOMPOSEFILE");
}

} // namespace kx4::testing
