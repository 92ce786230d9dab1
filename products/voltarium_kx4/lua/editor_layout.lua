-- Where the editor's parts sit, in the editor's own pixels. Pure arithmetic on the editor's size, so that the
-- painting, the mouse handling and the placing of the native views all read one answer.
--
--   +---------------------------------------------+
--   | top bar: menu, undo, redo, name, cables     |
--   +------------------------------+--------------+
--   |                              | modules panel|
--   | rack (scrolls)               |  header      |
--   |                              | cat. | tiles |
--   +------------------------------+              |
--   | on-screen keyboard           |              |
--   +------------------------------+--------------+
--
-- The modules panel takes its column only while it is open; the rack has the whole width otherwise. The keyboard
-- strip is there only in a build whose patches have an on-screen keyboard (keyboardHeight 0 otherwise).
--
-- Below the smallest size every control of the bar, the keyboard with its octave buttons and a rack that scrolls
-- still fit; a window made smaller than that shows the editor cut off at its right and bottom, laid out whole.

local layout = {
  topBarHeight = 40,
  panelWidth = 420,
  panelHeaderHeight = 44,
  categoryWidth = 150,
  minWidth = 800,
  minHeight = 500,
}

local function rect(x, y, w, h)
  return { x = x, y = y, w = math.max(w, 0), h = math.max(h, 0) }
end

function layout.contains(r, x, y)
  return r ~= nil and x >= r.x and y >= r.y and x < r.x + r.w and y < r.y + r.h
end

-- The rectangles of the editor's parts for a window of width × height, with the modules panel open or not and a
-- keyboard strip of that height (nil or 0: none).
function layout.compute(width, height, panelOpen, keyboardHeight)
  width, height = math.max(width, layout.minWidth), math.max(height, layout.minHeight)
  local parts = {}
  local top = layout.topBarHeight
  parts.topBar = rect(0, 0, width, top)
  local panelWidth = panelOpen and math.min(layout.panelWidth, width) or 0
  local keys = math.min(keyboardHeight or 0, math.max(height - top, 0))
  parts.rack = rect(0, top, width - panelWidth, height - top - keys)
  if keys > 0 then
    parts.keyboard = rect(0, height - keys, width - panelWidth, keys)
  end
  if panelOpen then
    local x = width - panelWidth
    local bodyTop = top + layout.panelHeaderHeight
    parts.panel = rect(x, top, panelWidth, height - top)
    parts.panelHeader = rect(x, top, panelWidth, layout.panelHeaderHeight)
    parts.categories = rect(x, bodyTop, layout.categoryWidth, height - bodyTop)
    parts.tiles = rect(x + layout.categoryWidth, bodyTop, panelWidth - layout.categoryWidth, height - bodyTop)
  end
  return parts
end

return layout
