-- Where patches are kept: the build's factory patches in the product's data folder (read only) and the user's
-- own in the user's data folder, $XDG_DATA_HOME/Orrexa/Voltarium KX-4/Patches (~/.local/share/... without it).
-- Patch files are Llon text with the extension ".llon", in any case of its letters.

local factoryPatches = require 'factory_patches'

local M = {
  EXTENSION = '.llon',
  PATTERN = '*.llon',
}

-- The user's patch folder.
function M.userFolder()
  local base = os.getenv('XDG_DATA_HOME')
  if base == nil or base:sub(1, 1) ~= '/' then
    base = (os.getenv('HOME') or '') .. '/.local/share'
  end
  return base .. '/Orrexa/Voltarium KX-4/Patches'
end

-- The file's name without its folder and without the patch extension.
function M.baseName(path)
  local name = path:match('([^/]*)$')
  if name:sub(-#M.EXTENSION):lower() == M.EXTENSION then
    name = name:sub(1, -#M.EXTENSION - 1)
  end
  return name
end

-- A file name for a patch name: no folder separators or control characters, no leading dot, never empty.
function M.fileNameFor(name)
  local safe = name:gsub('[%c/\\]', '-'):gsub('^[%s%.]+', ''):gsub('%s+$', '')
  if safe == '' then
    safe = 'Patch'
  end
  return safe .. M.EXTENSION
end

-- The path with the patch extension, added when it has none.
function M.withExtension(path)
  if path:sub(-#M.EXTENSION):lower() == M.EXTENSION then
    return path
  end
  return path .. M.EXTENSION
end

-- Folders (and entries of them) that could not be read, by path: each is said once for as long as the scripts
-- run, not at every Open.
local saidUnreadable = {}

local function sayUnreadable(path, why)
  if saidUnreadable[path] then
    return
  end
  saidUnreadable[path] = true
  io.stdout:write('patches: "', path, '" could not be read (', tostring(why), '); no patches in it are listed\n')
end

-- One look into `folder`, the browser's rows for it once it is opened: { folders = { { name, path } },
-- patches = { { name, path, missing } }, unreadable = { { name, why } } }, each in the order both file dialogs list
-- names in; names and paths hold the file system's bytes, UTF-8 or not. A patch file that links to nothing is
-- listed with `missing` true. A folder that does not exist is empty. Nil and
-- why for a folder that cannot be read. Only this folder is read: what lies below is read when the browser opens
-- it, so a link to a big tree costs nothing until then.
function M.list(folder)
  local listing, why = orx.listFolder(folder, M.PATTERN)
  if listing == nil then
    sayUnreadable(folder, why)
    return nil, why
  end
  local result = { folders = {}, patches = {}, unreadable = {} }
  for _, name in ipairs(listing.folders) do
    result.folders[#result.folders + 1] = { name = name, path = folder .. '/' .. name }
  end
  for _, entry in ipairs(listing.unreadable) do
    sayUnreadable(folder .. '/' .. entry.name, entry.why)
    result.unreadable[#result.unreadable + 1] = { name = entry.name, why = entry.why }
  end
  local missing = {}
  for _, file in ipairs(listing.missing or {}) do
    missing[file] = true
  end
  for _, file in ipairs(listing.files) do
    result.patches[#result.patches + 1] = { name = M.baseName(file), path = folder .. '/' .. file,
      missing = missing[file] }
  end
  return result
end

-- The patches to browse: a list of sections { title, path, patches = { { name, path } }, folders, unreadable },
-- the factory patches first in their menu order, then what the user's folder holds (as `list` gives it: its
-- folders are read when opened). When the user's folder cannot be read, `why` says why.
function M.sections()
  local factory = { title = 'Factory', patches = {}, folders = {}, unreadable = {} }
  for _, name in ipairs(factoryPatches.names()) do
    factory.patches[#factory.patches + 1] = { name = name, path = factoryPatches.path(name) }
  end
  local user = { title = 'My Patches', path = M.userFolder(), patches = {}, folders = {}, unreadable = {} }
  local listing, why = M.list(user.path)
  if listing then
    user.patches, user.folders, user.unreadable = listing.patches, listing.folders, listing.unreadable
  else
    user.why = why
  end
  return { factory, user }
end

-- Whether both paths lead to one file, as the file system says (a link, a folder linked to its parent, a name in
-- other letter case where the folder does not tell case apart). False when either does not exist, and it may be
-- false for one file where the file system's ids are not stable: nothing is removed on its word.
function M.sameFile(a, b)
  local first, second = orx.fileInfo(a), orx.fileInfo(b)
  return first ~= nil and second ~= nil and first.id ~= nil and first.id == second.id
end

-- The file's text, or nil and why not. The path's bytes reach the system as they are: a file `list` gave opens
-- even when its name is not UTF-8 (io.open would make it so, and name another file).
function M.read(path)
  return orx.readFile(path)
end

-- Writes the text to the file, or through a link to the file it leads to, as one save (orx.savePatch): whatever
-- fails, the file holds its old text or the new one whole. Missing folders are made. Returns true, or nil and why
-- not.
function M.write(path, text)
  local outcome = orx.savePatch({ intent = 'save', path = path, text = text })
  if not outcome.saved then
    return nil, outcome.message
  end
  return true
end

return M
