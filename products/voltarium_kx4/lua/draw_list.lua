-- Drawing lists for callbacks.onPaint: a flat array of operation codes and their operands, with the count in
-- field n. The methods below write one operation each, so that the editor's painting code reads as drawing.
--
-- Colours are packed 0xRRGGBBAA numbers throughout.

local DrawList = {}
DrawList.__index = DrawList

local FILL_RECT = 1250
local FILL_ROUNDED_RECT = 1260
local DRAW_LINE = 1100
local DRAW_ROUNDED_RECT = 210
local DRAW_IMAGE_FITTED = 1305
local TEXT_IN_BOX = 1405
local TEXT_SHRUNK_TO_BOX = 1410
local PUSH_CLIP = 2000
local RESTORE_CLIP = 2001
local CLIP_TO_RECT = 2010

function DrawList.new()
  return setmetatable({ n = 0 }, DrawList)
end

local function add(list, ...)
  local count = select('#', ...)
  local n = list.n
  for i = 1, count do
    list[n + i] = (select(i, ...))
  end
  list.n = n + count
end

-- The red, green, blue and alpha bytes of a packed colour, for the operations that take them one by one.
local function components(colour)
  local value = colour % 4294967296
  local r = math.floor(value / 16777216) % 256
  local g = math.floor(value / 65536) % 256
  local b = math.floor(value / 256) % 256
  return r, g, b, value % 256
end

function DrawList:fillRect(x, y, w, h, colour)
  add(self, FILL_RECT, x, y, w, h, colour)
end

function DrawList:fillRoundedRect(x, y, w, h, colour, corner)
  add(self, FILL_ROUNDED_RECT, x, y, w, h, colour, corner)
end

-- An outline `thickness` wide, inside the rectangle.
function DrawList:drawRoundedRect(x, y, w, h, colour, thickness, corner)
  local r, g, b, a = components(colour)
  add(self, DRAW_ROUNDED_RECT, x, y, w, h, r, g, b, a, thickness, corner)
end

function DrawList:line(x1, y1, x2, y2, colour, thickness)
  add(self, DRAW_LINE, x1, y1, x2, y2, colour, thickness or 1)
end

-- One line of text centred vertically in the box; justify is 'left', 'center' or 'right'.
function DrawList:text(x, y, w, h, text, colour, font, justify)
  if font then
    add(self, TEXT_IN_BOX, x, y, w, h, text, colour, font, justify or 'left')
  end
end

-- As text, made narrower when it would not fit the box.
function DrawList:fittedText(x, y, w, h, text, colour, font, justify)
  if font then
    add(self, TEXT_SHRUNK_TO_BOX, x, y, w, h, text, colour, font, justify or 'left')
  end
end

-- The image scaled into the box with its proportions kept, centred along the spare direction.
function DrawList:image(x, y, w, h, image, opacity)
  if image then
    add(self, DRAW_IMAGE_FITTED, x, y, w, h, image, opacity or 1)
  end
end

-- Drawing between clipTo and endClip stays inside the rectangle.
function DrawList:clipTo(x, y, w, h)
  add(self, PUSH_CLIP, CLIP_TO_RECT, x, y, w, h)
end

function DrawList:endClip()
  add(self, RESTORE_CLIP)
end

DrawList.components = components

return DrawList
