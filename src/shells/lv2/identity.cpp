/*
 * Holds one constant record per plug-in variant and finds either by its kind. The records are
 * static, so references and pointers to them stay valid after the call.
 */
#include "shells/lv2/identity.h"

namespace kx4::lv2
{

const Identity& SynthIdentity()
{
    // The strings fill Identity by position, so their order must follow the struct's fields;
    // swapping two would still compile.
    static constexpr Identity synth{"urn:orrexa:voltarium-kx4:synth",
                                    "urn:orrexa:voltarium-kx4:synth#editor",
                                    "Voltarium KX-4 Synth",
                                    "lv2:InstrumentPlugin",
                                    "Voltarium KX-4 Synth Shared.bin",
                                    "Voltarium KX-4 Synth.lv2"};
    return synth;
}

const Identity& EffectIdentity()
{
    static constexpr Identity effect{"urn:orrexa:voltarium-kx4:effect",
                                     "urn:orrexa:voltarium-kx4:effect#editor",
                                     "Voltarium KX-4 Effect",
                                     "lv2:ModulatorPlugin",
                                     "Voltarium KX-4 Effect Shared.bin",
                                     "Voltarium KX-4 Effect.lv2"};
    return effect;
}

const Identity* IdentityOfKind(std::string_view kind)
{
    // The match is exact and case-sensitive: "Synth" gives null, which callers must check.
    if (kind == "synth")
        return &SynthIdentity();
    if (kind == "effect")
        return &EffectIdentity();
    return nullptr;
}

} // namespace kx4::lv2
