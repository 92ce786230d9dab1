/*
 * Shows the engine's editor inside an LV2 host's X11 window and carries parameter changes both
 * ways. Create reads the host's features, passes on the scale, attaches the editor to the plugin
 * and opens it. From then on Idle gives the editor its time and drains the queued edits into the
 * host's write and touch functions, while PortEvent takes the host's changes to the engine. Both
 * directions share the record of last written values, by which a returning echo is recognised.
 */
#include "shells/lv2/editor.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "shells/lv2/features.h"
#include "shells/lv2/plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <new>

namespace kx4::lv2
{
namespace
{

/** The newest child window of `parent`: the one the engine's editor made there. `parent` itself when the server
    lists none. */
Window EditorWindowIn(Window parent)
{
    // A separate connection, closed before returning. Window ids belong to the X server, not to a
    // connection, so the id found here stays usable by the host.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return parent;
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = parent;
    // With three children the editor's window is taken from children[2].
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) != 0 && count > 0)
        found = children[count - 1]; // stacking order: the last is on top
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(display);
    return found;
}

} // namespace

Editor* Editor::Create(Plugin* plugin, LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                       const LV2_Feature* const* features)
{
    const void* parent = FeatureData(features, LV2_UI__parent);
    if (plugin == nullptr || plugin->Engine() == nullptr || parent == nullptr || widget == nullptr ||
        (plugin->Engine()->flags & effFlagsHasEditor) == 0)
        return nullptr;
    auto* editor = new (std::nothrow) Editor(plugin, write, controller);
    if (editor == nullptr)
        return nullptr;
    editor->resize_ = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
    editor->touch_ = static_cast<const LV2UI_Touch*>(FeatureData(features, LV2_UI__touch));
    // Without a map both ids stay 0, and TakeScaleFactor then ignores the options.
    if (const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map)))
    {
        editor->scaleFactorKey_ = map->map(map->handle, LV2_UI__scaleFactor);
        editor->floatType_ = map->map(map->handle, LV2_ATOM__Float);
    }
    // Before the editor opens, so that it opens at the host's scale.
    editor->TakeScaleFactor(static_cast<const LV2_Options_Option*>(FeatureData(features, LV2_OPTIONS__options)));

    // Edits the engine reported while no editor showed are old news: the host has the ports' values.
    plugin->DrainEdits([](const shells::EditRecord&) {});
    // Attached before opening, so that the plugin already knows its editor while the engine
    // handles effEditOpen.
    plugin->AttachEditor(editor);
    // The engine embeds its editor into the host's X11 window, whose id comes as the pointer's value.
    if (plugin->Dispatch(effEditOpen, 0, 0, const_cast<void*>(parent)) == 0)
    {
        // open_ is still false, so the destructor detaches the editor without sending
        // effEditClose.
        delete editor;
        return nullptr;
    }
    editor->open_ = true;
    editor->RequestReportedSize();
    *widget = reinterpret_cast<LV2UI_Widget>(EditorWindowIn(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent))));
    return editor;
}

Editor::Editor(Plugin* plugin, LV2UI_Write_Function write, LV2UI_Controller controller)
    : plugin_(plugin), write_(write), controller_(controller), written_(plugin->Layout().Counts().parameters, 0.0f),
      writtenValid_(plugin->Layout().Counts().parameters, false)
{
}

Editor::~Editor()
{
    // Closing comes before detaching, so the plugin still has its editor while the engine shuts it
    // down.
    if (open_)
        plugin_->Dispatch(effEditClose);
    plugin_->AttachEditor(nullptr);
}

int Editor::Idle()
{
    // The editor runs first, so edits it queues during this call reach the host in the same call.
    if (open_)
        plugin_->Dispatch(effEditIdle);
    DeliverEdits();
    return 0;
}

void Editor::DeliverEdits()
{
    const std::uint32_t first = plugin_->Layout().FirstParameter();
    plugin_->DrainEdits([this, first](const shells::EditRecord& record) {
        // Parameter ports are consecutive: with the first at port 4, index 3 is port 7. A
        // valuesChanged record carries no index, and its branch does not use the port.
        const auto port = first + static_cast<std::uint32_t>(record.index);
        switch (record.kind)
        {
        case shells::EditRecord::Kind::begin:
            if (touch_ != nullptr)
                touch_->touch(touch_->handle, port, true);
            break;
        case shells::EditRecord::Kind::perform:
            if (write_ != nullptr)
            {
                const auto value = static_cast<float>(record.value);
                // Stored before write_ is called, because a host may report the value back through
                // PortEvent from within that call.
                written_[static_cast<std::size_t>(record.index)] = value;
                writtenValid_[static_cast<std::size_t>(record.index)] = true;
                write_(controller_, port, sizeof(float), 0, &value);
            }
            break;
        case shells::EditRecord::Kind::end:
            if (touch_ != nullptr)
                touch_->touch(touch_->handle, port, false);
            break;
        case shells::EditRecord::Kind::valuesChanged:
            WriteEveryValue();
            break;
        }
    });
}

void Editor::WriteEveryValue()
{
    // Not a gesture: the host takes the ports' new values as it takes a preset's, recording no move of the user's.
    if (write_ == nullptr)
        return;
    const std::uint32_t first = plugin_->Layout().FirstParameter();
    for (std::size_t index = 0; index < written_.size(); ++index)
    {
        const float value = plugin_->PortValueOf(static_cast<std::uint32_t>(index));
        written_[index] = value;
        writtenValid_[index] = true;
        write_(controller_, first + static_cast<std::uint32_t>(index), sizeof(float), 0, &value);
    }
}

void Editor::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    const std::optional<PortRole> role = plugin_->Layout().RoleOf(port);
    // Format 0 is LV2's plain float control value; events for other kinds of port or in other
    // formats are ignored.
    if (!role.has_value() || role->kind != PortRole::Kind::parameter || format != 0 || size != sizeof(float) ||
        buffer == nullptr)
        return;
    const float value = *static_cast<const float*>(buffer);
    // Keeps NaN and infinities from the engine; a NaN would also compare unequal to every stored
    // value and so never pass for an echo.
    if (!std::isfinite(value))
        return;
    const std::size_t index = role->index;
    // The host's echo of what the editor wrote changes nothing (the knob may have moved on since).
    if (writtenValid_[index] && written_[index] == value)
        return;
    // A differing value from the host ends the echo check for this port. After the editor wrote
    // 0.5 and the host sent 0.7, a later 0.5 from the host is a real change and must not be
    // dropped as an echo.
    writtenValid_[index] = false;
    // A value the engine already holds is not set again.
    if (plugin_->PortValueOf(static_cast<std::uint32_t>(index)) != value)
        plugin_->SetFromPort(static_cast<std::uint32_t>(index), value);
}

bool Editor::RequestResize(int width, int height)
{
    // ui_resize returns 0 on success, which becomes true here; empty or negative sizes are not
    // passed to the host.
    return resize_ != nullptr && width > 0 && height > 0 && resize_->ui_resize(resize_->handle, width, height) == 0;
}

void Editor::RequestReportedSize()
{
    ERect* rect = nullptr;
    if (plugin_->Dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr)
        RequestResize(rect->right - rect->left, rect->bottom - rect->top);
}

int Editor::HostResized(int width, int height)
{
    if (!open_ || width <= 0 || height <= 0)
        return 1;
    orx::vst2_protocol::EditorSize size{width, height};
    // The engine answers nonzero when it took the size, while LV2 expects 0 for success, hence the
    // inversion.
    return plugin_->Dispatch(effVendorSpecific, orx::vst2_protocol::kEditorHostSize, 0, &size) != 0 ? 0 : 1;
}

bool Editor::TakeScaleFactor(const LV2_Options_Option* options)
{
    if (options == nullptr || scaleFactorKey_ == 0)
        return false;
    // The options array has no count; an entry with key 0 ends it.
    for (const LV2_Options_Option* option = options; option->key != 0; ++option)
    {
        // An entry with the wrong key, type or size is skipped. The first that fits decides the
        // result, even if the engine refuses its scale.
        if (option->key != scaleFactorKey_ || option->type != floatType_ || option->size != sizeof(float) ||
            option->value == nullptr)
            continue;
        const float scale = *static_cast<const float*>(option->value);
        return plugin_->Dispatch(effVendorSpecific, orx::vst2_protocol::kHostScale, 0, nullptr, scale) != 0;
    }
    return false;
}

std::uint32_t Editor::SetOptions(const LV2_Options_Option* options)
{
    // False covers both a missing scale option and a scale the engine refused, so either is
    // reported as a bad key.
    if (!TakeScaleFactor(options))
        return LV2_OPTIONS_ERR_BAD_KEY;
    // Before the editor is open no size is requested; Create does that itself after opening.
    if (open_)
        RequestReportedSize();
    return LV2_OPTIONS_SUCCESS;
}

} // namespace kx4::lv2
