#pragma once

// A product kernel (from the build tree's product folder) with its editor opened inside a host window made by
// this process's JUCE, so tests can reach the editor's components and the kernel's Lua state directly.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/editor/orx_gui_imp.h"
#include "product_common/kernel/kernel_fixture.h"
#include "product_common/kernel/plug_in_gui_kernel.h"
#include "support/x_errors.h"

namespace editor_test
{

using kernel_test::Evaluate;
using kernel_test::Instance;

/** Runs a Lua chunk in the kernel's state under its lock; fails the test on a Lua error. */
inline void RunLua(orx::PlugInKernel& kernel, const std::string& chunk)
{
    lua_State* L = kernel.GetLuaState();
    orx::ScopedMutexLock lock(kernel.GetLuaLock());
    const int top = lua_gettop(L);
    if (luaL_dostring(L, chunk.c_str()) != 0)
        ADD_FAILURE() << lua_tostring(L, -1);
    lua_settop(L, top);
}

/** A top-level window standing in for the host's editor window. */
class HostWindow final : public juce::Component
{
public:
    HostWindow()
    {
        setOpaque(true);
        setBounds(40, 40, 640, 480);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    ~HostWindow() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
    void* NativeHandle() const { return getPeer()->getNativeHandle(); }
};

/** Delivers this process's waiting JUCE messages for a while. */
inline void Pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }

    juce::ScopedJuceInitialiser_GUI juce_;
};

} // namespace editor_test
