#pragma once

// Looking up what a host offers in its feature list.

#include <lv2/core/lv2.h>

#include <cstring>

namespace kx4::lv2
{

/** The data of the feature with this URI; null when the host does not offer it (or offers it without data). */
inline const void* FeatureData(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

} // namespace kx4::lv2
