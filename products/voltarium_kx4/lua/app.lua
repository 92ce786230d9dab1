-- The editor: what an instance shows in the host's window. The editor component runs "require 'app'" on the
-- instance's own state, so everything here shares the state with synth_controller.lua.
--
-- The editor is one scripted component holding two scrolling views: the rack of the running patch, which the
-- engine fills, and the tiles of the modules panel, a component of the scripts' own. Every component on the state
-- calls the same `callbacks`; events are told apart by the component they are for. The top bar and the modules
-- panel keep their own state and drawing (top_bar.lua, modules_panel.lua), and so does the patch browser's window
-- (patch_browser.lua); the patch itself, its name and its files are patch_session.lua's and patch_commands.lua's.
-- This file places the views, routes the events and talks to the engine.

local appInfo = require 'app_info'
local layout = require 'editor_layout'
local theme = require 'editor_theme'
local DrawList = require 'draw_list'
local DesktopKeys = require 'desktop_keys'
local TopBar = require 'top_bar'
local ModulesPanel = require 'modules_panel'
local PatchBrowser = require 'patch_browser'
local PatchCommands = require 'patch_commands'
local PatchMenu = require 'patch_menu'
local PatchRecovery = require 'patch_recovery'
local PatchPutAside = require 'patch_put_aside'
local session = require 'patch_session'
local Zoom = require 'editor_zoom'

callbacks = callbacks or {}

local editor = {
  width = appInfo.defaultViewWidth,
  height = appInfo.defaultViewHeight,
  main = nil, -- the editor component (light userdata), once made
  rackView = nil, -- Viewport the engine shows the rack in
  tilesView = nil, -- Viewport around the modules panel's tiles
  tiles = nil, -- the tiles' component (light userdata)
  parts = layout.compute(appInfo.defaultViewWidth, appInfo.defaultViewHeight, false),
}

local function gui()
  return rawget(_G, 'platformGUI')
end

local function engine()
  return rawget(_G, 'voltariumSynth')
end

local function undoManager()
  local synthEngine = engine()
  return synthEngine and synthEngine.undoRedoManager or nil
end

-- Errors in the editor's own handlers are reported and never leave the handler half done for the next event.
local function report(where, message)
  io.stdout:write('editor: ', where, ': ', tostring(message), '\n')
end

local function guarded(where, handler, fallback)
  return function(...)
    local results = { n = 0 }
    local function keep(...)
      results.n = select('#', ...)
      for i = 1, results.n do
        results[i] = (select(i, ...))
      end
    end
    keep(pcall(handler, ...))
    if not results[1] then
      report(where, results[2])
      return fallback
    end
    return unpack(results, 2, results.n)
  end
end

local function redrawMain()
  local g = gui()
  if g and editor.main then
    g.redraw(0, 0, editor.width, editor.height, editor.main)
  end
end

local function redrawTiles()
  local g = gui()
  if g and editor.tiles then
    local w, h = g.getComponentSize(editor.tiles)
    g.redraw(0, 0, w, h, editor.tiles)
  end
end

-- The engine's side ---------------------------------------------------------------------------------------------

local catalogue = {
  categories = function()
    return engine().moduleFactory.getCategories()
  end,
  typesFor = function(category)
    return engine().moduleFactory.getTypeNamesForCategory(category)
  end,
  niceName = function(typeName)
    return engine().moduleFactory.getNiceNameForTypeName(typeName)
  end,
  image = function(typeName)
    return engine().moduleFactory.getImageForTypeName(typeName)
  end,
}

local modulesPanel
local placeViews

local panelActions = {
  -- Adds the module as one undo step; the rack shows it scrolled into view.
  add = function(typeName, row)
    local document = engine() and engine().getRunningDocument()
    if document == nil then
      return false, 'No patch is running.'
    end
    local ok, result, message = document:CreateNewModule(typeName, row >= 0 and row or -1, false)
    if ok and result ~= 'kLoadGood' then
      report('adding ' .. typeName, result .. ' ' .. message)
    end
    return ok, message
  end,
  changed = function()
    placeViews()
    redrawMain()
    redrawTiles()
  end,
}

modulesPanel = ModulesPanel.new(catalogue, panelActions)

local browser = PatchBrowser.new()
local refreshTopBar
local showPatchMenu
local showZoomMenu
local startNameEdit
local recovery

local commands = PatchCommands.new({
  ask = function(title, message, accept)
    return gui().showOkCancelBox(title, message, accept)
  end,
  askToSave = function(title, message)
    return gui().showSaveDiscardCancelBox(title, message)
  end,
  askToReplaceChanged = function(title, message)
    return gui().showReplaceSaveAsCancelBox(title, message)
  end,
  tell = function(title, message)
    gui().showMessageBox(title, message)
  end,
  chooseFile = function(title, path, pattern)
    return gui().showSaveDialog(title, path, pattern)
  end,
  browse = function(sections, onChosen)
    browser:show(sections, onChosen)
  end,
  changed = function()
    refreshTopBar()
    redrawMain()
    recovery:settled()
  end,
})

-- The standalone's copy of unsaved changes (patch_recovery.lua).
recovery = PatchRecovery.new({
  tell = function(title, message)
    gui().showMessageBox(title, message)
  end,
  changed = function()
    refreshTopBar()
    redrawMain()
  end,
})

-- The standalone names the files a save put aside (patch_put_aside.lua) once, after any copy of unsaved changes.
local putAside = PatchPutAside.new({
  askAboutPutAside = function(title, message)
    return gui().showOpenRemoveKeepBox(title, message)
  end,
  tell = function(title, message)
    gui().showMessageBox(title, message)
  end,
}, commands)

local topBar = TopBar.new({
  undo = function()
    local manager = undoManager()
    if manager and manager:HasUndoItems() then
      manager:Undo()
    end
  end,
  redo = function()
    local manager = undoManager()
    if manager and manager:HasRedoItems() then
      manager:Redo()
    end
  end,
  setCableLevel = function(level)
    session.setCableLevel(level)
  end,
  openMenu = function(r)
    showPatchMenu(r)
  end,
  editName = function(r)
    startNameEdit(r)
  end,
  openZoomMenu = function(r)
    showZoomMenu(r)
  end,
})

-- The standalone's window title names the patch as the bar does; a plug-in's window is its host's.
local shownTitle = nil
local function showInWindowTitle(patchName, modified)
  local g = gui()
  local text = TopBar.titleText(patchName, modified)
  if g and g.showPatchInWindowTitle and text ~= shownTitle then
    shownTitle = text
    g.showPatchInWindowTitle(text)
  end
end

-- What undo would take back when the bar was last refreshed: the engine's patch is compared with the saved one
-- only when that moved (every change of the patch is an undo step).
local lastUndoState = nil

-- Reads what undo and redo would do now and the patch's name and state; the bar repaints only when that changed.
refreshTopBar = function()
  local manager = undoManager()
  local canUndo, canRedo, label, count = false, false, '', 0
  if manager then
    canUndo, canRedo = manager:HasUndoItems(), manager:HasRedoItems()
    if canUndo then
      local items = manager:GetUndoItemList()
      count = #items
      label = items[#items] or ''
    end
  end
  local undoState = count .. '|' .. tostring(canRedo) .. '|' .. label
  local modified = session.isModified(undoState ~= lastUndoState)
  lastUndoState = undoState
  if topBar:update(canUndo, canRedo, label, session.name, modified, session.cableLevel) then
    redrawMain()
  end
  showInWindowTitle(session.name, modified)
end

-- The patch menu, below its button in the bar.
showPatchMenu = function(r)
  local menu, actions = PatchMenu.build(commands, rawget(_G, 'ORX_IS_STANDALONE') == true)
  gui().showContextMenu(menu, guarded('patch menu', function(number)
    local action = actions[number]
    if action then
      action()
    end
  end), {
    font = theme.font('regular'),
    x = r.x,
    y = r.y + r.h + 2,
    minWidth = 200,
    highlightColor = theme.colours.accent,
  })
end

-- Zoom ----------------------------------------------------------------------------------------------------------

local function standalone()
  return rawget(_G, 'ORX_IS_STANDALONE') == true
end

local function rounded(value)
  return math.floor(value + 0.5)
end

-- True while the callback runs for the editor's own component (not the browser's window).
local function inEditor()
  local g = gui()
  return g ~= nil and editor.main ~= nil and g.getComponentRef() == editor.main
end

-- The zoom the editor is drawn at: its component's own scale, which a host (the standalone program fitting its
-- window to the screen) may have set as well; the instance's zoom while the editor is not there.
local function shownZoom()
  if inEditor() then
    return Zoom.nearest(gui().getScaling())
  end
  return Zoom.current()
end

-- Draws the editor at `factor` (taken to a step). The editor keeps its own size and the host is asked for a window
-- of the new size; a host that cannot resize keeps its window, and the editor's own size changes instead so that
-- it still fills it. Only the editor's own events change the zoom at once: one restored elsewhere (a host's state,
-- on its own thread) waits for the editor's next tick. A zoom the user chose is a plug-in user's default for new
-- instances.
local function applyZoom(factor, chosenByUser)
  factor = Zoom.nearest(factor)
  Zoom.factor = factor
  if chosenByUser and not standalone() then
    Zoom.writeDefault(factor)
  end
  if not inEditor() then
    Zoom.pending = factor
    return
  end
  Zoom.pending = nil
  local g = gui()
  local old = g.getScaling()
  if Zoom.nearest(old) ~= factor then
    local width, height = editor.width, editor.height
    g.setScaling(factor)
    local hostSide = rawget(_G, 'host')
    local resized = hostSide and hostSide.resizeWindow
      and hostSide.resizeWindow(rounded(width * factor), rounded(height * factor))
    if not resized then
      g.setComponentSize(rounded(width * old / factor), rounded(height * old / factor), editor.main)
    end
  end
  -- The host may have drawn the line lower than asked (a window the screen cannot hold): the bar shows what is.
  Zoom.factor = shownZoom()
  if topBar:setZoom(Zoom.factor) then
    redrawMain()
  end
end

-- The editor's tick: a restored zoom is applied; one the host set is taken as the instance's and shown in the bar.
local function followZoom()
  if not inEditor() then
    return
  end
  if Zoom.pending then
    applyZoom(Zoom.pending, false)
    return
  end
  local shown = shownZoom()
  Zoom.factor = shown
  if topBar:setZoom(shown) then
    redrawMain()
  end
end

local function zoomBy(direction)
  applyZoom(Zoom.step(shownZoom(), direction), true)
end

-- The zoom menu, below its button in the bar: every step, the one in use ticked.
showZoomMenu = function(r)
  local menu = {}
  local current = shownZoom()
  for i, step in ipairs(Zoom.STEPS) do
    menu[i] = { Zoom.label(step), id = i, checked = step == current,
      keys = standalone() and (step == 1 and 'Ctrl+0' or nil) or nil }
  end
  gui().showContextMenu(menu, guarded('zoom menu', function(number)
    local step = Zoom.STEPS[number]
    if step then
      applyZoom(step, true)
    end
  end), {
    font = theme.font('regular'),
    x = r.x,
    y = r.y + r.h + 2,
    minWidth = r.w,
    highlightColor = theme.colours.accent,
  })
end

-- The zoom keys of the standalone program: Ctrl+= (or Ctrl++) larger, Ctrl+- smaller, Ctrl+0 back to 100 %.
local function zoomKey(text, key, ctrl, alt)
  if not ctrl or alt then
    return false
  end
  if key == '=' or key == '+' or text == '+' then
    zoomBy(1)
  elseif key == '-' or text == '-' then
    zoomBy(-1)
  elseif key == '0' then
    applyZoom(1, true)
  else
    return false
  end
  return true
end

-- The name is typed into a text field over the bar; Return or a click elsewhere in the bar keeps it, Escape or an
-- empty name leaves the name as it was. The field takes a name of any length: one too long for a file is refused
-- with a word why (patch_commands.lua), never cut short unseen. A field left with the text it showed changes
-- nothing: it shows a name as text, which need not be the name's bytes (those of a file's name that is not UTF-8),
-- and the name is not trimmed of spaces it has from its file.
startNameEdit = function(r)
  local g = gui()
  local shown = session.shown(session.name)
  topBar:setEditText(shown)
  g.showTextField(r.x, r.y, r.w, r.h, 'patchName', shown, {
    textChanged = function(text)
      topBar:setEditText(text)
      redrawMain()
    end,
    endEdit = function(text)
      topBar:setEditText(nil)
      if text ~= shown then
        commands:rename(text)
      end
      refreshTopBar()
      redrawMain()
    end,
  }, 2)
  local font = theme.font('title')
  if font then
    g.setTextFieldFont(font)
  end
  redrawMain()
end

-- Views ---------------------------------------------------------------------------------------------------------

-- The running patch's on-screen keyboard (nil in a build without one). Each patch has its own: a load or an undo
-- brings a new one, so it is looked up again whenever the views are placed.
local KEYBOARD_HEIGHT = 140
-- The keyboard panel's own width: its keys sit over its octave row, so it is centred in the strip at that width
-- (wider, the panel's bare art would show as an empty box beside the keys).
local KEYBOARD_WIDTH = 222

local function keyboardPanel()
  local synthEngine = engine()
  return synthEngine and synthEngine.getSpecialModuleGUI and synthEngine.getSpecialModuleGUI('Keyboard/Small') or nil
end

-- Puts the rack view, the keyboard and the tiles view where the layout says, for the editor's size and the
-- panel's state.
placeViews = function()
  local keyboard = editor.main and keyboardPanel()
  local parts = layout.compute(editor.width, editor.height, modulesPanel.open, keyboard and KEYBOARD_HEIGHT or 0)
  editor.parts = parts
  local rack = parts.rack
  if editor.rackView then
    editor.rackView:SetBounds(rack.x, rack.y, rack.w, rack.h)
  end
  if keyboard and parts.keyboard then
    local k = parts.keyboard
    keyboard:SetParentUnsafe(editor.main)
    local w = math.min(KEYBOARD_WIDTH, k.w)
    keyboard:SetBounds(k.x + math.floor((k.w - w) / 2), k.y, w, k.h)
    keyboard:SetVisible(true)
  end
  if editor.tilesView then
    local tiles = parts.tiles
    if tiles then
      local contentWidth = math.max(tiles.w - theme.scrollbarWidth, 1)
      gui().setComponentSize(contentWidth, math.max(modulesPanel:tilesHeight(), tiles.h), editor.tiles)
      editor.tilesView:SetBounds(tiles.x, tiles.y, tiles.w, tiles.h)
      editor.tilesView:SetVisible(true)
      editor.tilesView:OrderFront()
    else
      editor.tilesView:SetVisible(false)
    end
  end
end

local function newViewport(showHorizontal)
  local view = gui().Viewport()
  view:SetScrollBarsShown(true, showHorizontal)
  view:SetSingleStepSizes(24, 24)
  view:SetScrollBarThickness(theme.scrollbarWidth)
  view:SetThumbColor(theme.colours.scrollThumb)
  view:SetBackgroundColor(theme.colours.scrollBackground)
  return view
end

-- Makes the views inside the editor component and hands the rack view to the engine.
local function buildViews(main)
  local g = gui()
  editor.main = main
  editor.width, editor.height = g.getComponentSize(main)
  Zoom.factor = Zoom.nearest(g.getScaling and g.getScaling() or Zoom.current())
  topBar:setZoom(Zoom.factor)
  if g.Viewport then
    editor.rackView = newViewport(true)
    editor.rackView:SetParentUnsafe(main)
    editor.rackView:SetVisible(true)
    if engine() then
      engine().setRackContainerComponent(editor.rackView)
    end

    editor.tilesView = newViewport(false)
    editor.tiles = g.createRawLuaComponent(0, 0, 100, 100)
    editor.tilesView:SetLuaComponentContents(editor.tiles)
    editor.tilesView:SetParentUnsafe(main)
    editor.tilesView:SetVisible(false)
  end
  placeViews()
  refreshTopBar()
end

-- Component life ------------------------------------------------------------------------------------------------

callbacks.onComponentCreated = guarded('creating the editor', function(component)
  local g = gui()
  if g and editor.main == nil and component == g.getMainComponentRef() then
    buildViews(component)
  end
end)

-- The editor component goes with the instance: the views go with it, so nothing here may reach them any more.
function callbacks.willCloseGUI()
  editor.main, editor.rackView, editor.tilesView, editor.tiles = nil, nil, nil, nil
  browser.component = nil
end

-- The editor leaves the host's window (the host closed it): the panel does not stay open behind the user's back.
function callbacks.kx4CloseModalWindows()
  if browser.component ~= nil then
    browser:finish(nil)
  end
  if modulesPanel.open then
    modulesPanel:close()
    placeViews()
  end
end

-- Every component of the state reports its resizes here; only the editor's own size moves the views.
callbacks.windowSizeChanged = guarded('resizing', function(width, height)
  local g = gui()
  if editor.main ~= nil and g.getComponentRef() == editor.main then
    editor.width, editor.height = width, height
    Zoom.size = { width, height }
    -- The host may have set the zoom with the size (the standalone program fitting its window to the screen).
    if g.getScaling then
      Zoom.factor = Zoom.nearest(g.getScaling())
      topBar:setZoom(Zoom.factor)
    end
    placeViews()
  end
end)

-- The rack asks for the modules panel when the user clicks an empty place of a row.
callbacks.voltariumShowModulesPanel = guarded('opening the modules panel', function(row)
  modulesPanel:show(row)
  placeViews()
  redrawMain()
  redrawTiles()
end)

-- Painting ------------------------------------------------------------------------------------------------------

local function isTiles(component)
  return editor.tiles ~= nil and component == editor.tiles
end

callbacks.onPaint = guarded('painting', function()
  local list = DrawList.new()
  local g = gui()
  local component = g.getComponentRef()
  if isTiles(component) then
    local width, height = g.getComponentSize(component)
    modulesPanel:paintTiles(list, width, height)
    return list
  end
  if browser:owns(component) then
    browser:paint(list)
    return list
  end

  local c = theme.colours
  local parts = editor.parts
  list:fillRect(0, 0, editor.width, editor.height, c.window)
  topBar:paint(list, parts.topBar)
  if editor.rackView == nil then
    local rack = parts.rack
    list:text(rack.x, rack.y, rack.w, rack.h, 'The rack is not available.', c.dimText, theme.font('regular'),
      'center')
  end
  if modulesPanel.open then
    modulesPanel:paint(list, parts)
  end
  return list
end, { n = 0 })

-- Mouse and keys ------------------------------------------------------------------------------------------------

callbacks.onMouseDown = guarded('mouse down', function(x, y, button)
  local g = gui()
  local component = g.getComponentRef()
  if isTiles(component) then
    if button == 1 then
      modulesPanel:tilesMouseDown((g.getComponentSize(component)), x, y)
    end
    return
  end
  if browser:owns(component) then
    if button == 1 then
      browser:mouseDown(x, y)
    end
    return
  end
  local parts = editor.parts
  if topBar.editText ~= nil and not layout.contains(TopBar.controls(parts.topBar).nameField, x, y) then
    g.stopTextField()
  end
  if layout.contains(parts.topBar, x, y) then
    if topBar:mouseDown(x, y, parts.topBar) then
      refreshTopBar()
      redrawMain()
    end
  elseif modulesPanel.open and layout.contains(parts.panel, x, y) then
    modulesPanel:mouseDown(x, y, parts)
  end
end)

callbacks.onMouseDrag = guarded('mouse drag', function(x, y)
  local component = gui().getComponentRef()
  if browser:owns(component) then
    browser:mouseDrag(x, y)
  elseif not isTiles(component) and topBar:mouseDrag(x, y, editor.parts.topBar) then
    redrawMain()
  end
end)

callbacks.onMouseUp = guarded('mouse up', function(x, y, button)
  local component = gui().getComponentRef()
  if browser:owns(component) then
    if button == 1 then
      browser:mouseUp(x, y)
    end
  elseif not isTiles(component) then
    topBar:mouseUp()
  end
end)

-- Ctrl and the wheel zoom where nothing under the mouse takes them (the rack's empty space, the bar); without Ctrl
-- the wheel is left unhandled, so the view under the mouse scrolls.
callbacks.onMouseWheel = guarded('wheel', function(x, y, deltaX, deltaY, inertial, shift, ctrl, alt)
  if not ctrl or alt or deltaY == 0 or gui().getComponentRef() ~= editor.main then
    return false
  end
  zoomBy(deltaY > 0 and 1 or -1)
  return true
end, false)

-- When the browser's window gets the keys, its list takes them: no click is needed first.
callbacks.onFocusGained = guarded('focus', function()
  if browser:owns(gui().getComponentRef()) then
    browser:focusGained()
  end
end)

-- What the standalone's desktop keys run (desktop_keys.lua). An open name field ends first, as a click elsewhere in
-- the bar ends it: Save saves the name typed, and Quit asks about it.
local function endNameEdit(action)
  return function()
    if topBar.editText ~= nil then
      gui().stopTextField()
    end
    action()
  end
end

local desktopActions = {
  new = endNameEdit(function() commands:newPatch() end),
  open = endNameEdit(function() commands:open() end),
  save = endNameEdit(function() commands:save() end),
  saveAs = endNameEdit(function() commands:saveAs() end),
  quit = endNameEdit(function() gui().quitProgram() end),
  undo = endNameEdit(function()
    topBar.actions.undo()
    refreshTopBar()
    redrawMain()
  end),
  redo = endNameEdit(function()
    topBar.actions.redo()
    refreshTopBar()
    redrawMain()
  end),
}

-- Escape closes the modules panel; the standalone answers its desktop keys; every other key is left to the host.
callbacks.onKeyPressed = guarded('key', function(text, key, shift, ctrl, alt)
  local component = gui().getComponentRef()
  if browser:owns(component) then
    return browser:keyPressed(key)
  end
  if key == 'escape' and modulesPanel.open then
    modulesPanel:close()
    placeViews()
    redrawMain()
    return true
  end
  if rawget(_G, 'ORX_IS_STANDALONE') == true and component == editor.main then
    return zoomKey(text, key, ctrl, alt) or DesktopKeys.run(desktopActions, key, shift, ctrl, alt)
  end
  return false
end, false)

callbacks.onTimer = guarded('timer', function()
  refreshTopBar()
  recovery:tick()
  if rawget(_G, 'ORX_IS_STANDALONE') == true then
    putAside:offer()
  end
  if editor.main then
    followZoom()
    placeViews() -- a patch loaded or undone since brings its own keyboard
  end
end)

-- The standalone asks before it quits: unsaved changes are only lost when the user says so.
callbacks.kx4MayQuit = guarded('quitting', function()
  local mayQuit = commands:mayQuit()
  if mayQuit then
    recovery:discard() -- the changes are saved, or the user agreed to lose them
  end
  return mayQuit
end, true)

-- The standalone ends without asking (a signal): the unsaved changes are kept for the next start.
callbacks.kx4KeepUnsavedWork = guarded('keeping unsaved changes', function()
  recovery:keepNow()
end)

-- What the scripts' tests and tools may ask of the editor.
return {
  editor = editor,
  topBar = topBar,
  modulesPanel = modulesPanel,
  browser = browser,
  commands = commands,
  session = session,
  recovery = recovery,
  menu = PatchMenu,
  layout = layout,
  zoom = {
    steps = Zoom.STEPS,
    set = function(factor) applyZoom(factor, true) end,
    current = function() return Zoom.current() end,
  },
}
