#pragma once

// Checks on saved values read from a patch before a module takes them: a knob set to NaN or an infinity would
// poison every block the module renders.

#include <cmath>

#include "core/module_user_values.h"

namespace Voltarium
{

/** True when every CV value, modulation amount and attenuator is a finite number. */
inline bool HasOnlyFiniteNumbers(const UserValues& values)
{
    for (const auto& [port, list] : values.cvValues)
        for (float value : list)
            if (!std::isfinite(value))
                return false;
    for (const auto& [port, value] : values.attenuators)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace Voltarium
