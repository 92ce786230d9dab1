/*
 * Builds a Lua state in which the editor's scripts run with no window and no engine behind them. A
 * Lua chunk fills the globals the scripts use with small fakes, and `NewStandInHost` loads it
 * between the setup it depends on and the app that depends on it. Many fakes append a line to
 * `calls`, while dialogs take their replies from queues the test fills. The undo list doubles as
 * the mark of an edit: after adding an LFO, `patchText()` ends in "-- Add LFO", so the text
 * differs from the loaded one. Tests then send mouse events through `on` and `clickAt`, and read
 * the globals back.
 */
#pragma once

// The host as the editor scripts see it, stood in for in a plain Lua state: its platformGUI, engine and undo manager
// record what the scripts ask of them, and the patch files are real files through the host's own file functions.

#include "script_chunks.h"

#include <lua.hpp>

#include "lua_host/libraries/patch_folder_library.h"

#include <cstdint>
#include <string>

namespace editor_app_test
{

// The stand-ins. Components are light userdata made from small integers; the catalogue has two categories.
inline constexpr const char* kStandInHost = R"lua(
  local function ref(n) return debugLightUserdata(n) end
  MAIN, TILES = ref(1), ref(2)
  calls = {}
  local function record(...) calls[#calls + 1] = table.concat({ ... }, ' ') end
  local sizes = { [MAIN] = { 1200, 800 }, [TILES] = { 100, 100 } }
  scales = {}
  current = MAIN

  Viewport = {}
  Viewport.__index = Viewport
  views = {}
  function Viewport:SetBounds(x, y, w, h) self.bounds = { x, y, w, h } end
  function Viewport:SetVisible(v) self.visible = v end
  function Viewport:SetParentUnsafe(p) self.parent = p end
  function Viewport:SetLuaComponentContents(c) self.contents = c end
  function Viewport:SetScrollBarsShown() end
  function Viewport:SetSingleStepSizes() end
  function Viewport:SetScrollBarThickness() end
  function Viewport:SetThumbColor() end
  function Viewport:SetBackgroundColor() end
  function Viewport:OrderFront() end

  platformGUI = {
    Viewport = function() local v = setmetatable({}, Viewport); views[#views + 1] = v; return v end,
    getMainComponentRef = function() return MAIN end,
    getComponentRef = function() return current end,
    getComponentSize = function(c) local s = sizes[c or current]; return s[1], s[2] end,
    setComponentSize = function(w, h, c) sizes[c or current] = { w, h } end,
    -- The component's zoom; a size or zoom a host gives is told through windowSizeChanged, as the component does.
    getScaling = function() return scales[current] or 1 end,
    setScaling = function(factor) scales[current] = factor end,
    createRawLuaComponent = function() return TILES end,
    redraw = function() end,
    createFont = function() return 'font' end,
    -- Dialogs answer from `answers` (true: OK) and record what they showed.
    showOkCancelBox = function(title, message) record('ask', title, message); return table.remove(answers, 1) end,
    showSaveDiscardCancelBox = function(title, message)
      record('askToSave', title, message); return table.remove(answers, 1)
    end,
    showReplaceSaveAsCancelBox = function(title, message)
      record('askToReplaceChanged', title, message); return table.remove(answers, 1)
    end,
    showOpenRemoveKeepBox = function(title, message)
      record('askAboutPutAside', title, message); return table.remove(answers, 1) or 'keep'
    end,
    showMessageBox = function(title, message) record('tell', title, message) end,
    -- `chosenFile` answers, or the next of `chosenFiles` while there are any.
    showSaveDialog = function(title, path, pattern)
      record('saveDialog', path, pattern)
      if chosenFiles and #chosenFiles > 0 then return table.remove(chosenFiles, 1) end
      return chosenFile
    end,
    showContextMenu = function(menu, callback) shownMenu, chooseItem = menu, callback; return 0 end,
    showAudioAndMidiSetup = function() record('audioAndMidiSetup') end,
    -- The field's arguments are kept; its callbacks (the seventh) are `field`.
    showTextField = function(...) fieldArguments = { n = select('#', ...), ... }; field = fieldArguments[7] end,
    setTextFieldFont = function() end,
    stopTextField = function() end,
  }
  answers = {}

  undoItems, redoItems = {}, {}
  local manager = {
    HasUndoItems = function() return #undoItems > 0 end,
    HasRedoItems = function() return #redoItems > 0 end,
    GetUndoItemList = function() return undoItems end,
    Undo = function() record('Undo'); redoItems[#redoItems + 1] = table.remove(undoItems) end,
    Redo = function() record('Redo'); undoItems[#undoItems + 1] = table.remove(redoItems) end,
    ClearUndoStack = function() record('ClearUndoStack'); undoItems = {}; redoItems = {} end,
  }
  spaceLeft = true
  local document = {
    CreateNewModule = function(self, typeName, row, drag)
      record('CreateNewModule', typeName, row, tostring(drag))
      if not spaceLeft then
        return false, 'kNoSpaceLeft', 'Sorry, there is not enough space remaining for this module.'
      end
      undoItems[#undoItems + 1] = 'Add ' .. typeName
      return true, 'kLoadGood', ''
    end,
  }
  local types = {
    ['CV Generators'] = { 'LFO', 'ADSR', 'Hidden' },
    ['Filters'] = { 'SVF2Ch' },
  }
  local nice = { LFO = 'LFO', ADSR = 'ADSR', Hidden = '', SVF2Ch = 'State Variable Filter',
                  OnScreenSmallKeyboard = 'On-Screen Keyboard' }
  voltariumSynth = {
    undoRedoManager = manager,
    getRunningDocument = function() return document end,
    setRackContainerComponent = function(view) rackContainer = view end,
    moduleFactory = {
      getCategories = function() return { 'Filters', 'CV Generators' } end,
      getTypeNamesForCategory = function(c) return types[c] or {} end,
      getNiceNameForTypeName = function(t) return nice[t] or '' end,
      getImageForTypeName = function() return nil end,
    },
  }
  -- The engine's patch text: the text last loaded, followed by the edits made since (the undo steps). As the
  -- engine's own, the history outlives a load: only the scripts clear it.
  loadedPatch = '{\n  racks = {},\n  version = "v",\n}'
  refuseLoad = nil -- the reader's first message for a patch it refuses
  function patchText() return loadedPatch .. '\n-- ' .. table.concat(undoItems, ',') end
  synth = {
    specialRequest = function(code, pointer, level) record('specialRequest', code, tostring(level)) end,
    specialRequestReturningString = function(code, text)
      if code == 2300 then return patchText(), 1 end
      if code == 2400 then
        if refuseLoad then return refuseLoad, 0 end
        record('load'); loadedPatch = text
        return '', 1
      end
      return '', 0
    end,
  }
  -- The product's data folder: DATA when the test set one.
  callbacks = { getDataPath = function(name) return (DATA or '/nowhere') .. '/' .. name end }

  -- As the editor component does: mouse events for a component, with it current.
  function on(component, name, ...)
    current = component
    local result = callbacks[name](...)
    current = MAIN
    return result
  end
  function clickAt(component, r) return on(component, 'onMouseDown', r.x + r.w / 2, r.y + r.h / 2, 1, 1) end
  function lastCall() return calls[#calls] end
)lua";

// Called from Lua as `debugLightUserdata`. Light userdata are equal when their addresses are
// equal, so the value made from 1 is the same table key wherever it turns up, which lets
// `sizes[MAIN]` and `scales[current]` find their entries. The address is only an identity here and
// points at no object, so nothing may read through it.
inline int LightUserdata(lua_State* L)
{
    // An argument that can't be taken as an integer raises a Lua error here, before anything is
    // pushed. The step through `intptr_t` gives the number a pointer's width ahead of the cast.
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<std::intptr_t>(luaL_checkinteger(L, 1))));
    // Tells Lua that the one value on top of the stack is the result.
    return 1;
}

/** A new Lua state with the standard libraries, the host's file functions, the product's scripts on the path, the
    stand-ins and whatever `before` sets up (run before the stand-ins, e.g. DATA), and the editor's app created. */
inline lua_State* NewStandInHost(const std::string& before = "")
{
    lua_State* L = luaL_newstate();
    // Needed before any chunk runs: they use `package`, `require`, `table` and `setmetatable`.
    luaL_openlibs(L);
    lua_register(L, "debugLightUserdata", LightUserdata);
    orx::OpenPatchFolderLibrary(L);
    // Drops whatever the set-up calls left, so the chunks start from an empty stack.
    lua_settop(L, 0);
    // Put in front of the default path, so `require 'app'` tries the scripts folder, then its
    // `shared` folder, then Lua's usual places. The folder is pasted into a single-quoted Lua
    // string, so its name must hold no quote or backslash.
    RunChunk(L, std::string("package.path = '") + VOLTARIUM_PRODUCT_SCRIPTS + "/?.lua;" + VOLTARIUM_PRODUCT_SCRIPTS +
                    "/shared/?.lua;' .. package.path");
    RunChunk(L, before);
    // Its locals, such as `record` and `sizes`, end with this chunk; later chunks reach them only
    // through the functions that captured them.
    RunChunk(L, kStandInHost);
    RunChunk(L, "app = require 'app'; callbacks.onComponentCreated(MAIN)");
    // The caller owns the state and closes it with `lua_close`. It is returned even when a chunk
    // above failed, since `RunChunk` records the failure and carries on; the first message is then
    // the one to look at.
    return L;
}

} // namespace editor_app_test
