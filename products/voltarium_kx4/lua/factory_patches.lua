-- The factory patches of this build: text files in the data folder "Patches/Synth" or "Patches/Effect", listed in
-- the order a menu shows them, Init first.

local M = {}

local SYNTH = { 'Init', 'Bass', 'Pad', 'Sequence' }
local EFFECT = { 'Init', 'Delay', 'Filter' }

-- The names of this build's factory patches, Init first.
function M.names()
  return BUILD_TYPE == 'effect' and EFFECT or SYNTH
end

-- The folder of this build's factory patches.
function M.folder()
  return callbacks.getDataPath('Patches') .. '/' .. (BUILD_TYPE == 'effect' and 'Effect' or 'Synth')
end

-- The file of the named factory patch.
function M.path(name)
  return M.folder() .. '/' .. name .. '.llon'
end

return M
