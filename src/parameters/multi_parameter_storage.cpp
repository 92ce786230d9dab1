#include "parameters/multi_parameter_storage.h"

#include <cmath>
#include <utility>

void MultiParameterStorage::Resize(std::uint64_t count)
{
    definitions_.resize(static_cast<std::size_t>(count));
}

bool MultiParameterStorage::DefineParameter(std::uint64_t index, std::string_view name, float minimum, float maximum,
                                            float defaultValue, bool stepped, bool canAutomate,
                                            const char* formatterName, float formatterFactor,
                                            std::vector<std::string> valueNames, bool bipolar)
{
    if (index >= definitions_.size() || !std::isfinite(minimum) || !std::isfinite(maximum) ||
        !std::isfinite(defaultValue))
    {
        return false;
    }
    definitions_[index].Define(name, minimum, maximum, defaultValue, stepped, canAutomate, formatterName,
                               formatterFactor, std::move(valueNames), bipolar);
    return true;
}
