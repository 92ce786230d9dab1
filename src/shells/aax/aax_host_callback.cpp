/*
 * Turns the engine's requests to its VST2 host into calls on the wrapper that owns the engine.
 * Edits and changed values go to the wrapper's parameter methods, size requests to its editor, and
 * time requests to its time record, while version, product name and abilities are answered from
 * constants.
 */
#include "shells/aax/aax_host_callback.h"

#include "shells/aax/vst_aax_wrapper.h"
#include "shells/aax/vst_aax_wrapper_gui.h"

#include <cstring>

namespace kx4::aax_shell
{

VstIntPtr aaxHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    // A field that is still 0 becomes a null pointer, just as a null effect does, so each case
    // that uses the instance tests it first.
    auto* instance = effect != nullptr ? reinterpret_cast<VSTAAXWrapper*>(effect->resvd1) : nullptr;
    switch (opcode)
    {
    case audioMasterAutomate:
        if (instance != nullptr)
            instance->EngineAutomated(index);
        return 0;
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        return instance != nullptr ? reinterpret_cast<VstIntPtr>(instance->TimeInfo()) : 0;
    case audioMasterSizeWindow:
        if (instance == nullptr)
            return 0;
        // The request is answered with 1 even when no editor exists at the moment.
        if (VSTAAXWrapperGUI* gui = instance->Gui())
            gui->ResizeView(static_cast<float>(value), static_cast<float>(index));
        return 1;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        copyVstString(static_cast<char*>(ptr), kAaxHostProductString, kVstMaxProductStrLen);
        return 1;
    case audioMasterCanDo:
        // Window resizing is the one ability claimed; other names, and a null text, answer 0.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterUpdateDisplay:
        if (instance != nullptr)
            instance->EngineValuesChanged();
        return 1;
    case audioMasterBeginEdit:
        if (instance != nullptr)
            instance->EngineBeginEdit(index);
        return 0;
    case audioMasterEndEdit:
        if (instance != nullptr)
            instance->EngineEndEdit(index);
        return 0;
    default:
        // The own-shell probe (audioMasterVendorSpecific) is not answered: the engine does not take this shell for
        // one of the product's own, and the shell does the bypass itself.
        return 0;
    }
}

} // namespace kx4::aax_shell
