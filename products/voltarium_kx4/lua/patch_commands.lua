-- What the editor's patch menu does: New, Open, Save, Save As, the factory patches, and the question before
-- quitting. Every step that would lose unsaved changes asks first; a file that cannot be read or loaded leaves the
-- running patch as it is and says why. The dialogs come from `ui`, so the steps read the same whatever shows them.

local session = require 'patch_session'
local folders = require 'patch_folders'
local factoryPatches = require 'factory_patches'

local Commands = {}
Commands.__index = Commands

-- ui: ask(title, message) → true to go on; askToSave(title, message) → 'save', 'discard' or 'cancel';
-- tell(title, message); chooseFile(title, initial path, pattern) → path or nil; browse(sections, onChosen(path));
-- changed() after the patch or its name changed.
function Commands.new(ui)
  return setmetatable({ ui = ui }, Commands)
end

-- True when nothing unsaved would be lost: nothing changed, the user saved the patch, or agrees to lose it.
function Commands:mayDiscard()
  if not session.isModified() then
    return true
  end
  local answer = self.ui.askToSave('Unsaved Changes',
    'The patch "' .. session.name .. '" has changes that are not saved.\nDo you want to save them?')
  if answer == 'save' then
    return self:save()
  end
  return answer == 'discard'
end

function Commands:newPatch()
  if self:mayDiscard() then
    local ok, message = session.new()
    if not ok then
      self.ui.tell('New Patch', 'The empty patch could not be loaded:\n' .. message)
    end
    self.ui.changed()
  end
end

-- Loads the text as the patch `name` (from `file`, nil for a factory patch), or says why it cannot.
function Commands:loadText(text, name, file)
  local ok, message = session.load(text, { name = name, file = file })
  if not ok then
    self.ui.tell('Open Patch', 'The patch "' .. name .. '" could not be loaded:\n' .. message)
  elseif message ~= '' then
    self.ui.tell('Open Patch', 'The patch "' .. name .. '" was loaded with a warning:\n' .. message)
  end
  self.ui.changed()
  return ok
end

function Commands:openFile(path)
  local name = folders.baseName(path)
  local text, why = folders.read(path)
  if text == nil then
    self.ui.tell('Open Patch', 'The file "' .. path .. '" could not be read:\n' .. tostring(why))
    return false
  end
  -- A factory patch is read only: saving it again asks for a file of the user's own.
  local factoryFolder = factoryPatches.folder() .. '/'
  local factory = path:sub(1, #factoryFolder) == factoryFolder
  return self:loadText(text, name, not factory and path or nil)
end

function Commands:openFactory(name)
  if self:mayDiscard() then
    self:openFile(factoryPatches.path(name))
  end
end

function Commands:open()
  if self:mayDiscard() then
    self.ui.browse(folders.sections(), function(path)
      self:openFile(path)
    end)
  end
end

-- Writes the patch to the file; true when it is saved.
function Commands:writeTo(path)
  local text, why = session.fileText()
  local written = false
  if text ~= nil then
    written, why = folders.write(path, text)
  end
  if not written then
    self.ui.tell('Save Patch', 'The patch could not be saved to "' .. path .. '":\n' .. tostring(why))
    return false
  end
  session.file = path
  session.markSaved()
  self.ui.changed()
  return true
end

-- Asks for a file until the user picks one that may be written or cancels the dialog: declining to replace a file
-- goes back to the dialog, at that file.
function Commands:chooseFileToSave()
  local initial = session.file or (folders.userFolder() .. '/' .. folders.fileNameFor(session.name))
  orx.createFolder(folders.userFolder())
  while true do
    local chosen = self.ui.chooseFile('Save Patch', initial, folders.PATTERN)
    if chosen == nil then
      return nil
    end
    local path = folders.withExtension(chosen)
    if path == session.file or not folders.exists(path) or self.ui.ask('Replace File',
        'A patch file "' .. folders.baseName(path) .. '" already exists.\nReplace it?') then
      return path
    end
    initial = path
  end
end

function Commands:saveAs()
  local path = self:chooseFileToSave()
  if path == nil then
    return false
  end
  local previousName = session.name
  session.rename(folders.baseName(path))
  if not self:writeTo(path) then
    session.rename(previousName)
    return false
  end
  return true
end

function Commands:save()
  if session.file then
    return self:writeTo(session.file)
  end
  return self:saveAs()
end

-- Whether the program may quit now.
function Commands:mayQuit()
  return self:mayDiscard()
end

return Commands
