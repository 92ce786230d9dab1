#pragma once

#include <bit>
#include <cstdint>

namespace nd4
{

/** The result computed for the last argument, kept so that a control which holds still costs no new computation.
    Argument and context (what else the result depends on, such as the sample rate) match bit for bit: every NaN
    and both zeros count as values of their own, so a kept result is always the one a new computation would give. */
template <typename Result>
class LastResult
{
public:
    template <typename Compute>
    Result Get(float argument, float context, Compute&& compute) noexcept
    {
        const std::uint32_t a = std::bit_cast<std::uint32_t>(argument);
        const std::uint32_t c = std::bit_cast<std::uint32_t>(context);
        if (!_known || a != _argument || c != _context)
        {
            _result = compute(argument);
            _argument = a;
            _context = c;
            _known = true;
        }
        return _result;
    }

private:
    Result _result{};
    std::uint32_t _argument = 0;
    std::uint32_t _context = 0;
    bool _known = false;
};

} // namespace nd4
