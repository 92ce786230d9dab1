// The seven module types: display names and the state versions their upgrades depend on.

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

TEST(Registration, DisplayNamesAndStateVersions)
{
    struct Row
    {
        const char* type;
        const char* displayName;
        std::uint32_t version;
    };
    // The type strings are the names the factory looks modules up by, and they can differ from
    // what the user sees: "MultiLogic" shows as "Logic" and "Portamento" as "Glide".
    const Row rows[] = {{"MultiLogic", "Logic", 2}, {"MultiInverter", "Inverter", 1},
                        {"Bias", "Bias", 1},        {"Scale", "Scale", 1},
                        {"Compare", "Compare", 1},  {"SlewLimiter", "Slew Limiter", 2},
                        {"Portamento", "Glide", 1}};
    Rig rig;
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    for (const Row& row : rows)
    {
        EXPECT_EQ(factory.GetNiceNameForTypeName(row.type), row.displayName);
        // A module whose state version goes up needs its row changed too. The type is streamed
        // because the two numbers alone would not tell which row failed.
        EXPECT_EQ(rig.Create(row.type).GetStateVersion(), row.version) << row.type;
    }
}

} // namespace
} // namespace LogicTest
