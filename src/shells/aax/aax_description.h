#pragma once

// The shell's description of itself to the AAX host, made from a temporary engine instance, and the creation
// procedures it registers.

#include "platform/aax/aax_description.h"

#include <string>

namespace kx4::aax_shell
{

/** Reverse-domain prefix of the effect ids. */
inline constexpr const char* kEffectIdPrefix = "com.orrexa.";

/** The effect id for a product name: the prefix and the product name with " AAX", or, for the maker's legacy
    products, the prefix and the legacy name those products were registered under. */
std::string EffectIdFor(const std::string& productName);

/** Fills the host's collection; -20004 when no engine can be created. */
AAX_Result describeAaxPlugIn(AAX_ICollection* collection);

AAX_IEffectParameters* createWrapperInstance();
AAX_IEffectGUI* createWrapperGuiInstance();

} // namespace kx4::aax_shell
