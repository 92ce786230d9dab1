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

/** The private graph and rack system panels are built in. A rack system is a component, which must not outlive
    the framework, so the framework deletes this at its shutdown (the next render after a new start makes another);
    a host that unloads the library then keeps none of it. */
struct RenderRack : juce::DeletedAtShutdown
{
    ~RenderRack() override;

    std::unique_ptr<Voltarium::SynthState> state =
        std::make_unique<Voltarium::SynthState>(kRenderRate, kRenderBlockLength);
    std::unique_ptr<RackSystem> rackSystem =
        std::make_unique<RackSystem>(state.get(), kRenderRows, kRenderWidth, nullptr);
};

RenderRack* renderRack = nullptr;

RenderRack::~RenderRack()
{
    rackSystem.reset(); // its panels before the graph their modules live in
    renderRack = nullptr;
}

RenderRack& GetRenderRack()
{
    if (renderRack == nullptr)
        renderRack = new RenderRack();
    return *renderRack;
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
    if (std::unique_ptr<ModuleGUI> panel{factory.CreateModuleGUI(typeName, rack.rackSystem.get(), module)})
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
