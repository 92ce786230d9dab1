/*
 * Checks from Lua that orx.createTable gives usable empty tables whatever its size hints, and that
 * the uuid functions return distinct, correctly formed identifiers.
 */
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "lua_host/libraries/uuid_library.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

using OrxUuidTest = HostStateTest;

TEST_F(OrxUuidTest, CreateTableMakesEmptyTables)
{
    EXPECT_EQ(eval("next(orx.createTable())"), "nil");
    EXPECT_EQ(eval("next(orx.createTable(nil, nil))"), "nil");
    EXPECT_EQ(eval("(function() local t = orx.createTable(100, 10); for i = 1, 100 do t[i] = i end; return #t end)()"),
              "100");
    // pcall calls the C function directly, so Lua knows no name for it and the message says '?'.
    EXPECT_EQ(eval("select(2, pcall(orx.createTable, 'many'))"),
              "bad argument #1 to '?' (number expected, got string)");
}

TEST_F(OrxUuidTest, UuidsAreRandomVersion4InCanonicalForm)
{
    const std::regex canonical("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        const std::string uuid = eval("uuid.generate()");
        EXPECT_TRUE(std::regex_match(uuid, canonical)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
    // The length and the search result are joined: 32 digits, then nil because no hyphen is found.
    EXPECT_EQ(eval("(function() local h = uuid.generateHex(); return #h .. tostring(h:find('-')) end)()"), "32nil");
    EXPECT_EQ(eval("select('#', uuid.generateHex())"), "1");
}

} // namespace
} // namespace lua_host_test
