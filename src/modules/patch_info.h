#pragma once

// The "PatchInfo" module: a free-text description of the patch and the name of its sound designer, saved with the
// patch. It has no signal; its panel edits the two texts.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/module.h"

namespace VoltariumModules
{

/** The DSP side of "PatchInfo": no ports, nothing to process. */
class PatchInfoImp final : public nd4::Module<PatchInfoImp>
{
public:
    explicit PatchInfoImp(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

/** What the module asks of the panel showing its texts. */
class PatchInfoView
{
public:
    /** The module's texts changed outside the panel (a patch was loaded): show them. Called on whatever thread
        loads the patch, so it only hands the work to the message thread. */
    virtual void RefreshText() = 0;

protected:
    ~PatchInfoView() = default;
};

/** The texts live here and travel with the patch as the strings "Description" and "SoundDesigner".

    The panel registers itself with AttachView and must call DetachView before it goes away; the module never
    reaches a view after DetachView has returned. Texts and view each have a lock: they are touched by the
    message thread and by the thread that loads a patch, never by the audio thread. The view is called without
    the texts' lock held, so a refresh that runs at once may read the texts. */
class PatchInfo : public Voltarium::ModuleWrapper<PatchInfoImp>
{
public:
    static constexpr const char* kDescriptionKey = "Description";
    static constexpr const char* kSoundDesignerKey = "SoundDesigner";

    explicit PatchInfo(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override {}

    /** Adds both texts; an entry already under the same key keeps its value. */
    void SaveStrings(std::unordered_map<std::string, std::string>& strings) override;
    /** Takes each text that is present (a missing one keeps its value), asks the view to show them; never fails. */
    bool LoadStrings(const std::unordered_map<std::string, std::string>& strings) override;

    std::string GetDescription() const;
    void SetDescription(const std::string& text);
    std::string GetSoundDesigner() const;
    void SetSoundDesigner(const std::string& text);

    /** The panel now showing this module. */
    void AttachView(PatchInfoView* view);
    /** Forgets `view` when it is the attached one; waits for a refresh call in progress to return. */
    void DetachView(const PatchInfoView* view);
    bool HasView() const;

private:
    mutable std::mutex _textLock;
    mutable std::mutex _viewLock;
    std::string _description;
    std::string _soundDesigner;
    PatchInfoView* _gui = nullptr;
};

} // namespace VoltariumModules
