// The patch information module: both texts travel in the saved strings through Llon text, missing keys keep
// their texts, and a panel is reached only while it is attached.

#include <gtest/gtest.h>

#include <string>

#include "core/llon/llon.h"
#include "modules/mixing/mixing_rig.h"
#include "modules/patch_info.h"

using namespace MixingTest;
using VoltariumModules::PatchInfo;

namespace
{

Voltarium::UserValues ThroughLlonText(const Voltarium::UserValues& values)
{
    orx::Llon record = orx::Llon::MakeTable();
    record.Append("version", static_cast<double>(values.stateVersion));
    record.Append("strings", orx::Llon(values.strings));
    orx::Llon read = orx::Llon::Deserialize(record.Serialize(false, false));
    Voltarium::UserValues back;
    back.stateVersion = static_cast<std::uint32_t>(read.Index("version").number);
    back.strings = read.Index("strings").ToStringMap();
    return back;
}

/** A panel stand-in that reads the texts when asked to refresh, as the real one does on its thread. */
struct View : VoltariumModules::PatchInfoView
{
    PatchInfo* module = nullptr;
    int refreshes = 0;
    std::string shown;

    void RefreshText() override
    {
        ++refreshes;
        shown = module->GetDescription();
    }
};

} // namespace

TEST(PatchInfo, TextsSurviveTheSavedRecordThroughLlon)
{
    VoltariumTest::ModuleRig rig;
    auto& source = static_cast<PatchInfo&>(rig.Create("PatchInfo"));
    EXPECT_EQ(source.GetUserValues().strings.count("Description"), 1u) << "both keys even when empty";
    EXPECT_EQ(source.GetUserValues().strings.count("SoundDesigner"), 1u);

    source.SetDescription("Pad with \"slow\" filter\nsweep, 5 €");
    source.SetSoundDesigner("Ana Ñúñez");
    const Voltarium::UserValues saved = ThroughLlonText(source.GetUserValues());

    auto& copy = static_cast<PatchInfo&>(rig.Create("PatchInfo"));
    EXPECT_EQ(copy.LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(copy.GetDescription(), "Pad with \"slow\" filter\nsweep, 5 €");
    EXPECT_EQ(copy.GetSoundDesigner(), "Ana Ñúñez");
}

TEST(PatchInfo, AMissingKeyKeepsItsText)
{
    VoltariumTest::ModuleRig rig;
    auto& info = static_cast<PatchInfo&>(rig.Create("PatchInfo"));
    info.SetSoundDesigner("kept");
    EXPECT_TRUE(info.LoadStrings({{"Description", "new"}}));
    EXPECT_EQ(info.GetDescription(), "new");
    EXPECT_EQ(info.GetSoundDesigner(), "kept");
    EXPECT_TRUE(info.LoadStrings({}));
    EXPECT_EQ(info.GetDescription(), "new");

    // Saving keeps an entry already under the key.
    std::unordered_map<std::string, std::string> strings{{"Description", "other"}};
    info.SaveStrings(strings);
    EXPECT_EQ(strings.at("Description"), "other");
    EXPECT_EQ(strings.at("SoundDesigner"), "kept");
}

TEST(PatchInfo, ReachesItsViewOnlyWhileAttached)
{
    VoltariumTest::ModuleRig rig;
    auto& info = static_cast<PatchInfo&>(rig.Create("PatchInfo"));
    View view;
    view.module = &info;
    info.AttachView(&view);
    EXPECT_TRUE(info.LoadStrings({{"Description", "loaded"}}));
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(view.shown, "loaded");

    View other;
    info.DetachView(&other); // not the attached view: no effect
    EXPECT_TRUE(info.HasView());
    info.DetachView(&view);
    EXPECT_FALSE(info.HasView());
    EXPECT_TRUE(info.LoadStrings({{"Description", "later"}}));
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(info.GetDescription(), "later");
}
