/*
 * Builds a script-driven component and prepares the Lua state it runs on. Construction settles the
 * lock first, then the state, its libraries, the size the scripts ask for and finally the start
 * chunk, each step relying on the earlier ones. A flag in the Lua registry tells whether the
 * component is the first of its state; only the first registers the libraries and starts the
 * framework timer. Registry entries for the current and the main component lead native functions
 * from a Lua state back to its component.
 */
#include "lua_host/gui/component/lua_component.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/editor_extensions.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/gui/platform_gui/platform_gui_library.h"
#include "lua_host/gui/standalone_interface.h"
#include "lua_host/gui/text_fields/ng_text_editor.h"
#include "lua_host/gui/values/font_bitmap_registration.h"
#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "platform/os/os_log.h"
#include "resources/components/bubble_parent.h"

namespace orx
{
namespace
{

// Linux has no system setting for the lines a wheel notch scrolls; three is what other systems default to.
constexpr float kWheelLinesPerNotch = 3.0f;
constexpr float kWheelPixelsPerLine = 42.666668f;
constexpr float kDefaultLogicalSize = 200.0f;
constexpr int kFrameworkTimerPeriodMs = 10;

// Shared by the whole process: once one state has set it, it stays set for components on other
// states too.
bool auHostFormat = false;

bool IsStateInitialised(lua_State* L)
{
    // A field that was never set reads as nil and converts to false, so a fresh state counts as
    // not initialised.
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kInitialized);
    const bool initialised = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return initialised;
}

bool IsGlobalString(lua_State* L, const char* name, const char* value)
{
    lua_getglobal(L, name);
    // The type is tested first because lua_tostring gives null for values such as nil, from which
    // no std::string can be built.
    const bool equal = lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == value;
    lua_pop(L, 1);
    return equal;
}

// Registers everything the editor's scripts reach natively. Runs protected, so that a registration that raises
// cannot take the process down; the component's Lua lock comes as the light userdata argument.
int RegisterEditorLibraries(lua_State* L)
{
    // Must be read before the stack is cleared on the next line.
    const auto lock = static_cast<MutexHandle>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    RegisterPlatformGUILibrary(L);
    if (const auto registerExtensions = EditorExtensions::Slot().load())
        registerExtensions(L);
    NGTextEditor::Register(L, lock);
    RegisterTextWidthAndPlatformImage(L, "platformGUI");
    if (auto* standalone = StandaloneInterface::Slot().load())
        standalone->LuaStateCreated(L);
    if (IsGlobalString(L, "plugInFormat", "AU"))
        auHostFormat = true;
    RegisterFontAndBitmapValues(L);
    return 0;
}

void* ReadLightUserdata(lua_State* L, const char* key)
{
    // A missing entry or one of another type comes back as null, so callers need only one test.
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    void* value = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return value;
}

} // namespace

LuaComponent::LuaComponent(const char* supportScriptPath, const HostText* hostText, const char* startChunk,
                           std::int32_t width, std::int32_t height, float scale, lua_State* L, bool raw,
                           MutexHandle lock)
    : luaState_(L), resizeCorner_(std::make_unique<juce::ResizableCornerComponent>(this, &sizeConstrainer_))
{
    // Done before any script can run, so that a callback during construction already finds this
    // address live.
    lua_component_sets::AddLive(this);
    getProperties().set(VoltariumGUI::kLuaBuiltComponentProperty, true);

    if (L != nullptr)
    {
        luaLock_ = lock != nullptr ? lock : LuaGetLock(L);
        if (luaLock_ == nullptr)
            kx4::os::LogText(
                "ERROR: LuaComponent created with an external Lua state, but no lock was provided.\n");
    }
    else
    {
        if (lock != nullptr)
            kx4::os::LogText(
                "ERROR: LuaComponent created with no external Lua state, but a Lua lock was provided.\n");
        luaLock_ = MutexNew();
    }
    if (raw && L == nullptr)
        ORX_LOG("a raw component without a Lua state makes no script calls");

    wheelMultiplier_ = kWheelLinesPerNotch * kWheelPixelsPerLine;

    if (!raw)
    {
        // The starting interval is 1000 / 30, about 33.3 ms; scripts may change it later.
        timerSchedule_.Restart(1000.0 / 30.0, Now());
        getLookAndFeel().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::black);

        // Keeps the Lua lock for the whole set-up in this block, so no other thread sharing the
        // lock can enter a half-prepared state.
        const ScriptCall call(*this, ScriptCall::Current::leave);
        if (supportScriptPath != nullptr)
            supportScriptPath_ = supportScriptPath;
        if (hostText != nullptr)
            hostText_ = *hostText;

        logicalWidth_ = width > 0 ? static_cast<float>(width) : kDefaultLogicalSize;
        logicalHeight_ = height > 0 ? static_cast<float>(height) : kDefaultLogicalSize;
        setSize(static_cast<int>(logicalWidth_), static_cast<int>(logicalHeight_));
        SetScaleFactor(scale);

        if (L != nullptr)
        {
            // A lock already stored in the state is left there; only a state without one receives
            // this component's.
            if (LuaGetLock(L) == nullptr && luaLock_ != nullptr)
                LuaSetLock(L, luaLock_);
        }
        else
        {
            // The new state carries the lock from its creation on.
            luaState_ = NewTaggedLuaState(this, luaLock_);
            ownsState_ = true;
            OpenLuaLibraries(luaState_);
        }

        // Has to be read before InitialiseStateForEditor, which sets the flag. The answer is used
        // again below to decide about the timer.
        const bool firstOfState = !IsStateInitialised(luaState_);
        if (firstOfState)
            InitialiseStateForEditor();

        // Null is passed on for a text that was not given, so that it can be told apart from an
        // empty one. A state handed in from outside is not initialised again.
        if (ownsState_)
            InitLuaState(luaState_, supportScriptPath != nullptr ? &supportScriptPath_ : nullptr,
                         hostText != nullptr ? &hostText_ : nullptr);
        lua_settop(luaState_, 0);

        // Only an exact 0 asks the scripts; a negative size silently keeps the default of 200.
        if (width == 0 || height == 0)
            AskScriptsForInitialSize();
        if (startChunk != nullptr && !RunLuaString(luaState_, startChunk, 1))
        {
            // Kept for callers that must tell a script that failed from one that ran (a dialog's own script).
            const char* message = lua_tostring(luaState_, -1);
            // Copied now, because the lua_settop below removes the value that owns the text.
            startChunkError_ = message != nullptr ? message : "(error object is not a string)";
        }
        lua_settop(luaState_, 0);

        if (firstOfState)
        {
            // The set-up and the start chunk may have taken long, so counting begins again from
            // now, with the interval the chunk may have chosen.
            timerSchedule_.Restart(timerSchedule_.Interval(), Now());
            startTimer(kFrameworkTimerPeriodMs);
        }
    }

    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);

    if (luaState_ != nullptr)
    {
        const ScriptCall call(*this, ScriptCall::Current::leave);
        const int top = lua_gettop(luaState_);
        if (lua_component_detail::PushCallback(luaState_, "onComponentCreated"))
        {
            // Scripts receive the bare address, the same form in which they hand a component back.
            lua_pushlightuserdata(luaState_, this);
            // The result is ignored on purpose of robustness: an error in this callback must not
            // stop the construction, and its message goes with the lua_settop below.
            lua_pcall(luaState_, 1, 0, 0);
        }
        lua_settop(luaState_, top);
    }
}

void LuaComponent::InitialiseStateForEditor()
{
    lua_State* L = luaState_;
    // The flag is set before the registration runs, so a registration that fails is not repeated
    // by the next component on this state.
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kInitialized);
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    // Both entries must exist before the libraries are registered, so that FromLuaState already
    // finds a component if a registration asks for it.
    lua_component_detail::SetCurrentComponent(L, this);

    // lua_cpcall passes the lock as the function's only argument and catches an error raised
    // inside, leaving its message on the stack.
    if (lua_cpcall(L, RegisterEditorLibraries, luaLock_) != 0)
    {
        kx4::os::LogTextToOutput("Error registering the editor libraries: %s\n",
                                       lua_component_detail::ErrorText(L));
        lua_pop(L, 1);
    }
}

void LuaComponent::AskScriptsForInitialSize()
{
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    if (lua_component_detail::PushCallback(L, "getInitialWindowSize"))
    {
        if (lua_pcall(L, 0, 2, 0) == 0)
        {
            // The callback returns width, then height. A missing result or one that is no number
            // converts to 0 and keeps the present value: returning only 500 on a 200 by 200
            // component gives 500 by 200.
            const auto askedWidth = lua_tointeger(L, -2);
            const auto askedHeight = lua_tointeger(L, -1);
            if (askedWidth > 0)
                logicalWidth_ = static_cast<float>(askedWidth);
            if (askedHeight > 0)
                logicalHeight_ = static_cast<float>(askedHeight);
            lua_settop(L, top);
            // resized() reads the logical size back from the component.
            const float wantedWidth = logicalWidth_;
            const float wantedHeight = logicalHeight_;
            setSize(static_cast<int>(wantedWidth), static_cast<int>(wantedHeight));
            // Puts the wanted size back, whatever resized() left in the two fields during setSize.
            logicalWidth_ = wantedWidth;
            logicalHeight_ = wantedHeight;

            // Reached only when the size callback exists and succeeded. If this call fails, the
            // scale given at construction stays.
            if (lua_component_detail::PushCallback(L, "getScaleFactor") && lua_pcall(L, 0, 1, 0) == 0)
            {
                const auto asked = static_cast<float>(lua_tonumber(L, -1));
                SetScaleFactor(asked > 0.0f ? asked : 1.0f);
            }
        }
    }
    // Every path ends here, so results, error messages and unused values are all removed together.
    lua_settop(L, top);
}

LuaComponent* LuaComponent::FromLuaState(lua_State* L, bool required)
{
    void* component = ReadLightUserdata(L, lua_gui_registry::kCurrentComponent);
    if (component == nullptr)
        component = ReadLightUserdata(L, lua_gui_registry::kMainComponent);
    if (component == nullptr && required)
    {
        lua_pushstring(L, "No GUI is associated to this Lua state.");
        // Does not return: control jumps to the enclosing protected call, so with `required` the
        // caller never sees null.
        lua_error(L);
    }
    return static_cast<LuaComponent*>(component);
}

bool LuaComponent::IsLiveComponent(const void* address)
{
    // Only compares addresses and never reads through the pointer, so a stale reference may be
    // passed.
    return lua_component_sets::IsLive(address);
}

bool LuaComponent::IsDeletedComponent(const void* address)
{
    return lua_component_sets::IsDeleted(address);
}

bool LuaComponent::IsAUHostFormat()
{
    return auHostFormat;
}

void LuaComponent::CloseModalWindows()
{
    if (luaState_ == nullptr)
        return;
    // The null check comes first because the guard and the call both need a state.
    const ScriptCall call(*this, ScriptCall::Current::leave);
    CallLuaFunction(luaState_, "kx4CloseModalWindows", "callbacks");
}

void LuaComponent::SetScaleFactor(float scale)
{
    // A scale of zero or less would make the component vanish and break every size derived from it.
    scaleFactor_ = scale > 0.0f ? scale : 1.0f;
    // Scales about the component's own origin and leaves its bounds alone: 200 logical pixels at
    // 1.5 cover 300 in the parent. A scale that is not a number fails the comparison above and
    // becomes 1.
    setTransform(juce::AffineTransform::scale(scaleFactor_));
}

void LuaComponent::SetResizeCornerShown(bool shown)
{
    if (!shown)
    {
        // Only detaches the corner; the component still owns it and can show it again.
        removeChildComponent(resizeCorner_.get());
        return;
    }
    // Placed from the present size: at 600 by 400 the corner sits at 580, 380.
    resizeCorner_->setBounds(getWidth() - 20, getHeight() - 20, 20, 20);
    resizeCorner_->setAlwaysOnTop(true);
    addAndMakeVisible(*resizeCorner_);
}

} // namespace orx
