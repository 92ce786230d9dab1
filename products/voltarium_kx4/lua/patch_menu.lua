-- The patch menu of the editor's top bar, as the table the context-menu widget shows, with what each item does.
-- Items are numbered by the widget from 1 in the order they appear; `actions[n]` is the item numbered n. In the
-- standalone program an item shows the keys that run it (desktop_keys.lua), and the menu ends with Quit.

local factoryPatches = require 'factory_patches'
local desktopKeys = require 'desktop_keys'

local M = {}

-- commands: a patch_commands object. standalone: the program offers its audio and MIDI settings, and quitting.
-- Returns the menu table and the actions by item number.
function M.build(commands, standalone)
  local menu, actions = {}, {}
  -- command: the desktop key command the item runs too; a plug-in's keys are its host's, so it shows none.
  local function item(text, action, command)
    menu[#menu + 1] = { text, id = #actions + 1, keys = standalone and command and desktopKeys.labelOf(command) or nil }
    actions[#actions + 1] = action
  end
  local function separator()
    menu[#menu + 1] = { '-' }
  end

  item('New', function() commands:newPatch() end, 'new')
  item('Open...', function() commands:open() end, 'open')
  item('Save', function() commands:save() end, 'save')
  item('Save As...', function() commands:saveAs() end, 'saveAs')
  separator()
  menu[#menu + 1] = { 'Factory Patches' }
  for _, name in ipairs(factoryPatches.names()) do
    item(name, function() commands:openFactory(name) end)
  end
  if standalone then
    separator()
    item('Audio and MIDI Settings...', function() platformGUI.showAudioAndMidiSetup() end)
    separator()
    -- As the window's close button: it asks first over unsaved changes.
    item('Quit', function() platformGUI.quitProgram() end, 'quit')
  end
  return menu, actions
end

return M
