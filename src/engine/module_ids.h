#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <unordered_set>

namespace Voltarium
{

class Module;

/** The ids of the modules of one document: nine-digit numbers that patches store to name the ends of their wires.

    New modules get random ids, so that modules copied between patches rarely need new ones; modules read from a
    patch then take the id it stored. No id is ever held by two modules of one document: a drawn id that is held
    already is drawn again, and a stored id that another module holds is refused.

    Misuse (an id asked twice, a replacement for a module without id, a replacement id already held) is reported on
    the standard error stream and never stops the caller. One editing thread at a time; no lock. */
class ModuleIds
{
public:
    static constexpr std::uint32_t kModuleIdStart = 100000000;
    static constexpr std::uint32_t kModuleIdEnd = 999999999;

    /** Draws from a generator seeded once with seed (the document passes one value of the OS secure source). */
    explicit ModuleIds(std::uint32_t seed);

    /** A new id for a module that has none; a module asked for twice keeps its id (and a line is written). */
    std::uint32_t Generate(const Module* module);
    /** Gives the module the id a patch stored for it. A module without an id gets a generated one instead; an id
        another module holds is refused and the module keeps its own. */
    void Replace(const Module* module, std::uint32_t newId);
    /** Forgets the module's id (the module left the document), so that the id may be drawn again. */
    void Forget(const Module* module);

    /** The module's id, or 0 when it has none. */
    std::uint32_t Find(const Module* module) const;
    bool IsInUse(std::uint32_t id) const { return _idsInUse.count(id) != 0; }
    std::size_t GetCount() const noexcept { return _moduleIds.size(); }

private:
    std::mt19937 _idGenerator;
    std::uniform_int_distribution<std::uint32_t> _idRange{kModuleIdStart, kModuleIdEnd};
    std::map<const Module*, std::uint32_t> _moduleIds; ///< ordered by address
    std::unordered_set<std::uint32_t> _idsInUse;       ///< every id some module holds
};

} // namespace Voltarium
