/*
 * Checks the `platformGUI` table as a whole, mostly on a state that has no component, and the
 * conversion of script colours. Since no editor is made here, the tests call the registration
 * themselves and then ask Lua what the table holds or how its functions answer. Registration needs
 * only a state, whereas many of the functions need a component and must refuse with a message when
 * there is none. The colour test stands apart and uses neither a state nor the fixture.
 */
#include "lua_host/gui/platform_gui/platform_gui_library.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "platform_gui_fixture.h"

namespace kx4::testing
{
namespace
{

using PlatformGUITable = PlatformGUIFixture;

// Registration has to add to a table that is already there. A script's own entry, `mine`, is set
// first and read back last; had registration put a new table in its place, that entry would come
// back as nil.
TEST_F(PlatformGUITable, HoldsEveryNativeFunctionAndKeepsWhatTheScriptsPutThere)
{
    ASSERT_EQ(Run("platformGUI = { mine = 1 }"), "");
    orx::RegisterPlatformGUILibrary(L);
    // The list is written out by hand and works in one direction: a function that is removed or
    // renamed fails the test, but a newly registered one goes unnoticed until its name is added
    // here.
    const char* const names[] = {"redraw",
                                 "getComponentRef",
                                 "getMainComponentRef",
                                 "forceOnTop",
                                 "setTimerInterval",
                                 "isDebugBuild",
                                 "getComponentSize",
                                 "getCanonicalWindowSize",
                                 "setComponentSize",
                                 "setJuceSizerEnabled",
                                 "setWindowSizeLegacy",
                                 "setScaling",
                                 "getScaling",
                                 "getCurrentMaximumScaling",
                                 "hasHighDPIScreen",
                                 "enableHighDPIMode",
                                 "startDraggingWindow",
                                 "createModalWindow",
                                 "closeModalWindow",
                                 "createRawLuaComponent",
                                 "showModalDialog",
                                 "closeModalDialog",
                                 "showYesNoBox",
                                 "showOkCancelBox",
                                 "showSaveDiscardCancelBox",
                                 "showReplaceSaveAsCancelBox",
                                 "showOpenRemoveKeepBox",
                                 "showMessageBox",
                                 "showSaveDialog",
                                 "showTextField",
                                 "stopTextField",
                                 "cancelTextField",
                                 "getTextFieldOwner",
                                 "getTextFieldText",
                                 "setTextFieldFont",
                                 "setTextFieldColors",
                                 "setTextFieldHighlightColor",
                                 "setTextFieldCaretVisible",
                                 "setTextFieldReadOnly",
                                 "setTextFieldOrigin",
                                 "moveTextField",
                                 "moveTextFieldCaret",
                                 "setTextFieldCaretPosition",
                                 "selectAllTextField",
                                 "saveTextFieldEditState",
                                 "restoreTextFieldEditState",
                                 "showMultiLineTextField",
                                 "stopMultiLineTextField",
                                 "cancelMultiLineTextField",
                                 "getMultiLineTextFieldOwner",
                                 "getMultiLineTextFieldText",
                                 "setMultiLineTextFieldFont",
                                 "setMultiLineTextFieldColors",
                                 "setMultiLineTextFieldTextColor",
                                 "setMultiLineTextFieldReadOnly",
                                 "setMultiLineTextFieldOrigin",
                                 "setMultiLineTextFieldScrollPosition",
                                 "moveMultiLineTextField",
                                 "moveMultiLineTextFieldCaret",
                                 "setMultiLineTextFieldCaretPosition",
                                 "selectAllMultiLineTextField",
                                 "saveMultiLineTextFieldEditState",
                                 "restoreMultiLineTextFieldEditState",
                                 "loadPNGFile",
                                 "loadPNGString",
                                 "savePNGFile",
                                 "getCachedBitmap",
                                 "addCachedBitmap",
                                 "createBitmap",
                                 "cropBitmap",
                                 "renderGCOnBitmap",
                                 "renderGCOnBluredBitmap",
                                 "createFont",
                                 "createFontInPoints",
                                 "copyFontWithPoints",
                                 "copyFontWithUnderline",
                                 "getFontSizeInPoints",
                                 "measureText",
                                 "enableUnboundedMouseDrag",
                                 "isUnboundedMouseDragEnabled",
                                 "offsetMouseWarp",
                                 "setMouseCursor",
                                 "getMouseEventScreenPosition",
                                 "dragFile"};
    for (const char* name : names)
    {
        // Looking up a missing name in a table gives nil without an error, so a gap shows as "nil"
        // instead of "function", and the streamed name tells which entry it was.
        EXPECT_EQ(Eval(std::string("type(platformGUI.") + name + ")"), "function") << name;
    }
    EXPECT_EQ(Eval("platformGUI.mine"), "1");
    EXPECT_EQ(Eval("platformGUI.isDebugBuild()"), "false");
}

// Unlike the test above, no chunk assigns `platformGUI` beforehand, so the functions have to be
// reachable after registration alone.
TEST_F(PlatformGUITable, HoldsTheTextFieldAndDialogFunctions)
{
    orx::RegisterPlatformGUILibrary(L);
    for (const char* name : {"showTextField", "restoreMultiLineTextFieldEditState", "showModalDialog",
                             "createModalWindow", "showYesNoBox", "showSaveDialog"})
    {
        EXPECT_EQ(Eval(std::string("type(platformGUI.") + name + ")"), "function") << name;
    }
}

// MakeComponent is never called, so the state has neither a current nor a main component. Asking
// for a reference is still legal and gives nil, which lets a script test for a GUI; functions that
// would have to act on a component raise an error instead.
TEST_F(PlatformGUITable, WithoutAnyComponentReferencesAreNilAndComponentFunctionsRefuse)
{
    orx::RegisterPlatformGUILibrary(L);
    EXPECT_EQ(Eval("platformGUI.getComponentRef()"), "nil");
    EXPECT_EQ(Eval("platformGUI.getMainComponentRef()"), "nil");
    // These work on the component the call is aimed at. None is passed and there is none to fall
    // back on, so the message speaks of a missing GUI.
    for (const char* call : {"getComponentSize()", "forceOnTop()", "getScaling()", "setTimerInterval(1)"})
    {
        EXPECT_EQ(Eval(std::string("platformGUI.") + call), "error: No GUI is associated to this Lua state.") << call;
    }
    // These depend on the main component and so have a message of their own. The arguments are
    // valid ones, which leaves the missing component as the only reason to refuse; `createBitmap`
    // needs it even though no component appears among its arguments.
    for (const char* call : {"createBitmap(1, 1, 'rgb')", "setJuceSizerEnabled(false)", "getCachedBitmap('x')"})
    {
        EXPECT_EQ(Eval(std::string("platformGUI.") + call), "error: No main component is associated to this Lua state.")
            << call;
    }
}

// Scripts pack a colour as 0xRRGGBBAA in a Lua number, while JUCE wants 0xAARRGGBB. The lowest
// byte therefore moves to the top and the other three shift down by one byte.
TEST(ScriptColours, RedGreenBlueAlphaBecomeAlphaRedGreenBlue)
{
    struct Case
    {
        // A double, as Lua numbers are, so a script can pass fractions, negative values and values
        // beyond 32 bits; the conversion has to give a defined result for all of these.
        lua_Number script;
        uint32_t argb;
    };
    // In 0x11223344 the alpha 0x44 moves to the front, giving 0x44112233. The fraction 0.9 is
    // dropped, not rounded, as rounding up would carry into the next byte and turn 0x112233ff into
    // 0x11223400. -1 wraps to 2^32 - 1, all bits set, and 2^32 + 0xff wraps to 0xff, which is
    // opaque black.
    const Case cases[] = {
        {double(0x11223344u), 0x44112233u},
        {double(0xff0000ffu), 0xffff0000u},
        {0.0, 0u},
        {double(0x112233ffu) + 0.9, 0xff112233u}, // truncated
        {-1.0, 0xffffffffu},                      // modulo 2^32
        {4294967296.0 + 0x000000ffu, 0xff000000u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(orx::ColourFromScript(c.script).getARGB(), c.argb) << c.script;
    }
}

} // namespace
} // namespace kx4::testing
