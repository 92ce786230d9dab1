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
-- that a host's automation lane never points at nothing; hosts list them nowhere.
--
-- Beside the engine's own fields (min, max, index: the plain values the engine takes, 0 to 1 unless stepped),
-- each says how a musician reads it, as the module's control in the editor shows it: its unit, its range in that
-- unit, its default (the Init patch's value), its taper over the host's 0..1 ('linear', 'log', or 'fader': decibels
-- of a square-law gain), its value names when it takes steps, whether it is a switch, and the group hosts may file
-- it under.
local function parameterDefinitions()
  local list = {}
  local function add(definition)
    list[#list + 1] = definition
  end
  local function spare()
    add({ name = 'Spare ' .. (#list + 1), canAutomate = false, shown = false })
  end
  -- A gain knob from 0 to 20 V on a square law, 5 V (0 dB) in the middle of its travel.
  local function gain(name, group)
    add({ name = name, group = group, unit = 'dB', range = { -80, 20 * math.log10(4) }, taper = 'fader', default = 0 })
  end
  local function percent(name, low, default)
    add({ name = name, group = 'Mixer', unit = '%', range = { low, 100 }, default = default })
  end

  for i = 1, 4 do
    add({ name = 'Macro ' .. i, group = 'Macros', unit = 'V', range = { 0, 10 }, default = 0 })
  end
  if BUILD_TYPE == 'effect' then
    gain('Input Gain', 'Input')
    spare()
  end
  for i = 1, 4 do
    gain('Channel ' .. i .. ' Gain', 'Mixer')
    percent('Channel ' .. i .. ' Pan', -100, 0)
  end
  gain('Output Gain', 'Mixer')
  -- The engine's input bypasses the limiter at its high end: the switch is on at the low end.
  add({ name = 'Limiter', group = 'Mixer', index = { 'On', 'Off' }, min = 0, max = 1, values = { 'Off', 'On' },
       switch = true, reversed = true, default = 1 })
  percent('Effect 1 Amount', 0, 0)
  percent('Effect 2 Amount', 0, 0)
  if BUILD_TYPE == 'effect' then
    percent('Dry/Wet', 0, 0)
    add({ name = 'Dry/Wet Curve', group = 'Mixer', values = { 'Curve 1', 'Curve 2', 'Curve 3' }, default = 1 })
  end
  spare()
  spare()
  add({ name = 'Tempo', group = 'Clock', unit = 'BPM', range = { 5, 500 }, taper = 'log', default = 120 })
  add({ name = 'Play', group = 'Clock', index = { 'Stop', 'Play' }, min = 0, max = 1, values = { 'Stop', 'Play' },
       switch = true, default = 0 })
  add({ name = 'Swing', group = 'Clock', unit = '%', range = { -100, 100 }, default = 0 })
  add({ name = 'Division', group = 'Clock', values = { '1/4', '1/4T', '1/8', '1/8T', '1/16', '1/16T', '1/32' },
        default = 4 })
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
