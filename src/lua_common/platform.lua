-- What the shared scripts need to know about the system they run on.
local platform = {
  name = 'linux',
  pathSeparator = package.config:sub(1, 1),
}

-- Joins path parts with the system's separator.
function platform.join(...)
  return table.concat({ ... }, platform.pathSeparator)
end

return platform
