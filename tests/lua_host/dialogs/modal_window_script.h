#pragma once

// The script the modal window tests share: the editor paints a dark ground, a window painted by the script shows a
// title line and a rule, and ended(result) records each result its window's callback is given (calledWith()).

namespace dialogs_test
{

inline constexpr const char* kWindowScript = R"lua(
  calls = {}
  function ended(result) calls[#calls + 1] = result end
  local font = platformGUI.createFont()
  function callbacks.onPaint(x, y, w, h)
    if platformGUI.getComponentRef() == platformGUI.getMainComponentRef() then
      local list = { 1250, 0, 0, 480, 320, 0x1E2022FF }
      list.n = #list
      return list
    end
    local W, H = platformGUI.getComponentSize()
    local list = { 1250, 0, 0, W, H, 0x2A2C2DFF,
                   1405, 12, 12, W - 24, 22, 'Module settings', 0xDFDFDFFF, font, 'left',
                   1250, 12, 44, W - 24, 2, 0x3D78ACFF }
    list.n = #list
    return list
  end
  function calledWith() return table.concat(calls, ',') end
)lua";

} // namespace dialogs_test
