/*
 * Stands in for the C library's setlocale, counting calls before forwarding them unchanged.
 */
#include "support/counting_setlocale.h"

#include <dlfcn.h>

#include <atomic>
#include <clocale>

namespace
{

std::atomic<int> localesSet{0};

} // namespace

extern "C" __attribute__((visibility("default"))) char* setlocale(int category, const char* locale) noexcept
{
    using Real = char* (*)(int, const char*);
    // RTLD_NEXT skips this definition; a plain lookup could find it again and recurse without end.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setlocale"));
    // Counted before the outcome is known, so a refused locale counts too.
    if (locale != nullptr)
        localesSet.fetch_add(1);
    return real(category, locale);
}

namespace kx4::testing
{

bool SetLocaleIsCounted()
{
    // Differs when the executable does not export its setlocale.
    return dlsym(RTLD_DEFAULT, "setlocale") == reinterpret_cast<void*>(&::setlocale);
}

int LocalesSet()
{
    return localesSet.load();
}

} // namespace kx4::testing
