#pragma once

// Key presses without compose tables, as on a system whose X locale data is missing: the framework then types each
// key as it is, and a dead key its spacing accent. The user's compose file (XCOMPOSEFILE) is made one that cannot be
// read, which stands in for the locale's tables and those of "C" alike.

#include <optional>
#include <string>

namespace kx4::testing
{

/** For as long as it lives, and from before the process's first key press on, the framework finds no compose
    tables: they are read at the first key press. */
class NoComposeTables
{
public:
    NoComposeTables();
    ~NoComposeTables();
    NoComposeTables(const NoComposeTables&) = delete;
    NoComposeTables& operator=(const NoComposeTables&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace kx4::testing
