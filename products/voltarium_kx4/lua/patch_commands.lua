-- What the editor's patch menu does: New, Open, Save, Save As, the factory patches, and the question before
-- quitting; also the rename from the top bar. Every step that would lose unsaved changes asks first; a file that
-- cannot be read or loaded leaves the running patch as it is and says why. The dialogs come from `ui`, so the steps
-- read the same whatever shows them.
--
-- A user's patch is kept under its name: Save after a rename in the top bar moves the file to the new name with one
-- rename, then writes it there as any Save does, so the browser lists the name the user gave it. Any other Save
-- writes the file the patch came from under the name that file has; a link stays a link, the file it leads to is
-- written. No Save removes a file, so nothing rests on whether the file system tells two names of one file apart.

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

-- The names a save to `path` writes into folders: the file's, then those of the folders it makes on the way.
local function namesWritten(path)
  local names = { path:match('[^/]*$') }
  local folder = folders.folderOf(path)
  while folder ~= '/' and not folders.entryExists(folder) do
    names[#names + 1] = folder:match('[^/]*$')
    folder = folders.folderOf(folder)
  end
  return names
end

-- Why no patch may be saved as `path`: its name would hide it or hold a control character, a folder has that name,
-- or the patch file there may not be replaced. Nil when one may.
local function whyNotSavedAs(path)
  local name = path:match('[^/]*$')
  if name:sub(1, 1) == '.' then
    return 'A name that starts with "." makes a hidden file, which Open does not list: choose another name.'
  end
  for _, written in ipairs(namesWritten(path)) do
    if written:find('%c') then
      return 'A name with a control character (a line break, a tab or another sign that does not show) makes a ' ..
        'file name that cannot be shown: choose another name.'
    end
  end
  if folders.kind(path) == 'folder' then
    return 'A folder named "' .. name .. '" is there already: a patch cannot be saved under its name.\n' ..
      'Choose another name.'
  end
  if folders.readOnly(path) then
    return 'The patch file "' .. name .. '" is read only: Save may not replace it.\nChoose another name.'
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

-- Save after a rename: the patch's file takes its new name with one rename, then the patch is written to it as any
-- Save writes. Another patch of that name is replaced only when the user agrees; declining (or a folder of that
-- name) goes to the Save dialog at that name, where the user picks another name or cancels, and nothing is moved
-- or written until then. A new name that leads to the patch's own file (a name in other letter case where the
-- folder does not tell case apart, a folder linked to its parent) asks nothing, and one that is a link to it stays
-- a link, the file it leads to written.
function Commands:saveRenamed(path)
  local old = session.file
  local own = folders.sameFile(path, old)
  if not own then
    local why = whyNotSavedAs(path)
    if why then
      self.ui.tell('Save Patch', why)
      return self:saveAs(path)
    end
    if not self:mayReplace(path) then
      return self:saveAs(path)
    end
  end
  if folders.entryExists(old) and (not own or folders.sameEntry(path, old)) then
    local moved, why = folders.move(old, path)
    if not moved then
      self.ui.tell('Save Patch', 'The patch could not be saved to "' .. path .. '":\n' .. reason(why, old))
      return false
    end
    -- The file has its new name now, whether the write below succeeds or not.
    session.file, session.renamed = path, false
    self.ui.changed()
  end
  return self:writeNamedAfter(path)
end

function Commands:save()
  if session.file == nil then
    return self:saveAs()
  end
  local path = session.renamed and fileForName(session.file) or session.file
  -- A file that may not be replaced stays as it is (and so does its name): the Save dialog offers another.
  local why = whyNotSavedAs(session.file)
  if why then
    self.ui.tell('Save Patch', why)
    return self:saveAs(path)
  end
  if session.renamed then
    return self:saveRenamed(path)
  end
  return self:writeTo(path)
end

-- The longest file name a file system takes, in bytes.
local MAX_FILE_NAME = 255

-- Takes a name typed in the top bar, without the spaces around it; an empty one changes nothing. A name whose file
-- could not be written is refused, and the user is told why. True when the patch has the new name.
function Commands:rename(text)
  local name = tostring(text or ''):match('^%s*(.-)%s*$')
  if name == '' then
    return false
  end
  local parts = pathParts(name)
  for _, part in ipairs(parts) do
    if #part > MAX_FILE_NAME then
      self.ui.tell('Rename Patch', string.format('The name is too long for a file: its file name would take %d ' ..
        'bytes, and one may take at most %d, "%s" included (a letter from A to Z, a digit or a space takes one ' ..
        'byte; most other letters two to four).\nThe patch keeps its name "%s".', #part, MAX_FILE_NAME,
        folders.EXTENSION, session.name))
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
