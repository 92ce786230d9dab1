-- The scripts' side of one plug-in instance: the callbacks the native synth controller calls. It is required once
-- per instance, after the support script, in the instance's own Lua state.
--
-- The instance's state (the host's chunk) is the running patch as text, with its name, cable opacity, file and
-- unsaved-changes mark (patch_session.lua).

local appInfo = require 'app_info'
local factoryPatches = require 'factory_patches'
local folders = require 'patch_folders'
local session = require 'patch_session'
local patchEntry = require 'patch_entry'
local editorLayout = require 'editor_layout'
local editorZoom = require 'editor_zoom'

callbacks = callbacks or {}

-- Data folders ------------------------------------------------------------------------------------------------

-- The folder of the named data ("Modules", "Bitmaps", "Fonts"). Installed, they lie beside the support script;
-- a developer state that loads the scripts from the source tree finds them in the product's data folder.
function callbacks.getDataPath(name)
  local root = rawget(_G, 'PRODUCT_DATA_ROOT')
  if root == nil and rawget(_G, 'PRODUCT_ROOT') then
    root = PRODUCT_ROOT .. '/data'
  end
  if root == nil then
    error('the product folder is unknown: the support script did not run')
  end
  return root .. '/' .. name
end

-- Host parameters ---------------------------------------------------------------------------------------------

-- The parameters the host sees, by index from 1. Indexes the engine links to nothing keep a neutral name, so
-- that a host's automation lane never points at nothing.
local function parameterDefinitions()
  local list = {}
  local function add(definition)
    list[#list + 1] = definition
  end
  local function spare()
    add({ name = 'Spare ' .. (#list + 1), canAutomate = false })
  end

  for i = 1, 4 do
    add({ name = 'Macro ' .. i })
  end
  if BUILD_TYPE == 'effect' then
    add({ name = 'Input Gain' })
    spare()
  end
  for i = 1, 4 do
    add({ name = 'Channel ' .. i .. ' Gain' })
    add({ name = 'Channel ' .. i .. ' Pan' })
  end
  add({ name = 'Output Gain' })
  add({ name = 'Limiter', index = { 'On', 'Off' }, min = 0, max = 1 })
  add({ name = 'Effect 1 Amount' })
  add({ name = 'Effect 2 Amount' })
  if BUILD_TYPE == 'effect' then
    add({ name = 'Dry/Wet' })
    add({ name = 'Dry/Wet Curve' })
  end
  spare()
  spare()
  add({ name = 'Tempo' })
  add({ name = 'Play', index = { 'Stop', 'Play' }, min = 0, max = 1 })
  add({ name = 'Swing' })
  add({ name = 'Division' })
  while #list < synth.parameterCount do
    spare()
  end
  return list
end

-- Gets a copy of the instance's parameter controller once the engine is bound; names the host's parameters.
function callbacks.initMultiParameterController(controller)
  local definitions = parameterDefinitions()
  for index = 1, math.min(#definitions, synth.parameterCount) do
    controller:SetParameterInfo(index, definitions[index])
  end
  controller:NotifyParameterInfoChanged()
end

-- Life cycle --------------------------------------------------------------------------------------------------

-- Set once the host hands a state back: from then on the host's patch is the instance's, whatever comes later.
local stateRestored = false

-- A new instance starts on the build's Init patch rather than the engine's empty default, unless the host has
-- already restored a state. A missing or broken Init leaves the default in place and says why.
local function loadInitPatch()
  if stateRestored then
    return
  end
  local text, why = folders.read(factoryPatches.path('Init'))
  if text ~= nil then
    local loaded, message = session.load(text, { name = 'Init' })
    if loaded then
      return
    end
    why = message
  end
  print('Voltarium KX-4: the Init patch could not be loaded: ' .. tostring(why))
end

function callbacks.initialize()
  loadInitPatch()
end

function callbacks.idle()
end

-- Runs while the scripts hold the engine (the audio thread is shut out).
function callbacks.safe()
end

function callbacks.samplingRateChanged()
end

function callbacks.instanceWillClose()
end

-- Messages from an editor in another process; none are understood yet.
function callbacks.dispatchGUIMessage(message)
end

-- The editor ------------------------------------------------------------------------------------------------

-- The editor opens at the size and zoom it had last (its default size and the user's zoom the first time).
function callbacks.getInitialWindowSize()
  local size = editorZoom.size
  if size then
    return size[1], size[2]
  end
  return appInfo.defaultViewWidth, appInfo.defaultViewHeight
end

function callbacks.getScaleFactor()
  return editorZoom.current()
end

-- The smallest editor, in its own pixels: hosts keep their windows at least this size times the zoom.
function callbacks.getMinimumWindowSize()
  return editorLayout.minWidth, editorLayout.minHeight
end

-- State -------------------------------------------------------------------------------------------------------

function callbacks.saveState()
  local patch = session.hostState()
  if patch == nil then
    error('the engine gave no patch to save')
  end
  -- The host keeps the editor's zoom with the instance; a patch file never carries it.
  local zoom = editorZoom.pending or editorZoom.factor
  local settings = zoom and patchEntry.read(patch)
  if settings then
    settings.zoom = zoom
    patch = patchEntry.add(patch, settings)
  end
  return patch
end

-- A state the engine cannot load is an error, so the host hears that the restore failed.
function callbacks.restoreState(state)
  stateRestored = true
  local loaded, message = session.load(state, {}, true)
  if not loaded then
    error('the saved patch could not be loaded: ' .. message)
  end
  -- The editor takes a restored zoom at its next tick (or opens at it).
  local settings = patchEntry.read(state)
  if settings and settings.zoom then
    editorZoom.restore(settings.zoom)
  end
end
