#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace Voltarium
{

/** Flush-to-zero and denormals-are-zero for one scope (one host call), restoring the caller's mode after. */
class ScopedNoDenormals
{
public:
    ScopedNoDenormals() noexcept
    {
#if defined(__SSE__) || defined(__x86_64__)
        _saved = _mm_getcsr();
        _mm_setcsr(_saved | kFlushToZero | kDenormalsAreZero);
#endif
    }

    ~ScopedNoDenormals()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(_saved);
#endif
    }

    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned _saved = 0;
};

} // namespace Voltarium
