-- A stand-in editor for the dialog tests: a click anywhere opens a modal dialog that stays open until the host
-- closes the editor or the plug-in.
callbacks = callbacks or {}

local DIALOG = [[
callbacks = callbacks or {}
local font = platformGUI.createFont()
function callbacks.initModalDialog(text) return 260, 110 end
function callbacks.windowSizeChanged(w, h) end
function callbacks.onPaint()
  local l = { 1250, 0, 0, 260, 110, 0x3B3D3EFF,
              1405, 14, 14, 232, 24, 'Waiting for the host', 0xDFDFDFFF, font, 'left' }
  l.n = #l
  return l
end
]]

function callbacks.onPaint()
  local w, h = platformGUI.getComponentSize()
  local l = { 1250, 0, 0, w, h, 0x1E2022FF, 1250, 0, 0, w, 28, 0x3B3D3EFF }
  l.n = #l
  return l
end

function callbacks.onMouseDown()
  dialogAnswer = platformGUI.showModalDialog(DIALOG, 'from the editor')
end
