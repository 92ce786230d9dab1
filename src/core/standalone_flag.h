#pragma once

namespace Voltarium
{

/** The process-wide standalone flag: set when the engine runs inside the standalone program, which plays the host
    itself and has no host transport to follow. Clear by default.

    The standalone program (or the plug-in adapter, on recognising it as its host) sets it once at start-up, before
    it creates any engine instance; modules read it when they are built or added to a graph. The engine core keeps
    it so that modules do not depend on the plug-in adapter. */
void SetStandaloneFlag(bool standalone) noexcept;

bool IsStandaloneFlagSet() noexcept;

} // namespace Voltarium
