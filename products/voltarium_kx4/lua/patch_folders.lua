-- Where patches are kept: the build's factory patches in the product's data folder (read only) and the user's
-- own in the user's data folder, $XDG_DATA_HOME/Orrexa/Voltarium KX-4/Patches (~/.local/share/... without it).
-- Patch files are Llon text with the extension ".llon".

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

-- Folders that could not be read, by path: each is said once for as long as the scripts run.
local saidUnreadable = {}

local function sayUnreadable(path, why)
  if saidUnreadable[path] then
    return
  end
  saidUnreadable[path] = true
  io.stdout:write('patches: the folder "', path, '" could not be read (', tostring(why),
    '); the patches in it are not listed\n')
end

-- The patches and folders in `folder`, each by name, and so on down: { name, path, patches = { { name, path } },
-- folders = { ... } }. A folder that cannot be read is said and left out; one that leads back into a folder it is
-- inside (a link) is left out, as its patches are listed already. `inside` holds the folders on the way down.
-- Nil and why for a folder that cannot be read.
local function scan(folder, name, inside)
  local listing, why = orx.listFolder(folder, M.PATTERN)
  if listing == nil then
    return nil, why
  end
  if listing.id ~= '' and inside[listing.id] then
    return nil
  end
  inside[listing.id] = true
  local node = { name = name, path = folder, patches = {}, folders = {} }
  for _, entry in ipairs(listing.unreadable) do
    sayUnreadable(folder .. '/' .. entry.name, entry.why)
  end
  for _, sub in ipairs(listing.folders) do
    local path = folder .. '/' .. sub
    local child, subWhy = scan(path, sub, inside)
    if child then
      node.folders[#node.folders + 1] = child
    elseif subWhy then
      sayUnreadable(path, subWhy)
    end
  end
  for _, file in ipairs(listing.files) do
    node.patches[#node.patches + 1] = { name = M.baseName(file), path = folder .. '/' .. file }
  end
  inside[listing.id] = nil
  return node
end

-- The patches to browse: a list of sections { title, patches = { { name, path } }, folders }, the factory patches
-- first in their menu order, then the user's, with the folders the Save dialog made among them (each a table as
-- `scan` gives). A user's folder that cannot be read has `unreadable` set.
function M.sections()
  local factory = { title = 'Factory', patches = {}, folders = {} }
  for _, name in ipairs(factoryPatches.names()) do
    factory.patches[#factory.patches + 1] = { name = name, path = factoryPatches.path(name) }
  end
  local user = { title = 'My Patches', patches = {}, folders = {} }
  local folder = M.userFolder()
  local tree, why = scan(folder, user.title, {})
  if tree then
    user.patches, user.folders = tree.patches, tree.folders
  else
    sayUnreadable(folder, why)
    user.unreadable = true
  end
  return { factory, user }
end

function M.exists(path)
  local file = io.open(path, 'rb')
  if file then
    file:close()
    return true
  end
  return false
end

-- The file's text, or nil and why not.
function M.read(path)
  local file, why = io.open(path, 'rb')
  if file == nil then
    return nil, why
  end
  local text = file:read('*a')
  file:close()
  return text
end

-- Writes the text to the file through a temporary file beside it, so a failed write never leaves a half-written
-- patch in place of a good one. Returns true, or nil and why not.
function M.write(path, text)
  local folder = path:match('^(.*)/[^/]*$')
  if folder and folder ~= '' then
    local made, why = orx.createFolder(folder)
    if not made then
      return nil, why
    end
  end
  local temporary = path .. '.saving'
  local file, why = io.open(temporary, 'wb')
  if file == nil then
    return nil, why
  end
  local written, writeError = file:write(text)
  local closed, closeError = file:close()
  if not written or not closed then
    os.remove(temporary)
    return nil, writeError or closeError
  end
  local renamed, renameError = os.rename(temporary, path)
  if not renamed then
    os.remove(temporary)
    return nil, renameError
  end
  return true
end

return M
