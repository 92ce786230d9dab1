-- The editor's colours and fonts. They follow the look the host publishes for the scripts (the global `look`),
-- so the editor's own surfaces sit with the rack's panels, menus and scroll bars; fixed values stand in where the
-- host publishes none.

local theme = {}

local published = rawget(_G, 'look')
local function lookColour(name, fallback)
  local colours = published and published.colors
  local value = colours and colours[name]
  return type(value) == 'number' and value or fallback
end

theme.colours = {
  window = 0x1E1F20FF,
  bar = lookColour('dropDownMenuBackground', 0x3B3D3EFF),
  barEdge = 0x151616FF,
  text = lookColour('dropDownMenuText', 0xDFDFDFFF),
  dimText = 0x8E9194FF,
  disabledText = 0x5F6265FF,
  button = 0x4A4D4FFF,
  buttonHover = 0x56595CFF,
  buttonHeld = 0x606366FF,
  accent = lookColour('darkSelection', 0x3D78ACFF),
  accentHeld = 0x5A90C0FF,
  panel = lookColour('darkTreeViewBackground', 0x3F4141FF),
  panelText = lookColour('darkTreeViewText', 0xDFDFDFFF),
  selectedText = lookColour('darkTreeViewSelectedText', 0xFFFFFFFF),
  tile = 0x343637FF,
  tileEdge = 0x55585AFF,
  warning = 0xE8A33DFF,
  scrollThumb = lookColour('rackScrollbarThumb', 0x3D78ACFF),
  scrollBackground = lookColour('rackScrollbarBackground', 0x2D2D2DFF),
}

theme.scrollbarWidth = (published and published.sizes and published.sizes.scrollbarWidth) or 10

local fonts = {}

-- A font from the product's font folder at a size in points, made once per name; nil when no font can be made
-- (the editor then draws no text rather than fail to paint).
local function make(file, points)
  local gui = rawget(_G, 'platformGUI')
  if gui == nil then
    return nil
  end
  local ok, font = false, nil
  if callbacks and callbacks.getDataPath and gui.createFontInPoints then
    ok, font = pcall(function()
      return gui.createFontInPoints(callbacks.getDataPath('Fonts') .. '/' .. file, points)
    end)
  end
  if not ok and gui.createFont then
    ok, font = pcall(gui.createFont, nil, 0, points * 4 / 3)
  end
  return ok and font or nil
end

local function lookFont(name, fallback)
  local names = published and published.fonts
  return (names and names[name]) or fallback
end

local fontFiles = {
  regular = { lookFont('treeViewItem', 'Roboto-Droid-Regular.ttf'), 10 },
  medium = { lookFont('treeViewSection', 'Roboto-Droid-Medium.ttf'), 10 },
  title = { lookFont('moduleDisplay', 'Roboto-Droid-Medium.ttf'), 12 },
  small = { lookFont('treeViewItem', 'Roboto-Droid-Regular.ttf'), 8.5 },
}

-- 'regular', 'medium', 'title' or 'small'.
function theme.font(name)
  if fonts[name] == nil then
    local spec = fontFiles[name] or fontFiles.regular
    fonts[name] = make(spec[1], spec[2]) or false
  end
  return fonts[name] or nil
end

return theme
