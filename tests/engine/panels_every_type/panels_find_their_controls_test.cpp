// Every module's own panel finds every control its class configures by name and every control its module's
// automation list names, in the plug-in's and the standalone program's look, when the document is built on
// another thread while the message thread runs (as a plug-in builds its documents) and then handed over to the
// message thread, which starts its ticks.

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "core/module.h"
#include "core/module_factory.h"
#include "core/standalone_flag.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/support/every_type_panels.h"

using namespace EngineTest;
using Voltarium::Document;

namespace
{

/** The lines of the error stream that tell of a control a panel looked for and did not find. */
std::string MissingControlLines(const std::string& err)
{
    std::istringstream lines(err);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        if (line.find("could not find control named") != std::string::npos ||
            line.find("could not get AutomatableControl pointer") != std::string::npos)
            found += line + "\n";
    return found;
}

/** Built on a thread of its own while this thread, the message thread, keeps dispatching; then handed over as
    the engine does and ticked a few times, since automation is tied to the controls on a panel's first tick. */
std::unique_ptr<Document> BuildWhileTicking(const std::string& patch, std::string& err)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<Document> document;
    std::atomic<bool> built{false};
    std::thread builder([&] {
        document = std::make_unique<Document>(48000.0, patch, nullptr, kProgram);
        built.store(true);
    });
    while (!built.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    builder.join();
    if (document != nullptr)
        document->StartTicking();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(150);
    err = testing::internal::GetCapturedStderr();
    return document;
}

/** Every registered type that has a panel class of its own, in the first full-height row. */
std::string EveryTypeWithAPanel()
{
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::string records;
    int id = 200000000;
    for (const std::string& type : RackModuleTypes())
        if (factory.HasModuleGUI(type))
            records += "{\"Module\",\"" + type + "\",0," + std::to_string(++id) + ",\"\",{},{},{},\"\"},";
    return PatchWithRow1(records);
}

} // namespace

TEST_F(DocumentTest, EveryPanelFindsEveryControlItLooksFor)
{
    for (const bool standalone : {false, true})
    {
        Voltarium::SetStandaloneFlag(standalone);
        const char* look = standalone ? "standalone" : "plug-in";
        for (const std::string& patch : {std::string(), EveryTypeWithAPanel()})
        {
            std::string err;
            auto document = BuildWhileTicking(patch, err);
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(MissingControlLines(err), "") << look;

            // The modules that take host parameters have every automated control tied.
            std::size_t automatedModules = 0;
            for (std::size_t row = 0; row < 2; ++row)
                for (VoltariumGUI::ModuleGUI* panel : document->GetRackSystem().GetModulesInRack(row))
                {
                    const Voltarium::Module* module = panel->GetModule();
                    if (module == nullptr || !module->HasAutomatedInputs())
                        continue;
                    ++automatedModules;
                    EXPECT_EQ(panel->GetAutomatedControls().size(), module->GetAutomationList()->size())
                        << look << " " << module->GetTypeName();
                }
            EXPECT_GE(automatedModules, 3u) << look;
        }
    }
    Voltarium::SetStandaloneFlag(false);
}
