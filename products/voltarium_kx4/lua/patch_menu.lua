-- The patch menu of the editor's top bar, as the table the context-menu widget shows, with what each item does.
-- Items are numbered by the widget from 1 in the order they appear; `actions[n]` is the item numbered n.

local factoryPatches = require 'factory_patches'

local M = {}

-- commands: a patch_commands object. standalone: the program offers its audio and MIDI settings.
-- Returns the menu table and the actions by item number.
function M.build(commands, standalone)
  local menu, actions = {}, {}
  local function item(text, action)
    menu[#menu + 1] = { text, id = #actions + 1 }
    actions[#actions + 1] = action
  end
  local function separator()
    menu[#menu + 1] = { '-' }
  end

  item('New', function() commands:newPatch() end)
  item('Open...', function() commands:open() end)
  item('Save', function() commands:save() end)
  item('Save As...', function() commands:saveAs() end)
  separator()
  menu[#menu + 1] = { 'Factory Patches' }
  for _, name in ipairs(factoryPatches.names()) do
    item(name, function() commands:openFactory(name) end)
  end
  if standalone then
    separator()
    item('Audio and MIDI Settings...', function() platformGUI.showAudioAndMidiSetup() end)
  end
  return menu, actions
end

return M
