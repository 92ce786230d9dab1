// The library's two entry points: the plug-in's descriptor and its editor's. Each library holds one plug-in and
// its one editor; the host finds both through the bundle's Turtle.

#include "shells/lv2/editor.h"
#include "shells/lv2/features.h"
#include "shells/lv2/identity.h"
#include "shells/lv2/plugin.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace kx4::lv2
{
namespace
{

Plugin* PluginOf(LV2_Handle instance)
{
    // The handle is the pointer Instantiate returned as a void pointer, so the cast must name
    // exactly Plugin.
    return static_cast<Plugin*>(instance);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // The bundle path goes unused; a null from Create tells the host that instantiation failed.
    return Plugin::Create(sampleRate, features);
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    PluginOf(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance)
{
    PluginOf(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t frames)
{
    PluginOf(instance)->Run(frames);
}

void Deactivate(LV2_Handle instance)
{
    PluginOf(instance)->Deactivate();
}

void Cleanup(LV2_Handle instance)
{
    // Create releases its unique_ptr, so the handle owns the instance and this delete ends it; the
    // destructor switches the engine off and closes it.
    delete PluginOf(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
                      const LV2_Feature* const*)
{
    return PluginOf(instance)->Save(store, handle, flags);
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t flags, const LV2_Feature* const*)
{
    return PluginOf(instance)->Restore(retrieve, handle, flags);
}

const void* ExtensionData(const char* uri)
{
    // Static, since the host goes on using the returned table after this call.
    static const LV2_State_Interface state{&Save, &Restore};
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// ---- Editor --------------------------------------------------------------------------------------------------

Editor* EditorOf(LV2UI_Handle handle)
{
    return static_cast<Editor*>(handle);
}

LV2UI_Handle InstantiateEditor(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                               LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                               const LV2_Feature* const* features)
{
    // A host could pair the editor with a different plug-in; refusing here keeps the cast below
    // from treating another plug-in's instance as a Plugin.
    if (pluginUri == nullptr || std::strcmp(pluginUri, ThisIdentity().uri) != 0)
        return nullptr;
    // Instance access carries the plug-in's LV2_Handle, here the Plugin pointer from Instantiate,
    // so it needs editor and plug-in in one process. Without the feature FeatureData gives null,
    // which goes on to Create.
    auto* plugin = static_cast<Plugin*>(const_cast<void*>(FeatureData(features, LV2_INSTANCE_ACCESS_URI)));
    return Editor::Create(plugin, write, controller, widget, features);
}

void CleanupEditor(LV2UI_Handle handle)
{
    delete EditorOf(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    EditorOf(handle)->PortEvent(port, size, format, buffer);
}

int Idle(LV2UI_Handle handle)
{
    // In LV2 a non-zero result tells the host that the editor was closed and idling should end.
    return EditorOf(handle)->Idle();
}

// Offered by the editor, the handle is the editor's own (the struct's handle field goes unused).
int HostResized(LV2UI_Feature_Handle handle, int width, int height)
{
    return EditorOf(handle)->HostResized(width, height);
}

uint32_t GetOptions(LV2_Handle, LV2_Options_Option*)
{
    // No option can be read back: the array is left untouched and each query gets the same error.
    return LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t SetOptions(LV2_Handle handle, const LV2_Options_Option* options)
{
    return EditorOf(handle)->SetOptions(options);
}

const void* EditorExtensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idle{&Idle};
    static const LV2UI_Resize resize{nullptr, &HostResized};
    static const LV2_Options_Interface options{&GetOptions, &SetOptions};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp(uri, LV2_UI__resize) == 0)
        return &resize;
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return nullptr;
}

} // namespace
} // namespace kx4::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    using namespace kx4::lv2;
    // Filled on the first call, in the field order of LV2_Descriptor. The URI comes from
    // ThisIdentity(), so the same code serves the synth and the effect library.
    static const LV2_Descriptor descriptor{ThisIdentity().uri, &Instantiate, &ConnectPort, &Activate, &Run,
                                           &Deactivate,        &Cleanup,     &ExtensionData};
    // Hosts count up from 0 until they get null: index 0 gives the descriptor, index 1 ends the
    // list.
    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    using namespace kx4::lv2;
    // Carries the editor's URI, whereas InstantiateEditor checks the plug-in's; both must match
    // the Turtle.
    static const LV2UI_Descriptor descriptor{ThisIdentity().uiUri, &InstantiateEditor, &CleanupEditor, &PortEvent,
                                             &EditorExtensionData};
    return index == 0 ? &descriptor : nullptr;
}
