/*
 * Runs Lua snippets on a state that holds native components, then checks both what the script
 * reads back and what became of the component. Components reach scripts in two forms, as values
 * with methods and as bare addresses, and calls differ in which form they take. Much of it
 * concerns ownership: a viewport owns contents given through SetLuaComponentContents but merely
 * shows a component put in through SetParent, and what a script makes goes with the editor
 * component it ran for. Where a test deletes a script-made viewport itself, it holds it in a
 * unique_ptr; otherwise the editor's end deletes it.
 */
#include "lua_widgets/component_classes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/synth_lua.h"
#include "engine/synth.h"
#include "lua_host/gui/text_fields/ng_text_editor.h"
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "lua_widgets/custom_viewport.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "lua_host/widgets/widget_fixture.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{
namespace
{

// Carries components between C++ and the script's globals in both directions. The two readers
// clear the Lua stack when done, which later code relies on when it reads results at fixed indices
// such as 1 and 2.
class ComponentClassesTest : public testing::WidgetFixture
{
protected:
    ComponentClassesTest() { MakeEditor(); }

    // Gives the script a native component as the global `name`.
    void Share(const char* name, juce::Component& component)
    {
        // Pushed as a pointer, so the component stays with the test, which often has it on its own
        // stack; Lua must not delete it.
        LuaIntf::push(L, &component);
        lua_setglobal(L, name);
    }

    // Gives the script a component address, as the host's reference functions do.
    void ShareAddress(const char* name, void* address)
    {
        lua_pushlightuserdata(L, address);
        lua_setglobal(L, name);
    }

    // The address a script value holds (a component reference, or a text editor's id).
    void* AddressOf(const std::string& expression)
    {
        EXPECT_EQ(Run("return " + expression), "");
        // Null when the value is no userdata at all, for instance nil or a number.
        void* address = lua_touserdata(L, -1);
        lua_settop(L, 0);
        return address;
    }

    // The component behind a script value, or null when it is not a T. The caller gets a plain
    // pointer and decides whether to delete the object or leave it to the editor.
    template <class T>
    T* Native(const char* expression)
    {
        EXPECT_EQ(Run(std::string("return ") + expression), "");
        T* object = dynamic_cast<T*>(LuaIntf::get<juce::Component*>(L, -1));
        lua_settop(L, 0);
        return object;
    }
};

// Tries both ways to register again, a second component on the same state and a direct call with
// another table name. A rebuilt Viewport class would no longer equal the one saved beforehand, and
// a second table would show up as `elsewhere`.
TEST_F(ComponentClassesTest, ASecondRegistrationOnTheStateBindsNothing)
{
    EXPECT_EQ(Eval("__lua_platform_gui_extensions_initialized"), "true");
    ASSERT_EQ(Run("viewportClass = platformGUI.Viewport"), "");
    auto second = std::make_unique<LuaComponent>(nullptr, nullptr, nullptr, 100, 100, 1.0f, L, false, lock);
    RegisterLuaPlatformGUIExtensions(L, "elsewhere");
    EXPECT_EQ(Eval("platformGUI.Viewport == viewportClass"), "true");
    EXPECT_EQ(Eval("elsewhere"), "nil");
}

// Numbers are cut to whole pixels (a height of 40.9 becomes 40), and visibility follows Lua truth,
// so 1 shows and nil hides.
TEST_F(ComponentClassesTest, ComponentMethodsMoveSizeAndShowTheNativeComponent)
{
    juce::Component parent;
    juce::Component child;
    parent.setBounds(0, 0, 300, 300);
    parent.addChildComponent(child);
    juce::Component sibling;
    parent.addAndMakeVisible(sibling);
    Share("c", child);

    ASSERT_EQ(Run("c:SetBounds(10, 20, 30, 40.9) c:SetVisible(1)"), "");
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_TRUE(child.isVisible());
    ASSERT_EQ(Run("c:SetTopLeftPosition(5, 6) c:SetSize(70, 80) c:SetVisible(nil)"), "");
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(5, 6, 70, 80));
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(Eval("c:GetX() .. ',' .. c:GetY() .. ',' .. c:GetWidth() .. ',' .. c:GetHeight()"), "5,6,70,80");

    // The child was added before its sibling and so sat at index 0; index 1 of two children is the
    // front. Coming to the front must not take the keyboard focus.
    ASSERT_EQ(Run("c:OrderFront()"), "");
    EXPECT_EQ(parent.getIndexOfChildComponent(&child), 1);
    EXPECT_FALSE(child.hasKeyboardFocus(false));

    // A wrong argument type or a self that is no component raises an error before anything
    // changes, so the width is still the 70 set above.
    EXPECT_NE(Run("c:SetSize('wide', 1)").find("number expected, got string"), std::string::npos);
    EXPECT_NE(Run("c.GetX({})").find("bad self"), std::string::npos);
    EXPECT_EQ(child.getWidth(), 70);
}

TEST_F(ComponentClassesTest, SetParentPutsAComponentIntoAViewportOrAnotherComponent)
{
    juce::Component child;
    juce::Component holder;
    Share("c", child);
    Share("holder", holder);

    ASSERT_EQ(Run("v = platformGUI.Viewport() c:SetParent(v)"), "");
    // Deleted here, ahead of the editor that also tracks what its scripts made. The editor must
    // have dropped it by then, or it would be deleted twice.
    std::unique_ptr<CustomViewport> viewport(Native<CustomViewport>("v"));
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->getViewedComponent(), &child);
    viewport.reset(); // not owned: the component survives
    EXPECT_EQ(child.getParentComponent(), nullptr);

    child.setVisible(false);
    ASSERT_EQ(Run("c:SetParent(holder)"), "");
    EXPECT_EQ(child.getParentComponent(), &holder);
    EXPECT_FALSE(child.isVisible()); // visibility unchanged
    // The second call finds no parent to leave and must pass without an error.
    ASSERT_EQ(Run("c:SetParent(nil) c:SetParent(nil)"), "");
    EXPECT_EQ(child.getParentComponent(), nullptr);

    // Unlike SetParentUnsafe, which detaches on a value it does not take, SetParent reports an
    // error.
    EXPECT_NE(Run("c:SetParent(42)"), "");
    EXPECT_EQ(child.getParentComponent(), nullptr);
}

TEST_F(ComponentClassesTest, SetParentUnsafeTakesAComponentAddressAndAnythingElseDetaches)
{
    juce::Component child;
    Share("c", child);
    ShareAddress("editorRef", editor.get());

    ASSERT_EQ(Run("c:SetParentUnsafe(editorRef)"), "");
    EXPECT_EQ(child.getParentComponent(), editor.get());
    // The new child goes in behind the last index, in front of the editor's other children.
    EXPECT_EQ(editor->getIndexOfChildComponent(&child), editor->getNumChildComponents() - 1);
    for (const char* other : {"nil", "c", "3", "{}"})
    {
        // Attached anew on each pass, so that each value has a parent to detach from. Even "c", a
        // proper component value, detaches, because only a bare address names a parent here.
        editor->addChildComponent(child);
        ASSERT_EQ(Run(std::string("c:SetParentUnsafe(") + other + ")"), "") << other;
        EXPECT_EQ(child.getParentComponent(), nullptr) << other;
    }
    ASSERT_EQ(Run("c:SetParentUnsafe(nil)"), ""); // no parent: nothing happens

    // The address of a component destroyed since is refused.
    auto* raw = new LuaComponent(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, lock);
    ShareAddress("gone", raw);
    delete raw;
    EXPECT_NE(Run("c:SetParentUnsafe(gone)"), "");
    EXPECT_EQ(child.getParentComponent(), nullptr);
}

TEST_F(ComponentClassesTest, AViewportOwnsTheLuaComponentsItIsGivenAsContents)
{
    // Both are handed over to the viewport below, so the test never deletes them: `first` goes
    // when `second` replaces it, `second` goes with the viewport.
    auto* first = new LuaComponent(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, lock);
    auto* second = new LuaComponent(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, lock);
    juce::Component plain;
    ShareAddress("first", first);
    ShareAddress("second", second);
    Share("plain", plain);

    ASSERT_EQ(Run("v = platformGUI.Viewport() v:SetLuaComponentContents(first)"), "");
    std::unique_ptr<CustomViewport> viewport(Native<CustomViewport>("v"));
    EXPECT_EQ(viewport->getViewedComponent(), first);

    // Values that are no address keep the contents.
    ASSERT_EQ(Run("v:SetLuaComponentContents(nil) v:SetLuaComponentContents(plain) v:SetLuaComponentContents(first)"),
              "");
    // The last of those calls passes `first` again. Deleting the old contents before comparing
    // would have destroyed the very component being set.
    EXPECT_TRUE(LuaComponent::IsLiveComponent(first));
    EXPECT_EQ(viewport->getViewedComponent(), first);

    ASSERT_EQ(Run("v:SetLuaComponentContents(second)"), "");
    EXPECT_FALSE(LuaComponent::IsLiveComponent(first));
    EXPECT_EQ(viewport->getViewedComponent(), second);

    viewport.reset();
    EXPECT_FALSE(LuaComponent::IsLiveComponent(second));
}

TEST_F(ComponentClassesTest, ViewportSettingsReachBothScrollBars)
{
    ASSERT_EQ(Run("v = platformGUI.Viewport()"), "");
    std::unique_ptr<CustomViewport> viewport(Native<CustomViewport>("v"));
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->getParentComponent(), nullptr);

    ASSERT_EQ(Run("v:SetScrollBarsShown(true, false) v:SetSingleStepSizes(7, 9) v:SetScrollBarThickness(14)"
                  "v:SetScrollBarAutoHide(false)"),
              "");
    EXPECT_TRUE(viewport->isVerticalScrollBarShown());
    EXPECT_FALSE(viewport->isHorizontalScrollBarShown());
    EXPECT_EQ(viewport->getScrollBarThickness(), 14);
    // The step sizes come as x, then y: 7 goes to the horizontal bar and 9 to the vertical one.
    // The shown flags above run the other way, vertical first.
    EXPECT_EQ(viewport->getVerticalScrollBar().getSingleStepSize(), 9);
    EXPECT_EQ(viewport->getHorizontalScrollBar().getSingleStepSize(), 7);
    EXPECT_FALSE(viewport->getVerticalScrollBar().autoHides());
    EXPECT_FALSE(viewport->getHorizontalScrollBar().autoHides());

    struct Case
    {
        const char* number;
        juce::uint32 argb;
    };
    // Scripts write colours as RRGGBBAA while juce::Colour takes AARRGGBB, so the last byte moves
    // to the front: 0x11223300 becomes 0x00112233. Only the low 32 bits count, so -1 is opaque
    // white and the extra 0x100000000 falls away.
    const Case cases[] = {{"0xFF0000FF", 0xffff0000},
                          {"-1", 0xffffffff},
                          {"0x11223300", 0x00112233},
                          {"0x100000000 + 0x445566FF", 0xff445566}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(Run(std::string("v:SetThumbColor(") + c.number + ") v:SetBackgroundColor(" + c.number + ")"), "");
        for (juce::ScrollBar* bar : {&viewport->getVerticalScrollBar(), &viewport->getHorizontalScrollBar()})
        {
            EXPECT_EQ(bar->findColour(juce::ScrollBar::thumbColourId), juce::Colour(c.argb)) << c.number;
            EXPECT_EQ(bar->findColour(juce::ScrollBar::backgroundColourId), juce::Colour(c.argb)) << c.number;
        }
    }
    EXPECT_NE(Run("v:SetThumbColor('red')").find("number expected, got string"), std::string::npos);
}

// The viewport is pushed as a plain juce::Component, so its scroll bar methods are found only if
// the binding looks at the object's real type.
TEST_F(ComponentClassesTest, ANativeViewportReachesScriptsAsAViewport)
{
    CustomViewport viewport;
    Share("c", static_cast<juce::Component&>(viewport));
    EXPECT_EQ(Run("c:SetScrollBarThickness(12)"), "");
    EXPECT_EQ(viewport.getScrollBarThickness(), 12);
}

TEST_F(ComponentClassesTest, SnapshotsAreBitmapValues)
{
    juce::Component red;
    red.setSize(4, 3);
    juce::Component empty;
    Share("red", red);
    Share("empty", empty);

    ASSERT_EQ(Run("return red:CreateComponentSnapshot(), empty:CreateComponentSnapshot()"), "");
    const juce::Image* shot = TestBitmapValue(L, 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getWidth(), 4);
    EXPECT_EQ(shot->getHeight(), 3);
    // A component without a size still yields a bitmap value, one holding an invalid image, so
    // scripts do not get nil.
    const juce::Image* none = TestBitmapValue(L, 2);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isValid());
    lua_settop(L, 0);
}

// The engine must hold the very component the script passed, whether a script-made viewport or a
// plain native one, and a second call replaces the first.
TEST_F(ComponentClassesTest, TheEngineTakesViewportsAndComponentsAsRackContainers)
{
    Voltarium::Synth synth;
    Voltarium::BindSynthModule(L, synth);
    ASSERT_EQ(Run("v = platformGUI.Viewport() voltariumSynth.setRackContainerComponent(v)"), "");
    std::unique_ptr<CustomViewport> viewport(Native<CustomViewport>("v"));
    EXPECT_EQ(synth.GetRackContainerComponent(), viewport.get());

    juce::Component plain;
    Share("plain", plain);
    ASSERT_EQ(Run("voltariumSynth.setRackContainerComponent(plain)"), "");
    EXPECT_EQ(synth.GetRackContainerComponent(), &plain);
}

// What the scripts make goes with the editor component they ran for, whatever they did with it meanwhile, and their
// values refuse every use afterwards.
TEST_F(ComponentClassesTest, WhatTheScriptsMadeGoesWithTheirEditorAndTheirValuesAreRefusedAfterwards)
{
    juce::Component rack; // stands for the engine's rack: it outlives every editor
    juce::Component shown; // a native component shown in a script's viewport, not owned by it
    juce::Component takesOver; // handed to a viewport through SetParent, so the framework drops its owned contents
    Share("rack", rack);
    Share("shown", shown);
    Share("takesOver", takesOver);
    ShareAddress("editorRef", editor.get());

    ASSERT_EQ(Run(R"(
        outer = platformGUI.Viewport()
        outer:SetParentUnsafe(editorRef)
        inner = platformGUI.Viewport()
        inner:SetParent(outer)
        tiles = platformGUI.createRawLuaComponent(0, 0, 50, 50)
        inner:SetLuaComponentContents(tiles)
        nested = platformGUI.createRawLuaComponent(0, 0, 10, 10)
        text = NGTextEditor()
        text:SetParent(nested)
        nested2 = platformGUI.Viewport()
        nested2:SetParentUnsafe(nested)
        replaced = platformGUI.createRawLuaComponent(0, 0, 10, 10)
        dropped = platformGUI.Viewport()
        dropped:SetLuaComponentContents(replaced)
        takesOver:SetParent(dropped)
        inRack = platformGUI.Viewport()
        inRack:SetParent(rack)
        shown:SetParent(inRack)
    )"),
              "");
    // SafePointers turn null when their component is deleted, which lets the checks after the
    // editor's end look at them without touching freed memory.
    std::vector<juce::Component::SafePointer<juce::Component>> made;
    for (const char* name : {"outer", "inner", "nested2", "dropped", "inRack"})
        made.emplace_back(Native<juce::Component>(name));
    // Raw Lua components are held by scripts as addresses, so they are read with AddressOf and
    // cast back to the exact type they were made as.
    for (const char* name : {"tiles", "nested"})
        made.emplace_back(static_cast<LuaComponent*>(AddressOf(name)));
    made.emplace_back(static_cast<NGTextEditor*>(AddressOf("text:UniqueId()")));
    void* replaced = AddressOf("replaced");
    EXPECT_FALSE(LuaComponent::IsLiveComponent(replaced)); // the framework deleted it; the viewport forgot it
    for (const auto& component : made)
        ASSERT_NE(component, nullptr);
    // Nine were made: five viewports, three raw components and one text editor. `replaced` is
    // already gone, which leaves 8.
    EXPECT_EQ(editor->GetScriptMadeComponents().GetNumLive(), 9 - 1);

    // Walking the editor's children would not be enough: `nested` has no parent and `inRack` sits
    // in the rack. Others are owned or held by one another, so deleting one may take the next
    // along.
    editor.reset();
    for (const auto& component : made)
        EXPECT_EQ(component, nullptr);
    EXPECT_EQ(rack.getNumChildComponents(), 0);
    EXPECT_EQ(shown.getParentComponent(), nullptr); // shown, never owned: it stays
    EXPECT_EQ(takesOver.getParentComponent(), nullptr);

    struct Case
    {
        const char* call;
        const char* error;
    };
    // The wording depends on where the dead object turns up: as self, as an argument value, or as
    // a bare address, which carries no class name to report.
    const Case cases[] = {
        {"outer:SetBounds(0, 0, 5, 5)", "calling 'SetBounds' on bad self (the Viewport has been deleted)"},
        {"inner:SetThumbColor(0xFF0000FF)", "calling 'SetThumbColor' on bad self (the Viewport has been deleted)"},
        {"text:SetText('x')", "calling 'SetText' on bad self (the NGTextEditor has been deleted)"},
        {"shown:SetParent(inRack)", "bad argument #1 to 'SetParent' (the Viewport has been deleted)"},
        {"shown:SetParentUnsafe(tiles)", "Trying to use component reference for a deleted object (cleanup bug in Lua)"},
    };
    // The second Run is evaluated only when the check fails, to show the actual error.
    for (const Case& c : cases)
        EXPECT_NE(Run(c.call).find(c.error), std::string::npos) << c.call << ": " << Run(c.call);
    EXPECT_EQ(shown.getParentComponent(), nullptr);
}

// With no state passed in, the component makes its own. The pointers are fetched before the reset
// because `own` is closed along with the dialog and cannot be read afterwards.
TEST_F(ComponentClassesTest, ADialogsComponentTakesWhatItsOwnStateMadeWithIt)
{
    // A dialog's component runs its scripts on a state of its own, which it closes when it goes.
    auto dialog = std::make_unique<LuaComponent>(
        nullptr, nullptr,
        "v = platformGUI.Viewport() r = platformGUI.createRawLuaComponent(0, 0, 5, 5) v:SetLuaComponentContents(r)"
        "t = NGTextEditor() t:SetParent(r)",
        100, 100, 1.0f, nullptr, false, nullptr);
    ASSERT_EQ(dialog->GetStartChunkError(), "");
    lua_State* own = dialog->GetLuaState();
    lua_getglobal(own, "v");
    juce::Component::SafePointer<juce::Component> viewport(LuaIntf::get<juce::Component*>(own, -1));
    lua_getglobal(own, "r");
    void* raw = lua_touserdata(own, -1);
    lua_settop(own, 0);
    ASSERT_NE(viewport, nullptr);
    ASSERT_TRUE(LuaComponent::IsLiveComponent(raw));
    // The viewport, the raw component and the text editor.
    EXPECT_EQ(dialog->GetScriptMadeComponents().GetNumLive(), 3);

    dialog.reset();
    EXPECT_EQ(viewport, nullptr);
    EXPECT_FALSE(LuaComponent::IsLiveComponent(raw));
}

TEST_F(ComponentClassesTest, AViewportGivenItsOwnContentsAgainKeepsThem)
{
    // The contents made first: the editor's end deletes the viewport first, which deletes them on its way.
    ASSERT_EQ(Run("r = platformGUI.createRawLuaComponent(0, 0, 10, 10) v = platformGUI.Viewport()"
                  "v:SetLuaComponentContents(r) v:SetLuaComponentContents(r)"),
              "");
    void* raw = AddressOf("r");
    EXPECT_TRUE(LuaComponent::IsLiveComponent(raw));
    // Not put into a unique_ptr, since the editor's end below has to be what deletes it.
    EXPECT_EQ(Native<CustomViewport>("v")->getViewedComponent(), raw);
    editor.reset(); // both tied to the editor, the one owning the other: each goes once
    EXPECT_FALSE(LuaComponent::IsLiveComponent(raw));
}

} // namespace
} // namespace orx::ui
