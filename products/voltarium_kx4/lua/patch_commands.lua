-- What the editor's patch menu does: New, Open, Save, Save As, the factory patches, and the question before
-- quitting; also the rename from the top bar. Every step that would lose unsaved changes asks first; a file that
-- cannot be read or loaded leaves the running patch as it is and says why. The dialogs come from `ui`, so the steps
-- read the same whatever shows them.
--
-- A user's patch is kept under its name: Save after a rename in the top bar writes the file of the new name beside
-- the old one, then removes the old one, so the browser lists the name the user gave it. Any other Save writes the
-- file the patch came from under the name that file has. Whether two paths are one file is the file system's answer,
-- and a file is removed only once its replacement is on the disk and is not that same file.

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

-- Why a file step failed, without the file the system names before it (`path`, or a file beside it named after
-- it): the message around it names the file already.
local function reason(why, path)
  why = tostring(why)
  if why:sub(1, #path) == path then
    return why:match('^[^/:]*: (.*)$', #path + 1) or why
  end
  return why
end

function Commands:openFile(path)
  local name = folders.baseName(path)
  local text, why = folders.read(path)
  if text == nil then
    self.ui.tell('Open Patch', 'The file "' .. path .. '" could not be read:\n' .. reason(why, path))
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
    self.ui.tell('Save Patch', 'The patch could not be saved to "' .. path .. '":\n' .. reason(why, path))
    return false
  end
  session.file = path
  session.markSaved()
  self.ui.changed()
  return true
end

-- Why no patch may be saved as `path`: its name would hide it, or a folder has that name. Nil when one may.
local function whyNotSavedAs(path)
  if path:match('[^/]*$'):sub(1, 1) == '.' then
    return 'A name that starts with "." makes a hidden file, which Open does not list: choose another name.'
  end
  if folders.kind(path) == 'folder' then
    return 'A folder named "' .. path:match('[^/]*$') .. '" is there already: a patch cannot be saved under ' ..
      'its name.\nChoose another name.'
  end
  return nil
end

-- Whether the user agrees to replace the patch file at `path`; true when none is there or it is the patch's own.
function Commands:mayReplace(path)
  return not folders.exists(path) or (session.file ~= nil and folders.sameFile(path, session.file)) or
    self.ui.ask('Replace File', 'A patch file "' .. folders.baseName(path) .. '" already exists.\nReplace it?')
end

-- Asks for a file until the user picks one that may be written or cancels the dialog: a name that would hide the
-- patch or that a folder has is refused with a word why, and declining to replace a file goes back to the dialog,
-- at that file. The dialog starts at `initial`, else at the patch's file.
function Commands:chooseFileToSave(initial)
  initial = initial or session.file or (folders.userFolder() .. '/' .. folders.fileNameFor(session.name))
  orx.createFolder(folders.userFolder())
  while true do
    local chosen = self.ui.chooseFile('Save Patch', initial, folders.PATTERN)
    if chosen == nil then
      return nil
    end
    local path = folders.withExtension(chosen)
    local why = whyNotSavedAs(path)
    if why then
      self.ui.tell('Save Patch', why)
    elseif self:mayReplace(path) then
      return path
    end
    initial = path
  end
end

-- Writes the patch to the file under the file's name; the name stays as it was when the write fails.
function Commands:writeNamedAfter(path)
  local previousName, previouslyRenamed = session.name, session.renamed
  session.rename(folders.baseName(path))
  if not self:writeTo(path) then
    session.rename(previousName)
    session.renamed = previouslyRenamed
    return false
  end
  return true
end

function Commands:saveAs(initial)
  local path = self:chooseFileToSave(initial)
  if path == nil then
    return false
  end
  return self:writeNamedAfter(path)
end

-- The parts of a name as a path below a folder, each made a safe file name: a name with '/' puts the patch into
-- folders below, as a name typed into the Save dialog does; parts of only dots or spaces are left out, so the path
-- never leads out of the folder. The last part is the file's, with the patch extension.
local function pathParts(name)
  local parts = {}
  for part in name:gmatch('[^/]+') do
    if not part:match('^[%s%.]*$') then
      parts[#parts + 1] = folders.fileNameFor(part)
    end
  end
  for i = 1, #parts - 1 do
    parts[i] = parts[i]:sub(1, -#folders.EXTENSION - 1)
  end
  if #parts == 0 then
    parts[1] = folders.fileNameFor('')
  end
  return parts
end

-- The file a user's patch is kept in under its current name: in the folder of its file.
-- The extension keeps the case the file has: "Bass.LLON" is the file of "Bass", not one to move to "Bass.llon".
local function fileForName(file)
  local path = file:match('^(.*)/[^/]*$') .. '/' .. table.concat(pathParts(session.name), '/')
  local extension = file:sub(-#folders.EXTENSION)
  if extension:lower() == folders.EXTENSION then
    path = path:sub(1, -#folders.EXTENSION - 1) .. extension
  end
  return path
end

-- Save after a rename: writes the patch to the file of its new name, then removes the old file. Another patch of
-- that name is replaced only when the user agrees; declining (or a folder of that name) goes to the Save dialog at
-- that name, where the user picks another name or cancels, and nothing is written until then. The old file stays
-- when the new name leads to it (a link, or a name in other letter case where the folder does not tell case apart):
-- then the file itself takes the new name.
function Commands:saveRenamed(path)
  local old = session.file
  if folders.sameFile(path, old) then
    return self:moveOwnFile(path)
  end
  local why = whyNotSavedAs(path)
  if why then
    self.ui.tell('Save Patch', why)
    return self:saveAs(path)
  end
  if not self:mayReplace(path) then
    return self:saveAs(path)
  end
  if not self:writeNamedAfter(path) then
    return false
  end
  local removed = true
  if folders.exists(old) and not folders.sameFile(old, path) then
    removed, why = orx.removeFile(old)
    if removed then
      orx.syncToDisk(folders.folderOf(old))
    end
  end
  if not removed then
    self.ui.tell('Save Patch', 'The patch was saved as "' .. path .. '", but its old file "' .. old ..
      '" could not be removed:\n' .. reason(why, old))
  end
  return true
end

-- Save after a rename to a name that leads to the patch's own file: the file takes the new name, as the folder
-- spells it (a link leaves it as it is), and the patch is written to it; nothing is removed.
function Commands:moveOwnFile(path)
  if folders.sameEntry(path, session.file) then
    local moved, why = orx.renameFile(session.file, path)
    if not moved then
      self.ui.tell('Save Patch', 'The patch could not be saved to "' .. path .. '":\n' .. reason(why, session.file))
      return false
    end
  end
  return self:writeNamedAfter(path)
end

function Commands:save()
  if session.file == nil then
    return self:saveAs()
  end
  if session.renamed then
    return self:saveRenamed(fileForName(session.file))
  end
  return self:writeTo(session.file)
end

-- The longest file name a file system takes, in bytes. A save first writes a temporary file whose name is the
-- patch file's with ".saving" after it (patch_folders.write), so the patch file's own name may take that much less.
local MAX_FILE_NAME = 255
local MAX_PATCH_FILE_NAME = MAX_FILE_NAME - #'.saving'

-- Takes a name typed in the top bar, without the spaces around it; an empty one changes nothing. A name whose file
-- could not be written is refused, and the user is told why. True when the patch has the new name.
function Commands:rename(text)
  local name = tostring(text or ''):match('^%s*(.-)%s*$')
  if name == '' then
    return false
  end
  local parts = pathParts(name)
  for i, part in ipairs(parts) do
    local longest = i == #parts and MAX_PATCH_FILE_NAME or MAX_FILE_NAME
    if #part > longest then
      self.ui.tell('Rename Patch', string.format('The name is too long for a file: its file name would take %d ' ..
        'bytes, and one may take at most %d, "%s" included (a letter from A to Z, a digit or a space takes one ' ..
        'byte; most other letters two to four).\nThe patch keeps its name "%s".', #part, longest, folders.EXTENSION,
        session.name))
      return false
    end
  end
  session.rename(name)
  self.ui.changed()
  return true
end

-- Whether the program may quit now.
function Commands:mayQuit()
  return self:mayDiscard()
end

return Commands
