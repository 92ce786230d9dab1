-- The standalone program's copy of a patch's unsaved changes, so that a program killed, crashed or cut from power
-- loses at most the last few seconds of work. While the patch has unsaved changes, a copy of it as the host keeps
-- it (its name, its file, and that it has unsaved changes and was perhaps renamed) is written a few seconds after
-- each change, and at once when the program is told to end without asking (a signal). The next start offers a copy
-- that a program which ended left, saying when its last change was and which file it has; Restore opens it as the
-- unsaved patch it was, Discard removes it.
--
-- A patch without unsaved changes keeps no copy: a Save, a Discard (another patch opened, the question before
-- quitting answered) removes it. Each running program keeps one copy of its own and never touches another live
-- program's; the program (recovery_library.h) writes the copies, private to the user, names them and holds their
-- locks. A plug-in's patch is kept by its host: there the program's table is missing and nothing here writes
-- anything.

local session = require 'patch_session'
local entry = require 'patch_entry'

local Recovery = {}
Recovery.__index = Recovery

-- Seconds from a change to its copy: a burst of changes (a knob turned) makes one write, not one per step.
Recovery.DELAY = 2
-- Seconds between two looks at the patch while it has unsaved changes. With the delay, a crash or a power cut
-- costs the changes of the last three seconds at most.
Recovery.LOOK_EVERY = 1
Recovery.TITLE = 'Unsaved Changes'

-- ui: tell(title, message); changed() after a copy was restored.
function Recovery.new(ui)
  return setmetatable({
    ui = ui,
    offered = false,
    copy = nil, -- this program's copy, once it has one
    onDisk = false, -- whether the copy is there now
    kept = nil, -- the text the copy holds (or held when it was given up)
    changedAt = nil, -- when the patch was first seen differing from `kept`
    nextLook = 0,
    ending = false, -- told to end without asking: the copy stays, whatever happens after
  }, Recovery)
end

-- The program's functions, or nil in a plug-in.
local function places()
  return rawget(_G, 'standaloneRecovery')
end

local function say(line)
  io.stdout:write('editor: ', line, '\n')
end

-- Writes the text as this program's copy; true once it is on the disk. The program says on the terminal why not.
function Recovery:write(text)
  local path = places().write(text)
  if path == nil then
    self.changedAt = nil -- tried again a while later
    return false
  end
  self.copy, self.onDisk, self.kept, self.changedAt = path, true, text, nil
  return true
end

local MONTHS = { 'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December' }

-- When a copy was written (seconds since 1970), said as of `now` in local time: "today at 14:05", "yesterday at
-- 23:59", "3 June at 09:12", and with its year when that is not this one.
function Recovery.whenText(written, now)
  local at = os.date('*t', written)
  local today = os.date('*t', now)
  local yesterday = os.date('*t', os.time { year = today.year, month = today.month, day = today.day - 1, hour = 12 })
  local function isDay(day)
    return at.year == day.year and at.month == day.month and at.day == day.day
  end
  local time = string.format('%02d:%02d', at.hour, at.min)
  if isDay(today) then
    return 'today at ' .. time
  elseif isDay(yesterday) then
    return 'yesterday at ' .. time
  elseif at.year == today.year then
    return string.format('%d %s at %s', at.day, MONTHS[at.month], time)
  end
  return string.format('%d %s %d at %s', at.day, MONTHS[at.month], at.year, time)
end

-- The question for a copy: which patch, when its last change was copied, and its file, so that two copies of one
-- patch (two programs that both ran "Init") can be told apart.
local function offerText(text, written)
  local settings = entry.read(text) or {}
  local name = settings.name or session.UNTITLED
  local file = settings.file and session.shown(settings.file)
    or settings.factory and ('none: a change of the factory patch "' .. session.shown(settings.factory) .. '"')
    or 'none, never saved'
  return name, 'The patch "' .. session.shown(name) .. '" had unsaved changes when the program ended.\n' ..
    'Last change: ' .. Recovery.whenText(written, os.time()) .. '\nFile: ' .. file .. '\n\nRestore them?'
end

-- Removes this program's copy, unless the program is ending without asking.
function Recovery:removeCopy()
  if self.ending or not self.onDisk then
    return
  end
  local removed, why = places().remove(self.copy)
  if removed then
    self.onDisk, self.kept, self.changedAt = false, nil, nil
  else
    say('the copy of the unsaved changes "' .. self.copy .. '" could not be removed: ' .. tostring(why))
  end
end

-- After the patch changed hands (loaded, saved, new, renamed): one without unsaved changes keeps no copy, and a
-- change is looked at without waiting.
function Recovery:settled()
  if places() == nil then
    return
  end
  if not session.isModified() then
    self:removeCopy()
  end
  self.nextLook = 0
end

-- Offers the copies that programs which ended left, one by one, until one is restored or none is left.
function Recovery:offer()
  local p = places()
  local path, written = p.takeLeftCopy()
  while path ~= nil do
    local text, why = orx.readFile(path)
    if text == nil then
      say('the copy of unsaved changes "' .. path .. '" could not be read: ' .. tostring(why))
    elseif not text:find('%S') then
      p.remove(path) -- holds nothing to restore
    else
      local name, question = offerText(text, written)
      local answer = p.ask(Recovery.TITLE, question)
      if answer == nil then
        return -- the program is ending: the copy stays for the next start
      elseif answer == 'discard' then
        p.remove(path)
      else
        local ok, message = session.load(text, {}, true)
        if ok then
          -- Its text is this program's copy before the one it came from goes, so no moment holds neither.
          if self:write(session.hostState() or text) then
            p.remove(path)
          end
          self.ui.changed()
          if message ~= '' then
            self.ui.tell(Recovery.TITLE, 'The patch "' .. session.shown(name) .. '" was restored with a warning:\n' ..
              message)
          end
          return
        end
        self.ui.tell(Recovery.TITLE, 'The unsaved changes of the patch "' .. session.shown(name) ..
          '" could not be restored:\n' .. message .. '\nThey stay in "' .. path .. '" and are offered again at the ' ..
          'next start.')
      end
    end
    path, written = p.takeLeftCopy()
  end
end

-- From the editor's timer: the first call offers what ended programs left; later ones keep the copy up to date.
function Recovery:tick()
  local p = places()
  if p == nil or self.busy then
    return
  end
  self.busy = true
  local ok, why = pcall(function()
    if not self.offered then
      self.offered = true
      self:offer()
      return
    end
    local now = p.now()
    if now < self.nextLook then
      return
    end
    self.nextLook = now + Recovery.LOOK_EVERY
    if not session.isModified(false) then
      self:removeCopy()
      self.changedAt = nil
      return
    end
    local text = session.hostState()
    if text == nil or text == self.kept then
      self.changedAt = nil
      return
    end
    self.changedAt = self.changedAt or now
    if now - self.changedAt >= Recovery.DELAY then
      self:write(text)
    end
  end)
  self.busy = false
  if not ok then
    error(why, 0)
  end
end

-- The program ends without asking: the changes go into the copy now, and the copy stays.
function Recovery:keepNow()
  if places() == nil then
    return
  end
  if session.isModified() then
    local text = session.hostState()
    if text ~= nil and text ~= self.kept then
      self:write(text)
    end
  else
    self:removeCopy()
  end
  self.ending = true
end

-- The user agreed to lose the changes (the question before quitting): the copy goes, and the changes as they are
-- now are not copied again.
function Recovery:discard()
  if places() == nil then
    return
  end
  self:removeCopy()
  self.kept, self.changedAt = session.hostState(), nil
end

return Recovery
