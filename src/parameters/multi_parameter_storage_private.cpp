/*
 * Sets the private storage's length limits and resizes its values together with the definitions.
 */
#include "parameters/multi_parameter_storage_private.h"

MultiParameterStoragePrivate::MultiParameterStoragePrivate() : MultiParameterStorage(64, 32) {}

void MultiParameterStoragePrivate::Resize(std::uint64_t count)
{
    values_.Resize(count);
    MultiParameterStorage::Resize(count);
}
