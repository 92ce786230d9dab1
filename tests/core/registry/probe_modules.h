#pragma once

// Small module types for the registry tests: one knob in, one value out. The second version renamed its knob
// from "inOld" to "inLevel" and doubled its scale, and upgrades older saved values accordingly.

#include <string>

#include "core/module.h"

namespace RegistryTest
{

class ProbeDsp final : public nd4::Module<ProbeDsp>
{
public:
    explicit ProbeDsp(float rate) : nd4::Module<ProbeDsp>(rate) {}

    nd4::InputVar inLevel{this, "inLevel", 1.0f};
    nd4::OutputVar outLevel{this, "outLevel", 0.0f};

    void ProcessBlock(std::size_t) noexcept { outLevel.value = inLevel.Read(); }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

/** Records what the factory had set when PostCreate ran. */
class ProbeModule : public Voltarium::ModuleWrapper<ProbeDsp>
{
public:
    explicit ProbeModule(Voltarium::SynthState& state) : ModuleWrapper(state) {}

    void FillIO() override
    {
        DeclareKnob("Level", GetDSP().inLevel, 0.0f, 10.0f, 1.0f);
        DeclareCVOutput("Out", GetDSP().outLevel);
    }

    void PostCreate() override
    {
        ++postCreateCalls;
        typeNameAtPostCreate = GetTypeName();
        versionAtPostCreate = GetStateVersion();
    }

    int postCreateCalls = 0;
    std::string typeNameAtPostCreate;
    std::uint32_t versionAtPostCreate = 0;
};

class OtherProbeModule final : public ProbeModule
{
public:
    using ProbeModule::ProbeModule;
};

class UpgradingProbeModule final : public ProbeModule
{
public:
    using ProbeModule::ProbeModule;

    UserValues UpgradeUserValues(UserValues& saved) override
    {
        ++upgradeCalls;
        UserValues upgraded = std::move(saved);
        if (upgraded.stateVersion < 2)
        {
            auto old = upgraded.cvValues.find("inOld");
            if (old != upgraded.cvValues.end())
            {
                std::vector<float> values = std::move(old->second);
                upgraded.cvValues.erase(old);
                if (!values.empty())
                    values[0] *= 2.0f;
                upgraded.cvValues["inLevel"] = std::move(values);
            }
            upgraded.stateVersion = 2;
        }
        return upgraded;
    }

    int upgradeCalls = 0;
};

} // namespace RegistryTest
