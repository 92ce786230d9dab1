/*
 * Keeps the list of definitions and replaces single entries. DefineParameter checks its whole
 * input before it touches the entry, so a refused call leaves the old definition in force.
 */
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
                                            std::vector<std::string> valueNames, bool bipolar,
                                            std::optional<HostFace> face)
{
    if (index >= definitions_.size() || !std::isfinite(minimum) || !std::isfinite(maximum) ||
        !std::isfinite(defaultValue))
    {
        return false;
    }
    // The comparison is strict, so a face whose minimum equals its maximum is refused too.
    if (face && !(std::isfinite(face->scale.minimum) && std::isfinite(face->scale.maximum) &&
                  std::isfinite(face->defaultValue) && face->scale.minimum < face->scale.maximum))
    {
        return false;
    }
    ParameterDefinition& definition = definitions_[index];
    // Read before Define, so that the comparison below can tell whether Define moved the revision.
    const std::uint64_t revision = definition.GetRevision();
    definition.Define(name, minimum, maximum, defaultValue, stepped, canAutomate, formatterName, formatterFactor,
                      std::move(valueNames), bipolar);
    // Has to follow Define: without a face from the caller, the implied one is derived from the
    // new definition.
    definition.SetHostFace(face ? std::move(*face) : definition.ImpliedFace(), definition.GetRevision() != revision);
    return true;
}
