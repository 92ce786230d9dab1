#pragma once

#include "duredod4/blocks/finite_values.h"
#include "duredod4/ports/cv_ports.h"

namespace nd4
{

/** True when a CV input has to be taken as new in this block: right after construction or Reset, or when its
    current value differs from the value of its last Read. NaN counts as equal to NaN, so a NaN that stays does not
    make the module recompute every block. Call it before Read. */
inline bool HasChanged(const InputVar& input) noexcept
{
    return input.IsFirstRead() || !SameValue(input.Peek(), input.PreviousPlain());
}

} // namespace nd4
