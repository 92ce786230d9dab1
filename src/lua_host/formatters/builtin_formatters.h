#pragma once

namespace orx
{

/** Adds the built-in formatters to the registry through orx::Formatter's Add functions, in their fixed order.
    The registry calls it once when it is made. */
void AddBuiltInFormatters();

} // namespace orx
