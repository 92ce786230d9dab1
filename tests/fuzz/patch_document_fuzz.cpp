// libFuzzer target for loading patches into a document: any bytes are read as patch text into a new document whose
// panels are plain stand-ins of the real panels' sizes, so that the records are built into modules, rows and wires
// as in the product without the cost of the panels' contents. Loading must never crash, hang or trip a sanitizer,
// and whatever loads without an error must save as text that loads again without a single message and saves the
// same again.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "engine/document.h"
#include "engine/support/build_data_folders.h"
#include "engine/support/every_type_panels.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"

namespace
{

using Voltarium::Document;

const Document::ProgramInfo kProgram{"Voltarium KX-4", 0x20002};

struct PanelSize
{
    int width = 0;
    bool oneUnit = false;
};

/** A panel with nothing inside: only its size, by which the rack view places it. */
class StandIn : public VoltariumGUI::ModuleGUI
{
public:
    StandIn(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module, const PanelSize& size)
        : ModuleGUI(provider, module, size.width, size.oneUnit)
    {}
};

/** The size of every rack type's real panel, measured once by building it. Types without a panel are absent, so
    that documents here refuse them as the product does. */
std::map<std::string, PanelSize> MeasurePanels()
{
    std::map<std::string, PanelSize> sizes;
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    Voltarium::SynthState state(48000.0f);
    VoltariumGUI::RackSystem rack(&state, Document::kRackRows, Document::kRackWidth, nullptr);
    for (const std::string& type : EngineTest::RackModuleTypes())
    {
        if (!factory.HasModuleGUI(type))
            continue;
        Voltarium::Module* module = factory.CreateModule(type, state);
        if (module == nullptr)
            continue;
        module->Release(); // the graph holds its own reference, as in a document
        if (std::unique_ptr<VoltariumGUI::ModuleGUI> panel{factory.CreateModuleGUI(type, &rack, module)})
            sizes[type] = {panel->getWidth(), panel->getHeight() == VoltariumGUI::ModuleGUI::kOneUnitPanelHeight};
        state.RemoveModule(module);
        state.ReleaseUnusedModules();
    }
    return sizes;
}

/** The framework's GUI side, the build tree's data folders for measuring the real panels, and the stand-in maker,
    once for the whole run (this thread is the message thread). */
const Document::PanelMaker& SetUpOnce()
{
    // Never shut down: at exit the framework's own statics may already be gone.
    static const auto* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    static const Document::PanelMaker maker = [] {
        EngineTest::UseBuildDataFolders();
        std::map<std::string, PanelSize> sizes = MeasurePanels();
        return [sizes = std::move(sizes)](const std::string&, VoltariumGUI::ModuleServiceProvider* provider,
                                          Voltarium::Module* module) -> VoltariumGUI::ModuleGUI* {
            // Keyed by the created module's own type, so that former type names find their panel too.
            const auto found = sizes.find(module->GetTypeName());
            if (found == sizes.end())
                return nullptr;
            auto* panel = new StandIn(provider, module, found->second);
            panel->RegisterControls();
            return panel;
        };
    }();
    return maker;
}

[[noreturn]] void Fail(const char* what, const std::string& detail, const std::string& text)
{
    std::fprintf(stderr, "%s %s\n%s\n", what, detail.c_str(), text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Document::PanelMaker& maker = SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Document document(48000.0, text, nullptr, kProgram, maker);
    if (document.HasErrors())
        return 0;

    const std::string saved = document.Serialize();
    Document reread(48000.0, saved, nullptr, kProgram, maker);
    if (!reread.GetLoadMessages().empty())
    {
        const Voltarium::LoadMessage& first = reread.GetLoadMessages()[0];
        Fail("A saved patch does not load cleanly:", std::to_string(first.code) + " " + first.text, saved);
    }
    if (reread.Serialize() != saved)
        Fail("A saved patch saves as other text once read:", "", saved);
    return 0;
}
