-- The patch an instance runs, as the user knows it: its name, the opacity of its cables, the file it was opened
-- from or saved to, and whether it has changed since. The engine holds the modules and cables; this file holds the
-- rest, in the instance's state, which both the host's side (synth_controller.lua) and the editor (app.lua) share.
--
-- The name and the cable opacity travel inside the patch text (patch_entry.lua), so a file and the host's saved
-- state bring them back; an undo replaces only the engine's patch and leaves them alone. Unsaved changes are the
-- difference between the running patch and the one last loaded or saved.
--
-- A loaded patch starts with no undo history: the engine's history holds whole patches, and a step left over from
-- the patch before would put that patch back under the new one's name.

local entry = require 'patch_entry'

local REQUEST_PATCH_TEXT = 2300
local REQUEST_LOAD_PATCH = 2400
local REQUEST_CABLE_OPACITY = 2500

local session = {
  UNTITLED = 'Untitled Patch',
  EMPTY_FILE = 'The patch file is empty.',
  MAX_LEVEL = 255,
  name = 'Untitled Patch',
  cableLevel = 255,
  file = nil, -- the patch's file, nil for one never saved (or a factory patch)
  factory = nil, -- the name of the factory patch it came from, while it has no file of the user's
  -- What the file was when the patch was last read from it or written to it (orx.fileIdentity's opaque text), so
  -- that Save can tell when another program has changed it since; nil when not known.
  identity = nil,
  -- Whether the patch was renamed since its file was loaded or saved: only then does Save move the file to the new
  -- name. A file whose name the program would spell otherwise stays where it is.
  renamed = false,
}

-- A name (or any text) as the program shows it: each byte that is not part of a UTF-8 character becomes U+FFFD.
-- A patch takes its name from its file, whose name need not be UTF-8; the name keeps its bytes, so the file is
-- found again, and only what is drawn changes. The program's lists and boxes show names through the same call.
function session.shown(text)
  return orx.shownText(text)
end

-- What the patch was when last loaded or saved, and whether the engine's patch differed from it when last compared.
local saved = { text = nil, name = nil, cableLevel = nil, modified = false }
local engineModified = false

-- The text with every fraction cut to 6 significant digits: the engine keeps values as 32-bit floats, and a value
-- that only went through a host parameter's float (1 becoming 1.000000238418579) is no change a user made.
local function comparable(text)
  return text and text:gsub('%-?%d+%.%d+', function(number)
    return string.format('%.6g', tonumber(number))
  end)
end

-- The running patch as the engine writes it, or nil when no patch is running.
function session.engineText()
  local text, result = synth.specialRequestReturningString(REQUEST_PATCH_TEXT)
  if result == 0 or text == nil or text == '' then
    return nil
  end
  return text
end

-- Forgets every undo and redo step; nothing happens before the engine is bound to the state.
local function forgetHistory()
  local engine = rawget(_G, 'voltariumSynth')
  local manager = engine and engine.undoRedoManager
  if manager then
    manager:ClearUndoStack()
  end
end

-- Sets the cables' opacity (0..255) in the engine and in the patch.
function session.setCableLevel(level)
  session.cableLevel = level
  synth.specialRequest(REQUEST_CABLE_OPACITY, nil, level)
end

function session.rename(name)
  session.name = name
  session.renamed = true
end

-- Takes the running patch as the saved one.
function session.markSaved()
  saved.text = comparable(session.engineText())
  saved.name, saved.cableLevel, saved.modified = session.name, session.cableLevel, false
  engineModified = false
  session.renamed = false
end

-- Marks the patch as not saved, whatever changed: its file no longer holds it (another program wrote it).
function session.markUnsaved()
  saved.modified = true
end

-- Whether the patch differs from the one last loaded or saved. With `engineMayHaveChanged` false the engine's
-- patch is not compared again (the caller knows it did not change since the last call).
function session.isModified(engineMayHaveChanged)
  if saved.text == nil then
    session.markSaved() -- nothing loaded yet: the patch the instance started with counts as saved
  end
  if engineMayHaveChanged ~= false then
    engineModified = comparable(session.engineText()) ~= saved.text
  end
  return saved.modified or session.name ~= saved.name or session.cableLevel ~= saved.cableLevel or engineModified
end

-- The patch as a file holds it: the engine's text with the name (`name`, else the patch's) and cable opacity. Nil and
-- why when there is none.
function session.fileText(name)
  local text = session.engineText()
  if text == nil then
    return nil, 'No patch is running.'
  end
  return entry.add(text, { name = name or session.name, cableLevel = session.cableLevel })
end

-- The patch as the host keeps it: also the file and what it was when last read or written, whether the patch had
-- unsaved changes and whether it was renamed since its file was saved.
function session.hostState()
  local text = session.engineText()
  if text == nil then
    return nil
  end
  local renamed, identity = nil, nil
  if session.file ~= nil then
    renamed, identity = session.renamed, session.identity
  end
  return entry.add(text, { name = session.name, cableLevel = session.cableLevel, file = session.file,
    factory = session.file == nil and session.factory or nil, identity = identity, modified = session.isModified(),
    renamed = renamed })
end

-- The file's name without its folder and its extension.
local function fileBaseName(path)
  return path:match('([^/]*)$'):sub(1, -#'.llon' - 1)
end

-- Loads a patch text. `defaults` gives the name (and file, with the identity it had when read, or the factory patch it
-- is) for a text whose
-- entry has none; with `restoring`, the file, its identity and the unsaved-changes mark of a host's state are taken
-- back too. Returns true and the loader's first warning (empty when none), or false and the loader's first message;
-- a patch that does not load changes nothing.
function session.load(text, defaults, restoring)
  defaults = defaults or {}
  -- The engine takes a text with nothing in it for a patch with nothing in it. Such a file is what a save cut
  -- short by a crash or a full disk leaves, not a patch anyone made: it is refused as a damaged one is.
  if type(text) ~= 'string' or not text:find('%S') then
    return false, session.EMPTY_FILE
  end
  local settings = entry.read(text) or {}
  local message, result = synth.specialRequestReturningString(REQUEST_LOAD_PATCH, text)
  if result == 0 then
    return false, (message ~= nil and message ~= '') and message or 'The patch could not be loaded.'
  end
  forgetHistory()
  -- A user's file goes by its file's name, the one the browser lists: a file renamed outside the program keeps the
  -- name it was given there, and Save does not move it back.
  session.name = (defaults.file and defaults.name) or settings.name or defaults.name or session.UNTITLED
  session.file = defaults.file
  session.identity = defaults.file and defaults.identity
  session.factory = defaults.factory or (restoring and settings.factory) or nil
  -- A host's state names the file that Save writes to: only an absolute path to a patch file (its extension in any
  -- case, as the browser lists it) is taken, so a project from elsewhere cannot make Save overwrite any other file.
  local restoredFile = restoring and settings.file
  if restoredFile and restoredFile:match('^/.+%.[lL][lL][oO][nN]$') and not restoredFile:find('%c') then
    session.file, session.identity = restoredFile, settings.identity
  end
  if settings.cableLevel then
    session.setCableLevel(settings.cableLevel)
  end
  session.markSaved()
  saved.modified = restoring and settings.modified or false
  if restoring and session.file then
    -- A state kept before this mark was: a name other than its file's is a rename not yet saved, as Save then took it.
    if settings.renamed == nil then
      session.renamed = settings.modified == true and session.name ~= fileBaseName(session.file)
    else
      session.renamed = settings.renamed
    end
  end
  return true, message or ''
end

-- An empty patch: the engine's own default rows with nothing added. The version line is the running patch's own,
-- so the engine reads it as one of its own patches.
function session.new()
  local running = session.engineText() or ''
  local version = running:match('\n  version = ("[^\n]*"),\n}')
    or '"{\\n  1,\\n  \\"Voltarium KX-4\\",\\n  \\"2.0.2\\",\\n}"'
  local ok, message = session.load('{\n  connections = {},\n  racks = {},\n  version = ' .. version .. ',\n}',
    { name = session.UNTITLED })
  if ok then
    session.setCableLevel(session.MAX_LEVEL)
    session.markSaved()
  end
  return ok, message
end

return session
