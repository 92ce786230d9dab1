#pragma once

// The plug-in's editor as an LV2 X11 UI: the engine's own editor embedded in the host's window (ui:parent),
// reached in process through instance-access. The host's idle calls run the editor's events and timers and hand
// the edits the engine reported to the host (write_function, with the gesture's begin and end through ui:touch
// where the host offers it); a control the host changes reaches the engine, whose knob then follows. The editor
// asks the host for the size a zoom chosen in it needs (ui:resize), and follows the size the host gives it (its
// own ui:resize) at the host's scale (ui:scaleFactor).

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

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
    /** The host resized the editor's window (ui:resize, offered by the editor): it is laid out anew to fill it.
        0 when the engine took the size. */
    int HostResized(int width, int height);
    /** The host's options (opts:interface): a new ui:scaleFactor is taken and the editor's window asks for the
        size it has at that scale. */
    std::uint32_t SetOptions(const LV2_Options_Option* options);

private:
    Editor(Plugin* plugin, LV2UI_Write_Function write, LV2UI_Controller controller);
    /** Hands the host's scale in `options` to the engine; false when they hold none. */
    bool TakeScaleFactor(const LV2_Options_Option* options);
    /** Asks the host for the size the engine reports for its editor. */
    void RequestReportedSize();
    void DeliverEdits();
    /** Every parameter's value to its port, once the engine changed many at once. */
    void WriteEveryValue();

    Plugin* plugin_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Resize* resize_ = nullptr;
    const LV2UI_Touch* touch_ = nullptr;
    /** The host's ids for ui:scaleFactor and atom:Float; 0 without the host's URID map. */
    LV2_URID scaleFactorKey_ = 0;
    LV2_URID floatType_ = 0;
    bool open_ = false;
    /** The value last written to each parameter's port: its echo from the host is no change. */
    std::vector<float> written_;
    std::vector<bool> writtenValid_;
};

} // namespace kx4::lv2
