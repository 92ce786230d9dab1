// The GUI kernel's open, re-attach and close sequence over a real product kernel, its hooks, and the process-wide
// count of editor windows.

#include "editor_fixture.h"

#include <stdexcept>

namespace editor_test
{
namespace
{

/** Counts the hook calls. */
class CountingGUIKernel final : public orx::PlugInGUIKernel
{
public:
    using PlugInGUIKernel::PlugInGUIKernel;
    int created = 0;
    int opened = 0;
    int closed = 0;

protected:
    void AfterEditorCreated() override { ++created; }
    void AfterEditorOpened() override { ++opened; }
    void BeforeEditorClosed() override { ++closed; }
};

TEST(GUIKernel, RefusesANullKernel)
{
    try
    {
        orx::PlugInGUIKernel guiKernel(nullptr);
        FAIL() << "made a GUI kernel without a kernel";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Error: PlugInGUIKernel created with null kernel.");
    }
}

TEST_F(EditorTest, OpensOnceReattachesToANewWindowAndClosesOnlyWhenOpen)
{
    Instance instance;
    HostWindow first;
    HostWindow second;
    CountingGUIKernel gui(instance.kernel.get());

    gui.CloseEditor(); // before the first open: nothing
    EXPECT_EQ(gui.closed, 0);

    OrxGUIImp* host = gui.OpenEditor(first.NativeHandle(), {}, 400, 300, 1.0f);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetGUIReferenceCount(), 1);
    EXPECT_EQ(gui.created, 1);
    EXPECT_EQ(gui.opened, 1);
    ASSERT_NE(host->GetWrapper()->getPeer(), nullptr);
    EXPECT_TRUE(host->GetWrapper()->isVisible());
    RunLua(*instance.kernel,
           "closedModals = 0; callbacks.kx4CloseModalWindows = function() closedModals = closedModals + 1 end");

    // The same window again changes nothing.
    EXPECT_EQ(gui.OpenEditor(first.NativeHandle(), {}, 400, 300, 1.0f), host);
    EXPECT_EQ(gui.opened, 1);

    // Another window while open: the editor leaves the first (its scripts close their modal windows) and moves.
    EXPECT_EQ(gui.OpenEditor(second.NativeHandle(), {}, 400, 300, 1.0f), host);
    EXPECT_EQ(gui.opened, 2);
    EXPECT_EQ(gui.created, 1);
    EXPECT_EQ(Evaluate(*instance.kernel, "closedModals"), "1");
    EXPECT_EQ(gui.GetParentWindow(), second.NativeHandle());
    ASSERT_NE(host->GetWrapper()->getPeer(), nullptr);

    gui.CloseEditor();
    EXPECT_EQ(gui.closed, 1);
    EXPECT_EQ(Evaluate(*instance.kernel, "closedModals"), "2");
    EXPECT_EQ(gui.GetParentWindow(), nullptr);
    EXPECT_EQ(host->GetWrapper()->getPeer(), nullptr);
    EXPECT_FALSE(host->GetWrapper()->isVisible());
    gui.CloseEditor(); // already closed: nothing
    EXPECT_EQ(gui.closed, 1);

    // Reopening keeps the scripts' editor component.
    orx::LuaComponent* component = host->GetEditorComponent();
    EXPECT_EQ(gui.OpenEditor(first.NativeHandle(), {}, 400, 300, 1.0f), host);
    EXPECT_EQ(host->GetEditorComponent(), component);
    EXPECT_EQ(gui.opened, 3);
    EXPECT_TRUE(host->GetWrapper()->isVisible());
    EXPECT_EQ(GetGUIReferenceCount(), 1);
}

TEST_F(EditorTest, EveryEditorWindowOfTheProcessCountsUntilItIsReleased)
{
    Instance a;
    Instance b;
    HostWindow windowA;
    HostWindow windowB;
    auto guiA = std::make_unique<orx::PlugInGUIKernel>(a.kernel.get());
    auto guiB = std::make_unique<orx::PlugInGUIKernel>(b.kernel.get());
    EXPECT_EQ(GetGUIReferenceCount(), 0);

    OrxGUIImp* hostA = guiA->OpenEditor(windowA.NativeHandle(), {}, 300, 200, 1.0f);
    OrxGUIImp* hostB = guiB->OpenEditor(windowB.NativeHandle(), {}, 300, 200, 1.0f);
    EXPECT_EQ(GetGUIReferenceCount(), 2);
    // Each editor runs on its own instance's state.
    EXPECT_EQ(hostA->GetEditorComponent()->GetLuaState(), a.kernel->GetLuaState());
    EXPECT_EQ(hostB->GetEditorComponent()->GetLuaState(), b.kernel->GetLuaState());
    EXPECT_EQ(orx::LuaComponent::FromLuaState(a.kernel->GetLuaState(), false), hostA->GetEditorComponent());
    EXPECT_EQ(orx::LuaComponent::FromLuaState(b.kernel->GetLuaState(), false), hostB->GetEditorComponent());

    guiA->CloseEditor(); // closing keeps the window host
    EXPECT_EQ(GetGUIReferenceCount(), 2);
    guiA.reset();
    EXPECT_EQ(GetGUIReferenceCount(), 1);
    EXPECT_TRUE(juce::MessageManager::getInstanceWithoutCreating() != nullptr);
    guiB.reset(); // open while released
    EXPECT_EQ(GetGUIReferenceCount(), 0);
}

} // namespace
} // namespace editor_test
