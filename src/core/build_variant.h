#pragma once

// What differs between the synth and the effect build of the engine. Each build links exactly one of the
// translation units in variant/; everything else is compiled once and asks these functions.

namespace Voltarium
{

enum class BuildKind
{
    kSynth,
    kEffect
};

BuildKind GetBuildKind();
inline bool IsEffectBuild()
{
    return GetBuildKind() == BuildKind::kEffect;
}

// Host parameters the engine publishes: 34 in the synth build, 38 in the effect build.
int GetNumHostParameters();

} // namespace Voltarium
