-- What the editor's patch menu does: New, Open, Save, Save As, the factory patches, and the question before
-- quitting; also the rename from the top bar. Every step that would lose unsaved changes asks first; a file that
-- cannot be read or loaded leaves the running patch as it is and says why. The dialogs come from `ui`, so the steps
-- read the same whatever shows them.
--
-- A user's patch is kept under its name: Save after a rename in the top bar renames its file to the new name and
-- saves it there, so the browser lists the name the user gave it. Any other Save writes the file the patch came from
-- under the name that file has; a link stays a link, the file it leads to is written. How a file is written and
-- renamed so that no failure loses one is the save transaction's (orx.savePatch): these steps ask it for what the
-- user wants, answer its questions with the user, and show what came of it. The patch remembers what its file was
-- when it was opened or saved, so a file another program changed since is only replaced when the user says so.

local session = require 'patch_session'
local folders = require 'patch_folders'
local factoryPatches = require 'factory_patches'

local Commands = {}
Commands.__index = Commands

-- ui: ask(title, message, accept) → true to go on (its button says `accept`, else OK); askToSave(title, message) →
-- 'save', 'discard' or 'cancel'; askToReplaceChanged(title, message) → 'replace', 'saveAs' or 'cancel';
-- tell(title, message);
-- chooseFile(title, initial path, pattern) → path or nil; browse(sections, onChosen(path));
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

-- Loads the text as the patch `name` (from `file`, nil for a factory patch, which was `identity` when read), or says
-- why it cannot.
function Commands:loadText(text, name, file, identity, factory)
  local ok, message = session.load(text, { name = name, file = file, identity = identity, factory = factory })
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
  -- Taken before the file is read: another program's change between the two then shows at the next Save.
  local identity = orx.fileIdentity(path)
  local text, why = folders.read(path)
  if text == nil then
    self.ui.tell('Open Patch', 'The file "' .. path .. '" could not be read:\n' .. reason(why, path))
    return false
  end
  -- A factory patch is read only: saving it again asks for a file of the user's own.
  local factoryFolder = factoryPatches.folder() .. '/'
  local factory = path:sub(1, #factoryFolder) == factoryFolder
  return self:loadText(text, name, not factory and path or nil, identity, factory and name or nil)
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

-- What the user may do next after a refusal the user cannot agree away, said after the save transaction's own
-- words; each goes on to the Save dialog.
local NEXT_STEP = {
  notAFile = 'Choose another name.',
  readOnly = 'Choose another name.',
  unreachable = 'Choose where to save the patch.',
  badName = '', -- its words say it
}

-- Says why nothing was saved for an outcome the user cannot agree away. Returns where the Save dialog is to offer
-- another file, or nil when there is nothing more to do.
function Commands:refused(outcome, request)
  local words = outcome.message or ('The patch could not be saved to "' .. request.path .. '".')
  local nextStep = NEXT_STEP[outcome.reason]
  if nextStep == nil then
    -- A step of the save failed. The transaction took back what it had done, or its words say what is where now.
    self.ui.tell('Save Patch', words .. (outcome.asItWas and '\nThe patch is not saved: every file is as it was.'
      or '\nThe patch is not saved.'))
    return nil
  end
  self.ui.tell('Save Patch', nextStep == '' and words or (words .. '\n' .. nextStep))
  return request.path
end

-- Puts a question the save transaction raised to the user. Returns the field of the request that the user's yes
-- sets, or nil and where the Save dialog is to offer another file (nil for nowhere).
function Commands:agree(outcome, request)
  if outcome.reason == 'exists' then
    local path = outcome.path or request.path
    if self.ui.ask('Replace File', 'A patch file "' .. folders.baseName(path) .. '" already exists.\nReplace it?',
        'Replace') then
      return 'replacing'
    end
    return nil, path
  end
  if outcome.reason == 'changed' then
    -- The file changed is the one the patch was opened from or saved to: for a rename, the old name.
    local path = request.from or request.path
    local answer = self.ui.askToReplaceChanged('Patch File Changed', 'The patch file "' .. folders.baseName(path) ..
      '" was changed by another program since it was opened. Replace it?')
    if answer == 'replace' then
      return 'changedAgreed'
    end
    -- The file holds the other program's patch now, not this one.
    session.markUnsaved()
    self.ui.changed()
    if answer == 'saveAs' then
      return nil, request.path
    end
    return nil
  end
  return nil, self:refused(outcome, request)
end

-- Asks the save transaction for the intent ('save' the patch's file, 'saveAs' another, 'renameAndSave' it from
-- the file `from` to `path`) and shows what came of it: the patch, with the name its file gives it unless it was
-- saved in place, is marked saved and remembers what its file is now. Returns true once saved; else false and
-- where the Save dialog is to offer another file (nil when the user is done). Nothing that was not saved changes
-- the patch's name or file.
function Commands:store(intent, path, from)
  local name = intent == 'save' and session.name or folders.baseName(path)
  local text, why = session.fileText(name)
  if text == nil then
    self.ui.tell('Save Patch', 'The patch could not be saved to "' .. path .. '":\n' .. why)
    return false
  end
  -- Save As onto the patch's own file replaces no other patch.
  local own = intent == 'saveAs' and session.file ~= nil and folders.sameFile(path, session.file)
  local request = { intent = intent, path = path, from = from, text = text, replacing = own, changedAgreed = false,
    identity = session.identity }
  while true do
    local outcome = orx.savePatch(request)
    if outcome.saved then
      session.name = name
      session.file, session.identity, session.factory = outcome.path or path, outcome.identity, nil
      session.markSaved()
      self.ui.changed()
      -- What the save left otherwise than asked (an old file kept, a second name with the old text): the user
      -- hears it, not only the terminal.
      if outcome.notices and #outcome.notices > 0 then
        self.ui.tell('Save Patch', table.concat(outcome.notices, '\n'))
      end
      return true
    end
    local agreed, again = self:agree(outcome, request)
    if agreed == nil then
      return false, again
    end
    request[agreed] = true
  end
end

-- Asks for a file until the patch is saved in one or the user cancels the dialog: a name the patch cannot have is
-- refused with a word why and declining to replace a file goes back to the dialog, at that file. The dialog starts
-- at `initial`, else at the patch's file.
function Commands:saveAs(initial)
  initial = initial or session.file or (folders.userFolder() .. '/' .. folders.fileNameFor(session.name))
  orx.createFolder(folders.userFolder())
  while true do
    local chosen = self.ui.chooseFile('Save Patch', initial, folders.PATTERN)
    if chosen == nil then
      return false
    end
    local saved, again = self:store('saveAs', folders.withExtension(chosen))
    if again == nil then
      return saved
    end
    initial = again
  end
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

-- Save: the patch's file, written where it lies, or after a rename in the top bar renamed to the patch's name in its
-- folder and written there. What cannot be saved there (another patch of the new name the user would not replace,
-- a folder of that name, a file that may not be replaced) goes to the Save dialog at that name.
function Commands:save()
  if session.file == nil then
    return self:saveAs()
  end
  local saved, again
  if session.renamed then
    saved, again = self:store('renameAndSave', fileForName(session.file), session.file)
  else
    saved, again = self:store('save', session.file)
  end
  if again ~= nil then
    return self:saveAs(again)
  end
  return saved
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
