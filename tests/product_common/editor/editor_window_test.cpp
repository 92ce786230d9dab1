// The editor window host over a real product kernel: the scaled window, what the scripts paint, mouse and host
// keys reaching `callbacks`, the editor as a window of its own, and a release while a script runs a nested loop.

#include "editor_fixture.h"

#include "support/screenshot.h"

namespace editor_test
{
namespace
{

/** The kernel's state, support script and host text, as the GUI kernel passes them. */
OrxGUIImp* MakeHost(orx::PlugInKernel& kernel, void* parent, int width, int height, float scale)
{
    orx::ScopedMutexLock lock(kernel.GetLuaLock());
    return CreateOrxGUIImp(kernel.GetSupportScriptPath(), kernel.GetHostText(), kernel.GetLuaState(),
                           kernel.GetLuaLock(), width, height, scale, 1, parent);
}

void Click(OrxGUIImp& host, juce::Point<float> atPeer)
{
    auto* peer = host.GetWrapper()->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto time = juce::Time::currentTimeMillis();
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, atPeer, left, 0.0f, 0.0f, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, atPeer, {}, 0.0f, 0.0f, time + 10);
}

TEST_F(EditorTest, TheWindowIsTheScaledSizeOfTheScriptsComponentAndFollowsIt)
{
    Instance instance;
    HostWindow window;
    OrxGUIImp* host = MakeHost(*instance.kernel, window.NativeHandle(), 400, 300, 1.5f);
    EXPECT_EQ(host->GetWrapper()->getWidth(), 600);
    EXPECT_EQ(host->GetWrapper()->getHeight(), 450);
    EXPECT_TRUE(host->GetWrapper()->isOpaque());

    host->GetEditorComponent()->setSize(333, 201);   // as a script resizing its editor
    EXPECT_EQ(host->GetWrapper()->getWidth(), 500);  // trunc(333 × 1.5 + 0.5)
    EXPECT_EQ(host->GetWrapper()->getHeight(), 302); // trunc(201 × 1.5 + 0.5)

    OrxGUIImp::ResetPosition(host);
    EXPECT_EQ(host->GetWrapper()->getPosition(), juce::Point<int>(0, 0));
    ReleaseOrxGUIImp(host);
    EXPECT_EQ(GetGUIReferenceCount(), 0);
}

TEST_F(EditorTest, TheScriptsPaintTheScaledWindow)
{
    Instance instance;
    HostWindow window;
    OrxGUIImp* host = MakeHost(*instance.kernel, window.NativeHandle(), 400, 300, 1.5f);
    Pump();
    kx4::testing::ShootComponent(*host->GetWrapper(), "editor/editor_window.png", 1.0f);

    // The test's own picture, in the top bar (the product places its rack view below): what it checks does not
    // hang on the product's look.
    RunLua(*instance.kernel, R"(
        callbacks.onPaint = function()
          return { 1250, 0, 0, 400, 300, 0x204060FF, 1250, 100, 4, 20, 10, 0xFF0000FF, n = 12 }
        end)");
    const juce::Image shot =
        kx4::testing::ShootComponent(*host->GetWrapper(), "editor/editor_window_test_paint.png", 1.0f);
    EXPECT_EQ(shot.getPixelAt(30, 30).getARGB(), 0xFF204060u);
    EXPECT_EQ(shot.getPixelAt(165, 12).getARGB(), 0xFFFF0000u); // (110, 8) at scale 1.5
    EXPECT_EQ(shot.getPixelAt(140, 12).getARGB(), 0xFF204060u);
    ReleaseOrxGUIImp(host);
}

TEST_F(EditorTest, TheScriptsHearTheWindowsMouseAndTheHostsKeys)
{
    Instance instance;
    HostWindow window;
    OrxGUIImp* host = MakeHost(*instance.kernel, window.NativeHandle(), 400, 300, 1.5f);
    RunLua(*instance.kernel, R"(
        callbacks.onMouseDown = function(x, y, button, clicks) down = x .. ',' .. y .. ',' .. button end
        callbacks.onKeyPressed = function(text, key)
          keys = (keys or '') .. tostring(text) .. '/' .. tostring(key) .. ';'
          return key == 'left'
        end)");

    Click(*host, {150.0f, 15.0f});
    EXPECT_EQ(Evaluate(*instance.kernel, "down"), "100,10,1"); // the scripts' own unscaled pixels

    EXPECT_EQ(OrxGUIImp::ForwardHostKey(host, {0, 11, 0}), 1);  // left arrow, handled
    EXPECT_EQ(OrxGUIImp::ForwardHostKey(host, {'a', 0, 0}), 0); // a character, left to the host
    EXPECT_EQ(Evaluate(*instance.kernel, "keys:match('^nil/left;a/')"), "nil/left;a/");
    EXPECT_EQ(OrxGUIImp::ForwardHostKey(nullptr, {'a', 0, 0}), 0);

    OrxGUIImp::Detach(host); // no native window: keys are not forwarded
    EXPECT_EQ(OrxGUIImp::ForwardHostKey(host, {0, 11, 0}), 0);
    ReleaseOrxGUIImp(host);
}

TEST_F(EditorTest, WithoutAHostWindowTheEditorIsATitledWindowCentredOnTheDisplay)
{
    Instance instance;
    OrxGUIImp* host = MakeHost(*instance.kernel, nullptr, 300, 200, 1.0f);
    auto* peer = host->GetWrapper()->getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(host->GetWrapper()->getX(), std::max((area.getWidth() - 300) / 2, 20));
    EXPECT_EQ(host->GetWrapper()->getY(), std::max((area.getHeight() - 200) / 2, 20));
    ReleaseOrxGUIImp(host);

    // Larger than the display: never closer than 20 pixels to its corner.
    host = MakeHost(*instance.kernel, nullptr, area.getWidth() + 400, area.getHeight() + 400, 1.0f);
    EXPECT_EQ(host->GetWrapper()->getPosition(), juce::Point<int>(20, 20));
    ReleaseOrxGUIImp(host);
}

// A script runs a modal loop from a mouse press; the instance closes its editor from inside that loop. The
// editor, its component and the state must outlive the loop, and go once it has unwound.
OrxGUIImp* releasedFromInsideTheLoop = nullptr;

int RunNestedLoop(lua_State* L)
{
    auto* component = orx::LuaComponent::FromLuaState(L, true);
    juce::DialogWindow dialog("Nested", juce::Colours::black, true);
    dialog.setSize(100, 100);
    component->SetModalWindow(&dialog);
    juce::MessageManager::callAsync([] { ReleaseOrxGUIImp(releasedFromInsideTheLoop); });
    const int result = dialog.runModalLoop();
    component->SetModalWindow(nullptr);
    lua_pushinteger(L, result);
    return 1;
}

TEST_F(EditorTest, ReleasingWhileAScriptRunsANestedLoopWaitsUntilTheLoopHasUnwound)
{
    Instance instance;
    HostWindow window;
    OrxGUIImp* host = MakeHost(*instance.kernel, window.NativeHandle(), 300, 200, 1.0f);
    releasedFromInsideTheLoop = host;
    {
        orx::ScopedMutexLock lock(instance.kernel->GetLuaLock());
        lua_register(instance.kernel->GetLuaState(), "runNestedLoop", RunNestedLoop);
    }
    RunLua(*instance.kernel, R"(
        callbacks.onMouseDown = function()
          loopResult = runNestedLoop()
          afterLoop = platformGUI ~= nil
        end)");

    Click(*host, {20.0f, 20.0f});
    EXPECT_EQ(Evaluate(*instance.kernel, "loopResult"), "0"); // the release ended the dialog
    EXPECT_EQ(Evaluate(*instance.kernel, "afterLoop"), "true");
    for (int i = 0; i < 40 && GetGUIReferenceCount() > 0; ++i)
        Pump(10);
    EXPECT_EQ(GetGUIReferenceCount(), 0);
    EXPECT_EQ(GetPendingOrxGUIImpReleases(), 0);
}

} // namespace
} // namespace editor_test
