#pragma once

#include <string_view>

namespace orx
{

/** A resampling kernel: its support radius and its value at a distance from the sample centre. */
struct ResampleFilter
{
    const char* name;
    double support;
    double (*kernel)(double x);
};

/** The filter of that name ("box", "tent", "bell", "b-spline", "mitchell", "lanczos3", "blackman", "lanczos4",
    "lanczos6", "lanczos12", "kaiser", "gaussian", "catmullrom", "quadratic_interp", "quadratic_approx",
    "quadratic_mix"), or null for any other name. */
const ResampleFilter* FindResampleFilter(std::string_view name);

} // namespace orx
