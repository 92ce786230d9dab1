-- The editor's own entry in a patch's text: the patch's name and the cables' opacity, and in the copy the host keeps
-- also the file the patch came from (or the factory patch, for one that has no file of the user's), what that file was
-- when the patch last read or wrote it (its identity), whether it had unsaved changes, whether it was renamed since
-- that file was saved and the editor's zoom. The engine writes and reads the rest of the text and passes over an entry
-- it does not know, so a patch file or a host's state carries the entry and loads all the same. The entry is the first
-- line inside the patch's outer braces, written and read only here:
--
--   {
--     kx4Editor = {cableLevel=128,modified=false,name="Acid Bass",},
--     connections = { ...

local M = {}

local KEY = 'kx4Editor'
local PREFIX = '{\n  ' .. KEY .. ' = {'

local ESCAPES = { ['\0'] = '\\000', ['\\'] = '\\\\', ['"'] = '\\"', ['\n'] = '\\n', ['\r'] = '\\r' }
local UNESCAPES = { ['\\'] = '\\', ['"'] = '"', n = '\n', r = '\r' }

local function quote(text)
  return '"' .. text:gsub('[%z\\"\n\r]', ESCAPES) .. '"'
end

-- The quoted string starting at `at`, and the position after it; nil when it is not a well-formed one.
local function readQuoted(text, at)
  local parts = {}
  local pos = at + 1
  while true do
    local plainEnd = text:find('[\\"]', pos)
    if plainEnd == nil then
      return nil
    end
    parts[#parts + 1] = text:sub(pos, plainEnd - 1)
    if text:sub(plainEnd, plainEnd) == '"' then
      return table.concat(parts), plainEnd + 1
    end
    local escaped = text:sub(plainEnd + 1, plainEnd + 1)
    if escaped == '0' and text:sub(plainEnd + 1, plainEnd + 3) == '000' then
      parts[#parts + 1] = '\0'
      pos = plainEnd + 4
    elseif UNESCAPES[escaped] then
      parts[#parts + 1] = UNESCAPES[escaped]
      pos = plainEnd + 2
    else
      return nil
    end
  end
end

-- The entry's fields that make sense; anything else in it is left out.
local function checked(fields)
  local settings = {}
  if type(fields.name) == 'string' then
    settings.name = fields.name
  end
  local level = fields.cableLevel
  if type(level) == 'number' and level >= 0 and level <= 255 and level == math.floor(level) then
    settings.cableLevel = level
  end
  if type(fields.file) == 'string' and fields.file ~= '' then
    settings.file = fields.file
  end
  if type(fields.factory) == 'string' and fields.factory ~= '' then
    settings.factory = fields.factory
  end
  if type(fields.identity) == 'string' and fields.identity ~= '' then
    settings.identity = fields.identity
  end
  if type(fields.modified) == 'boolean' then
    settings.modified = fields.modified
  end
  if type(fields.renamed) == 'boolean' then
    settings.renamed = fields.renamed
  end
  local zoom = fields.zoom
  if type(zoom) == 'number' and zoom >= 0.25 and zoom <= 4 then
    settings.zoom = zoom
  end
  return settings
end

-- The settings the text's entry holds (name, cableLevel, factory, file, identity, modified, renamed, zoom; each may
-- be missing), or nil when the text has no entry or a damaged one.
function M.read(text)
  if type(text) ~= 'string' or text:sub(1, #PREFIX) ~= PREFIX then
    return nil
  end
  local fields = {}
  local pos = #PREFIX + 1
  while text:sub(pos, pos) ~= '}' do
    local key, afterKey = text:match('^([%a_][%w_]*)=()', pos)
    if key == nil then
      return nil
    end
    local value
    if text:sub(afterKey, afterKey) == '"' then
      value, pos = readQuoted(text, afterKey)
    else
      local word, afterWord = text:match('^([%w%.%-%+]+)()', afterKey)
      if word == 'true' or word == 'false' then
        value = word == 'true'
      elseif word ~= nil then
        value = tonumber(word)
      end
      pos = afterWord
    end
    if value == nil or text:sub(pos, pos) ~= ',' then
      return nil
    end
    fields[key] = value
    pos = pos + 1
  end
  return checked(fields)
end

-- The text without its entry (the text itself when it has none).
function M.strip(text)
  if M.read(text) == nil then
    return text
  end
  local lineEnd = text:find('\n', #PREFIX + 1, true)
  return '{' .. text:sub(lineEnd)
end

-- The patch text with an entry holding `settings` (name, cableLevel, and optionally factory, file, identity, modified,
-- renamed and the editor's zoom) in place of any entry it had.
function M.add(text, settings)
  local fields = { 'cableLevel=' .. string.format('%d', settings.cableLevel) }
  if settings.factory then
    fields[#fields + 1] = 'factory=' .. quote(settings.factory)
  end
  if settings.file then
    fields[#fields + 1] = 'file=' .. quote(settings.file)
  end
  if settings.identity then
    fields[#fields + 1] = 'identity=' .. quote(settings.identity)
  end
  if settings.modified ~= nil then
    fields[#fields + 1] = 'modified=' .. tostring(settings.modified)
  end
  fields[#fields + 1] = 'name=' .. quote(settings.name)
  if settings.renamed ~= nil then
    fields[#fields + 1] = 'renamed=' .. tostring(settings.renamed)
  end
  if settings.zoom then
    fields[#fields + 1] = 'zoom=' .. string.format('%.2f', settings.zoom)
  end
  local rest = M.strip(text):gsub('^{\n?', '', 1)
  return PREFIX .. table.concat(fields, ',') .. ',},\n' .. rest
end

return M
