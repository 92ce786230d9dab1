#pragma once

#include <cstddef>

/** True when the data is a font face that the framework can make a typeface from. The framework's own loader
    crashes on data that is no font, or on a face without any character map, so data is checked here first. */
bool IsUsableFontData(const void* data, std::size_t size);
