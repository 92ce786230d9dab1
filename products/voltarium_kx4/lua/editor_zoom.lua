-- The editor's zoom: the factor its own pixels are drawn at, relative to the scale the host or the desktop gives
-- (1 is "100 %"). The steps are the ones musicians know from other editors; a stored or asked factor between two
-- steps is taken to the nearest. Plug-ins keep the last zoom chosen as the user's default for new instances, in
-- one line of the user's configuration folder; the standalone program keeps its own with its window.

local M = {
  STEPS = { 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2 },
  DEFAULT = 1,
  factor = nil, -- the instance's zoom once known (the editor's, or a host's restored state)
  pending = nil, -- a zoom restored with a host's state, for the editor to take at its next tick
  size = nil, -- the editor's last size in its own pixels, { width, height }
}

-- The step nearest to `factor`; the default for anything that is not a positive number.
function M.nearest(factor)
  if type(factor) ~= 'number' or not (factor > 0) or factor == math.huge then
    return M.DEFAULT
  end
  local best = M.STEPS[1]
  for _, step in ipairs(M.STEPS) do
    if math.abs(step - factor) < math.abs(best - factor) then
      best = step
    end
  end
  return best
end

-- The step `direction` steps (+1 larger, -1 smaller) from the step nearest to `factor`, kept inside the steps.
function M.step(factor, direction)
  local current = M.nearest(factor)
  for i, step in ipairs(M.STEPS) do
    if step == current then
      return M.STEPS[math.max(1, math.min(#M.STEPS, i + direction))]
    end
  end
  return current
end

-- The zoom as the menu shows it: "125 %".
function M.label(factor)
  return string.format('%d %%', math.floor(factor * 100 + 0.5))
end

-- The file that keeps a plug-in user's default zoom.
function M.defaultFile()
  local base = os.getenv('XDG_CONFIG_HOME')
  if base == nil or base:sub(1, 1) ~= '/' then
    base = (os.getenv('HOME') or '') .. '/.config'
  end
  return base .. '/Orrexa/Voltarium KX-4/Settings/Plug-in Zoom'
end

-- The user's default zoom: the file's number taken to a step; the default when there is no usable file.
function M.readDefault()
  local read = rawget(_G, 'orx') and orx.readFile
  local text = read and read(M.defaultFile())
  return M.nearest(tonumber(type(text) == 'string' and text:match('^%s*([%d%.]+)%s*$') or nil))
end

-- Keeps `factor` as the user's default; a failure is told on the output and changes nothing else.
function M.writeDefault(factor)
  local save = rawget(_G, 'orx') and orx.saveFile
  if not save then
    return
  end
  local ok, why = save(M.defaultFile(), string.format('%.2f\n', M.nearest(factor)))
  if not ok then
    io.stdout:write('editor: the default zoom could not be kept: ', tostring(why), '\n')
  end
end

-- Takes a zoom kept with a host's state as the instance's; an open editor takes it at its next tick.
function M.restore(factor)
  M.factor = M.nearest(factor)
  M.pending = M.factor
end

-- The instance's zoom: the one it has, else (a plug-in's first) the user's default; 1 in the standalone program,
-- which sets its own.
function M.current()
  if M.factor == nil then
    M.factor = rawget(_G, 'ORX_IS_STANDALONE') == true and M.DEFAULT or M.readDefault()
  end
  return M.factor
end

return M
