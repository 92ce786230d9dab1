-- The keys a desktop program answers: New, Open, Save, Save As and Quit, as the Patch menu has them, and Undo and
-- Redo, as the top bar's buttons. The standalone program answers them; a plug-in's editor leaves every key to its
-- host. A text field with the keyboard keeps its own keys (Ctrl+Z undoes its typing): only those it leaves come here.

local M = {}

-- Each key: the command it runs, the letter, whether Shift is held with Ctrl, and the text the menu shows for it.
-- A command's first key is the one the menu shows.
M.keys = {
  { command = 'new', key = 'n', label = 'Ctrl+N' },
  { command = 'open', key = 'o', label = 'Ctrl+O' },
  { command = 'save', key = 's', label = 'Ctrl+S' },
  { command = 'saveAs', key = 's', shift = true, label = 'Ctrl+Shift+S' },
  { command = 'quit', key = 'q', label = 'Ctrl+Q' },
  { command = 'undo', key = 'z', label = 'Ctrl+Z' },
  { command = 'redo', key = 'z', shift = true, label = 'Ctrl+Shift+Z' },
  { command = 'redo', key = 'y', label = 'Ctrl+Y' },
}

-- The command of a key as the editor hears it (the key's name, and whether Shift, Ctrl and Alt are held); nil for a
-- key that runs none. The letter counts in either case: with Shift held it comes as a capital.
function M.commandOf(key, shift, ctrl, alt)
  if not ctrl or alt or type(key) ~= 'string' or #key ~= 1 then
    return nil
  end
  local letter = key:lower()
  for _, entry in ipairs(M.keys) do
    if entry.key == letter and (entry.shift == true) == (shift == true) then
      return entry.command
    end
  end
  return nil
end

-- The keys the menu shows beside the item of a command; nil for a command without keys.
function M.labelOf(command)
  for _, entry in ipairs(M.keys) do
    if entry.command == command then
      return entry.label
    end
  end
  return nil
end

-- Runs the command of the key with `actions[command]()`; true when the key ran one, so it goes no further.
function M.run(actions, key, shift, ctrl, alt)
  local command = M.commandOf(key, shift, ctrl, alt)
  local action = command and actions[command]
  if not action then
    return false
  end
  action()
  return true
end

return M
