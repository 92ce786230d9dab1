// A patch with every module type a rack may hold, with a value changed on every CV input and audio attenuator and
// a wire into every CV input (the input itself and a modulation slot) and every audio input: written, read and
// written again, it gives the same text. The same patches are the seeds of the patch fuzz targets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "core/module.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/support/every_type_panels.h"

using namespace EngineTest;
using Voltarium::Document;
using Voltarium::Module;

namespace
{

std::set<std::string> Names(const std::unordered_map<std::string, std::uint64_t>& map)
{
    std::set<std::string> names;
    for (const auto& [name, id] : map)
        names.insert(name);
    return names;
}

/** The rack modules of rows 0 and 1, left to right. */
std::vector<Module*> RackModules(Document& document)
{
    std::vector<Module*> modules;
    for (std::size_t row = 0; row < 2; ++row)
        for (VoltariumGUI::ModuleGUI* panel : document.GetRackSystem().GetModulesInRack(row))
            modules.push_back(panel->GetModule());
    return modules;
}

/** A patch text whose first full-height row holds a module of each type given. */
std::string PatchOfTypes(const std::vector<std::string>& types)
{
    std::string records;
    int id = 200000000;
    for (const std::string& type : types)
        records += "{\"Module\",\"" + type + "\",0," + std::to_string(++id) + ",\"\",{},{},{},\"\"},";
    return PatchWithRow1(records);
}

/** Changes the value of every CV input and audio attenuator of the modules, and wires a voltage source into every
    CV input (the input itself and a modulation slot) and an audio source into every audio input. Returns the
    number of wires. */
std::size_t ChangeAndWireEveryInput(Document& document, const std::vector<Module*>& modules)
{
    Module* cvSource = nullptr;
    Module* audioSource = nullptr;
    for (Module* module : modules)
    {
        if (cvSource == nullptr && module->GetTypeName() == "Voltage4")
            cvSource = module;
        if (audioSource == nullptr && module->GetTypeName() != "StereoAudioOut" && !module->GetAudioOutputs().empty())
            audioSource = module;
    }
    EXPECT_NE(cvSource, nullptr);
    EXPECT_NE(audioSource, nullptr);
    if (cvSource == nullptr || audioSource == nullptr)
        return 0;
    const std::string audioOutput = *Names(audioSource->GetAudioOutputs().Names()).begin();

    Voltarium::SynthState& state = document.GetSynthState();
    std::size_t wires = 0;
    for (Module* module : modules)
    {
        std::int64_t slot = 0;
        for (const std::string& input : Names(module->GetCVInputs().Names()))
        {
            SCOPED_TRACE(module->GetTypeName() + "." + input);
            // The output's effect amounts are linked to the output effects' own amounts and read back as those.
            const bool linked = module->GetTypeName() == "StereoAudioOut" && input.rfind("inEffectAmount", 0) == 0;
            if (!linked)
                module->SetInputValue(input, 0.1f + static_cast<float>(wires % 7));
            if (module == cvSource)
                continue;
            EXPECT_TRUE(state.Connect(cvSource, "outValueUni1", module, input, 0));
            EXPECT_TRUE(state.Connect(cvSource, "outValueBi2", module, input, slot % 4 + 1));
            ++slot;
            wires += 2;
        }
        for (const std::string& input : Names(module->GetAudioInputs().Names()))
        {
            SCOPED_TRACE(module->GetTypeName() + "." + input);
            *module->GetAudioInputAttenuatorPointer(input) = 2.5f;
            if (module == audioSource)
                continue;
            EXPECT_TRUE(state.Connect(audioSource, audioOutput, module, input, 0));
            ++wires;
        }
    }
    return wires;
}

} // namespace

TEST_F(DocumentTest, APatchOfEveryTypeAndEveryInputKindReadsBackUnchanged)
{
    RegisterStandInPanelsForEveryType();
    const std::vector<std::string> types = RackModuleTypes();
    ASSERT_GT(types.size(), 20u);

    // Every type in the first full-height row, which widens to hold them while a patch is read.
    auto document = Build(PatchOfTypes(types));
    ASSERT_TRUE(document->GetLoadMessages().empty()) << document->GetLoadMessages()[0].text;

    const std::vector<Module*> modules = RackModules(*document);
    std::set<std::string> placed;
    for (Module* module : modules)
        placed.insert(module->GetTypeName());
    EXPECT_EQ(placed, std::set<std::string>(types.begin(), types.end()));

    const std::size_t wires = ChangeAndWireEveryInput(*document, modules);
    EXPECT_GT(wires, 100u);

    const std::string text = document->Serialize();
    auto reread = Build(text);
    for (const Voltarium::LoadMessage& message : reread->GetLoadMessages())
        ADD_FAILURE() << message.code << " " << message.text;
    EXPECT_EQ(reread->Serialize(), text);
    EXPECT_EQ(orx::Llon::Deserialize(text).keys.at("connections").Size(), wires);
}

// The seeds of the patch fuzz targets (tests/fuzz/make-seeds): the patch of every type, and one small patch per
// type with all its inputs changed and wired. Only when asked for a folder.
TEST_F(DocumentTest, WritesFuzzSeedsWhenAsked)
{
    const char* folder = std::getenv("VOLTARIUM_FUZZ_SEED_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "VOLTARIUM_FUZZ_SEED_DIR names no folder";
    RegisterStandInPanelsForEveryType();
    const std::vector<std::string> types = RackModuleTypes();
    auto write = [folder](const std::string& name, const std::string& text) {
        std::ofstream(std::string(folder) + "/" + name + ".llon", std::ios::binary) << text;
    };

    auto everything = Build(PatchOfTypes(types));
    ChangeAndWireEveryInput(*everything, RackModules(*everything));
    write("every_type", everything->Serialize());

    // The audio source of each small patch: the first type of the whole patch that has an audio output.
    std::string audioType;
    for (Module* module : RackModules(*everything))
        if (audioType.empty() && module->GetTypeName() != "StereoAudioOut" && !module->GetAudioOutputs().empty())
            audioType = module->GetTypeName();
    for (const std::string& type : types)
    {
        SCOPED_TRACE(type);
        auto document = Build(PatchOfTypes({"Voltage4", audioType, type}));
        ASSERT_TRUE(document->GetLoadMessages().empty());
        ChangeAndWireEveryInput(*document, RackModules(*document));
        write("type_" + type, document->Serialize());
    }
}
