#include "gui/rack/panel_image_renderer.h"

#include "core/module.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"

namespace VoltariumGUI
{

namespace
{

constexpr float kRenderRate = 44100.0f;
constexpr std::uint64_t kRenderBlockLength = 22;
constexpr int kRenderRows = 2;
constexpr int kRenderWidth = 1000;
constexpr float kImageScale = 2.0f;

/** The private graph and rack system panels are built in. Deliberately never destroyed: a rack system is a
    component, which must not outlive the framework, and the process may end after it has shut down. */
struct RenderRack
{
    Voltarium::SynthState* state = new Voltarium::SynthState(kRenderRate, kRenderBlockLength);
    RackSystem* rackSystem = new RackSystem(state, kRenderRows, kRenderWidth, nullptr);
};

RenderRack& GetRenderRack()
{
    static RenderRack* rack = new RenderRack();
    return *rack;
}

} // namespace

std::shared_ptr<const juce::Image> RenderPanelImage(const std::string& typeName)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    RenderRack& rack = GetRenderRack();
    Voltarium::Module* module = factory.CreateModule(typeName, *rack.state);
    if (module == nullptr)
        return nullptr;

    std::shared_ptr<juce::Image> image;
    if (std::unique_ptr<ModuleGUI> panel{factory.CreateModuleGUI(typeName, rack.rackSystem, module)})
    {
        const int width = panel->getWidth();
        const int height = panel->getHeight();
        image = std::make_shared<juce::Image>(juce::Image::RGB, juce::roundToInt(width * kImageScale),
                                              juce::roundToInt(height * kImageScale), true, juce::NativeImageType());
        {
            juce::Graphics g(*image);
            g.addTransform(juce::AffineTransform::scale(kImageScale));
            panel->paintEntireComponent(g, true);
        }
        image->getProperties()->set("scaling", 0.5);
    }

    // The private graph never runs, so the module goes at once.
    module->Release();
    rack.state->RemoveModule(module);
    rack.state->ReleaseUnusedModules();
    return image;
}

void InstallPanelImageRenderer()
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    orx::ScopedMutexLock lock(Voltarium::ModuleFactory::GetLock());
    if (!factory.HasPanelImageRenderer())
        factory.SetPanelImageRenderer(&RenderPanelImage);
}

} // namespace VoltariumGUI
