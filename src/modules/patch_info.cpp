/*
 * Keeps a patch's description and sound designer, moves them in and out of the patch's string map,
 * and tells the attached view when a load may have changed them. One mutex guards the texts and
 * another the view pointer, and no method here holds both at once.
 */
#include "modules/patch_info.h"

#include "core/module_registration.h"

namespace VoltariumModules
{

// One lock covers both copies, so the saved pair cannot be split by a load on another thread.
void PatchInfo::SaveStrings(std::unordered_map<std::string, std::string>& strings)
{
    const std::lock_guard<std::mutex> guard(_textLock);
    strings.emplace(kDescriptionKey, _description);
    strings.emplace(kSoundDesignerKey, _soundDesigner);
}

bool PatchInfo::LoadStrings(const std::unordered_map<std::string, std::string>& strings)
{
    {
        const std::lock_guard<std::mutex> guard(_textLock);
        if (const auto found = strings.find(kDescriptionKey); found != strings.end())
        {
            _description = found->second;
        }
        if (const auto found = strings.find(kSoundDesignerKey); found != strings.end())
        {
            _soundDesigner = found->second;
        }
    }
    // The view lock stays held during the call, which is what makes DetachView wait. The mutex is
    // not recursive, so RefreshText must not call AttachView, DetachView or HasView on this
    // thread.
    const std::lock_guard<std::mutex> guard(_viewLock);
    if (_gui != nullptr)
    {
        _gui->RefreshText();
    }
    return true;
}

std::string PatchInfo::GetDescription() const
{
    const std::lock_guard<std::mutex> guard(_textLock);
    return _description;
}

// Does not notify the view; only LoadStrings does.
void PatchInfo::SetDescription(const std::string& text)
{
    const std::lock_guard<std::mutex> guard(_textLock);
    _description = text;
}

std::string PatchInfo::GetSoundDesigner() const
{
    const std::lock_guard<std::mutex> guard(_textLock);
    return _soundDesigner;
}

void PatchInfo::SetSoundDesigner(const std::string& text)
{
    const std::lock_guard<std::mutex> guard(_textLock);
    _soundDesigner = text;
}

// Replaces an earlier view without telling it, and does not call RefreshText, so a new view has to
// fetch the texts itself.
void PatchInfo::AttachView(PatchInfoView* view)
{
    const std::lock_guard<std::mutex> guard(_viewLock);
    _gui = view;
}

void PatchInfo::DetachView(const PatchInfoView* view)
{
    const std::lock_guard<std::mutex> guard(_viewLock);
    // The comparison protects a newer panel: after attaching A and then B, detaching A leaves B
    // attached.
    if (_gui == view)
    {
        _gui = nullptr;
    }
}

bool PatchInfo::HasView() const
{
    const std::lock_guard<std::mutex> guard(_viewLock);
    return _gui != nullptr;
}

namespace
{

const Voltarium::ModuleRegistration patchInfoRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<PatchInfo>, "PatchInfo", "Patch Info", "Patch Info",
                               "Voltarium", {"Visualizers"}, 1);
});

} // namespace

} // namespace VoltariumModules
