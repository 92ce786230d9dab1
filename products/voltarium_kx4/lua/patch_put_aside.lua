-- The files a save put aside. A save that replaces a file another program wrote meanwhile puts that file under a
-- hidden name beside it (".replaced-" and twelve letters) until it gives it its name back; a crash or a disk gone
-- bad between the two leaves it there, and no later save removes it. At the standalone's start each one in the
-- user's patch folders is named, on the terminal and in a box that offers to open it (as a patch without a file, to
-- look at it or save it elsewhere), to remove it, or to keep it where it lies (it is named again at the next start).

local folders = require 'patch_folders'
local session = require 'patch_session'
local Recovery = require 'patch_recovery'

local PutAside = {}
PutAside.__index = PutAside

PutAside.TITLE = 'File Put Aside'
-- The name of a patch opened from such a file when its text names none.
PutAside.NAME = 'Put Aside'

-- ui: askAboutPutAside(title, message) -> 'open', 'remove' or 'keep'; tell(title, message). `commands` are the
-- patch commands (patch_commands.lua), which ask before unsaved changes are lost.
function PutAside.new(ui, commands)
  return setmetatable({ ui = ui, commands = commands, offered = false }, PutAside)
end

local function question(file)
  return 'A save that could not finish put aside a file another program had written:\n"' .. session.shown(file.path) ..
    '"\nLast changed: ' .. Recovery.whenText(file.modified, os.time()) .. '\n\nOpen it as a patch, remove it, or ' ..
    'keep it where it lies?'
end

-- Names each file once, the first time it is called; opening one ends the round (the others are named again at the
-- next start).
function PutAside:offer()
  if self.offered then
    return
  end
  self.offered = true
  local found = orx.displacedFiles(folders.userFolder())
  if found == nil or #found == 0 then
    return
  end
  for _, file in ipairs(found) do
    io.stdout:write('patches: a save put aside "', file.path, '"\n')
  end
  for _, file in ipairs(found) do
    local answer = self.ui.askAboutPutAside(PutAside.TITLE, question(file))
    if answer == 'open' then
      local text, why = orx.readFile(file.path)
      if text == nil then
        self.ui.tell(PutAside.TITLE, 'The file "' .. session.shown(file.path) .. '" could not be read:\n' ..
          tostring(why))
      elseif self.commands:mayDiscard() then
        self.commands:loadText(text, PutAside.NAME, nil)
        return
      end
    elseif answer == 'remove' then
      local removed, why = orx.removeDisplacedFile(file.path)
      if not removed then
        self.ui.tell(PutAside.TITLE, 'The file "' .. session.shown(file.path) .. '" could not be removed:\n' ..
          tostring(why))
      end
    end
  end
end

return PutAside
