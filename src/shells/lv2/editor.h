#pragma once

// The plug-in's editor as an LV2 X11 UI: the engine's own editor embedded in the host's window (ui:parent),
// reached in process through instance-access. The host's idle calls run the editor's events and timers and hand
// the edits the engine reported to the host (write_function, with the gesture's begin and end through ui:touch
// where the host offers it); a control the host changes reaches the engine, whose knob then follows.

#include <lv2/ui/ui.h>

#include <cstdint>
#include <vector>

namespace kx4::lv2
{

class Plugin;

class Editor
{
public:
    /** The editor of `plugin` in the window the features name, or null when the host gives no parent window or no
        instance, or the engine opens no editor. `widget` receives the editor's own X11 window. */
    static Editor* Create(Plugin* plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features);

    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    void PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    /** 0 while the editor is open. */
    int Idle();

    /** The engine asks for a new editor size: true when the host took it. */
    bool RequestResize(int width, int height);

private:
    Editor(Plugin* plugin, LV2UI_Write_Function write, LV2UI_Controller controller);
    void DeliverEdits();
    /** Every parameter's value to its port, once the engine changed many at once. */
    void WriteEveryValue();

    Plugin* plugin_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Resize* resize_ = nullptr;
    const LV2UI_Touch* touch_ = nullptr;
    bool open_ = false;
    /** The value last written to each parameter's port: its echo from the host is no change. */
    std::vector<float> written_;
    std::vector<bool> writtenValid_;
};

} // namespace kx4::lv2
