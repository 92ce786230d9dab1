#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Voltarium
{

/** A view of one kind of a module's ports (its CV inputs, say): the descriptions keyed by io id and the io ids
    keyed by port name. The module owns both tables; a view is two references, cheap to make on every call.

    Which ports exist is fixed by the module's declarations; no view adds, removes or renames one. A view over
    non-const descriptions (the module's input kinds, for the graph) lets the caller rewire their connection
    fields, values and sources. Iteration yields (io id, description) pairs in table order. The lookups by io id
    neither allocate nor throw, for the audio thread. */
template <typename Desc>
class ModulePorts
{
public:
    using IoId = std::uint64_t;
    using NameMap = std::unordered_map<std::string, IoId>;
    using Table = std::unordered_map<IoId, std::remove_const_t<Desc>>;
    using TableRef = std::conditional_t<std::is_const_v<Desc>, const Table&, Table&>;

    ModulePorts(TableRef table, const NameMap& names) noexcept : _table(table), _names(names) {}

    bool Has(const std::string& portName) const { return _names.contains(portName); }
    bool HasId(IoId id) const noexcept { return _table.contains(id); }

    /** Null when no port of this kind has the name. */
    Desc* Find(const std::string& portName) const
    {
        const auto id = _names.find(portName);
        return id != _names.end() ? FindById(id->second) : nullptr;
    }

    Desc* FindById(IoId id) const noexcept
    {
        const auto found = _table.find(id);
        return found != _table.end() ? &found->second : nullptr;
    }

    /** As Find, but throws std::out_of_range when there is no such port. */
    Desc& At(const std::string& portName) const { return _table.at(_names.at(portName)); }

    /** Port name to io id, one entry per port. */
    const NameMap& Names() const noexcept { return _names; }

    std::size_t size() const noexcept { return _table.size(); }
    bool empty() const noexcept { return _table.empty(); }
    auto begin() const noexcept { return _table.begin(); }
    auto end() const noexcept { return _table.end(); }

private:
    TableRef _table;
    const NameMap& _names;
};

} // namespace Voltarium
