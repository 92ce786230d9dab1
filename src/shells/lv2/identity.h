#pragma once

// What tells the LV2 synth and effect apart: URIs, names, class and engine file. The plug-in library links one
// variant (variant/), which answers ThisIdentity(); the Turtle generator asks for either by kind.

#include <string_view>

namespace kx4::lv2
{

struct Identity
{
    const char* uri;            // the plug-in's URI, stable across versions
    const char* uiUri;          // its editor's URI
    const char* name;           // "Voltarium KX-4 Synth"
    const char* pluginClass;    // "lv2:InstrumentPlugin" or "lv2:ModulatorPlugin", as written in Turtle
    const char* engineFileName; // the engine library inside the bundle
    const char* bundleName;     // the bundle folder, "<name>.lv2"
};

inline constexpr const char* kVendorName = "Orrexa";
inline constexpr const char* kVendorHomepage = "https://www.orrexa.com";
inline constexpr const char* kVendorMail = "mailto:support@orrexa.com";
inline constexpr const char* kLicence = "https://www.orrexa.com/licence";
/** The state key under which both plug-ins store the patch. */
inline constexpr const char* kPatchStateKey = "urn:orrexa:voltarium-kx4:state#patch";
/** Saved beside the patch: which parameter ports carry values in their units ("1") rather than normalised ("0").
    A state without it was saved while they all carried normalised values. */
inline constexpr const char* kPortUnitsStateKey = "urn:orrexa:voltarium-kx4:state#portUnits";

const Identity& SynthIdentity();
const Identity& EffectIdentity();

/** The identity of the deliverable this library is. */
const Identity& ThisIdentity();

/** The identity named by "synth" or "effect"; null for anything else. */
const Identity* IdentityOfKind(std::string_view kind);

} // namespace kx4::lv2
