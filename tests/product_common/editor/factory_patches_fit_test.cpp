// The plug-in's editor at its first size, over the kernel of the build this test is compiled into (synth or
// effect): each factory patch, opened through the editor's own command, shows every panel of the rack without
// scrolling, and every connection of the patch as a cable the musician can see and take out. The screenshots show
// each patch.

#include "editor_fixture.h"

#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "gui/cables/connection_handler.h"
#include "gui/rack/rack_system.h"
#include "support/screenshot.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace editor_test
{
namespace
{

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        items.push_back(item);
    return items;
}

/** The rack's view inside the editor: the viewport showing the rack system. */
juce::Viewport* RackView(juce::Component& editor)
{
    for (juce::Component* child : editor.getChildren())
        if (auto* view = dynamic_cast<juce::Viewport*>(child))
            if (dynamic_cast<VoltariumGUI::RackSystem*>(view->getViewedComponent()) != nullptr)
                return view;
    return nullptr;
}

/** The panels of the rack that reach outside what the view shows without scrolling, by name. */
std::string PanelsOutOfSight(juce::Viewport& view)
{
    const juce::Rectangle<int> seen(0, 0, view.getMaximumVisibleWidth(), view.getMaximumVisibleHeight());
    std::string outside;
    for (juce::Component* row : view.getViewedComponent()->getChildren())
        for (juce::Component* panel : row->getChildren())
            if (panel->isVisible() && !seen.contains(panel->getBounds() + row->getPosition()))
                outside += panel->getName().toStdString() + " at " +
                           (panel->getBounds() + row->getPosition()).toString().toStdString() + "; ";
    return outside;
}

/** The rack system the view shows, or null. */
VoltariumGUI::RackSystem* Rack(juce::Component& editor)
{
    juce::Viewport* view = RackView(editor);
    return view != nullptr ? dynamic_cast<VoltariumGUI::RackSystem*>(view->getViewedComponent()) : nullptr;
}

/** The patch's connections that should have a cable (those not touching a module the cables ignore), as
    "producer output -> consumer input/slot" lines, and the same for those the cables show. */
std::string ConnectionsOfPatch(VoltariumGUI::RackSystem& rack)
{
    std::string lines;
    for (const Voltarium::Connection& c : rack.GetSynthState()->GetAllConnections())
    {
        using Handler = VoltariumGUI::ConnectionHandler;
        if ((c.producer != nullptr && c.producer->HasTag(Handler::kIgnoredTag)) ||
            (c.consumer != nullptr && c.consumer->HasTag(Handler::kIgnoredTag)))
            continue;
        lines += c.output + " -> " + c.input + "/" + std::to_string(c.modulationIndex) + "\n";
    }
    return lines;
}

class FactoryPatches : public EditorTest
{
protected:
    /** Opens the editor at its first size, then loads each factory patch through the editor's own command and
        hands it to `check` (patch name, build name, editor host, what the load printed on the error stream). */
    void ForEachFactoryPatch(
        const std::function<void(const std::string&, const std::string&, OrxGUIImp&, const std::string&)>& check)
    {
        Instance instance;
        orx::PlugInKernel& kernel = *instance.kernel;
        const std::vector<std::string> size = Split(Evaluate(kernel, R"((function()
            local appInfo = require 'app_info'
            local w, h = appInfo.defaultViewWidth, appInfo.defaultViewHeight
            if callbacks and callbacks.getInitialWindowSize then w, h = callbacks.getInitialWindowSize() end
            return w .. ',' .. h end)())"));
        ASSERT_EQ(size.size(), 2u) << (size.empty() ? "" : size[0]);
        const int width = std::stoi(size[0]), height = std::stoi(size[1]);
        const std::vector<std::string> names =
            Split(Evaluate(kernel, "table.concat(require('factory_patches').names(), ',')"));
        ASSERT_FALSE(names.empty());
        ASSERT_EQ(names.front(), "Init");

        HostWindow window;
        OrxGUIImp* host = nullptr;
        {
            orx::ScopedMutexLock lock(kernel.GetLuaLock());
            host = CreateOrxGUIImp(kernel.GetSupportScriptPath(), kernel.GetHostText(), kernel.GetLuaState(),
                                   kernel.GetLuaLock(), width, height, 1.0f, 1, window.NativeHandle());
        }
        ASSERT_NE(host, nullptr);
        Pump(300);
        orx::LuaComponent& editor = *host->GetEditorComponent();
        EXPECT_EQ(editor.getWidth(), width);
        EXPECT_EQ(editor.getHeight(), height);
        const std::string build = Evaluate(kernel, "BUILD_TYPE");

        for (const std::string& name : names)
        {
            testing::internal::CaptureStderr();
            RunLua(kernel, "local factory = require 'factory_patches'\n"
                           "package.loaded.app.commands:openFile(factory.path('" + name + "'))");
            bool loaded = false;
            for (int tries = 0; tries < 60 && !loaded; ++tries)
            {
                Pump(50);
                loaded = Evaluate(kernel, "package.loaded.app.session.name") == name;
            }
            Pump(400);
            const std::string printed = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(loaded) << name << " did not load";
            check(name, build, *host, printed);
        }
        ReleaseOrxGUIImp(host);
    }
};

TEST_F(FactoryPatches, EveryFactoryPatchShowsWholeAtTheFirstEditorSize)
{
    ForEachFactoryPatch([](const std::string& name, const std::string& build, OrxGUIImp& host, const std::string&) {
        kx4::testing::ShootComponent(*host.GetWrapper(), "editor/factory_" + build + "_" + name + ".png", 1.0f);
        juce::Viewport* view = RackView(*host.GetEditorComponent());
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(view->getViewPosition(), juce::Point<int>()) << name;
        EXPECT_EQ(PanelsOutOfSight(*view), "") << name << " does not show whole in a rack view of " << view->getWidth()
                                               << " x " << view->getHeight();
    });
}

// A connection without a cable would shape the sound where the musician can neither see nor remove it.
TEST_F(FactoryPatches, EveryConnectionOfEveryFactoryPatchHasItsCable)
{
    ForEachFactoryPatch([](const std::string& name, const std::string&, OrxGUIImp& host, const std::string& printed) {
        VoltariumGUI::RackSystem* rack = Rack(*host.GetEditorComponent());
        ASSERT_NE(rack, nullptr) << name;
        ASSERT_NE(rack->GetSynthState(), nullptr) << name;
        const std::string connections = ConnectionsOfPatch(*rack);
        std::size_t count = 0;
        for (char c : connections)
            count += c == '\n' ? 1u : 0u;
        EXPECT_EQ(rack->GetConnectionHandler()->GetConnections().size(), count)
            << name << " shows fewer cables than its connections:\n" << connections;
        EXPECT_EQ(printed.find("failed to find"), std::string::npos) << name << ":\n" << printed;
    });
}

} // namespace
} // namespace editor_test
