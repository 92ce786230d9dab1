/*
 * Loads control definitions from text and from files and checks the controls, lookup keys and
 * error messages that result. RecordingLoader notes each AddLoadedChild call, so a test can
 * compare the rectangles with the controls the loader keeps, and CapturedErrors returns what an
 * action wrote to stderr. Controls are found again with Get() under their id, their link or a
 * prefixed link, and the named setters use such names too. An unknown name leads to a shared dummy
 * control or a reported no-op, not to a null pointer. The file tests use a temporary folder per
 * test.
 */
#include "gui/definitions/gui_definition_folders.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/knob/knob_base.h"
#include "gui/sketch/sketch_dummy_control.h"

#include "gui/definitions/recording_loader.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>

namespace VoltariumGUI
{
namespace
{

// The first record sets the fields explicitly; the second gives just a type and shows the
// defaults: mod 0, no values and a zero rectangle.
TEST(GUIDefinitionLoader, StoresEveryRecordFieldAndPlacesTheTruncatedRectangle)
{
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({
        { id = "slot", type = "placeholder", link = "inLevel", mod = 2.9, values = { 1, 2.5, -3 },
          x = 10.9, y = -4.7, w = 30, h = 20 },
        { type = "placeholder" },
    })",
                                  "panel.orx-gui"));

    // An ASSERT, because the code below indexes both entries.
    ASSERT_EQ(loader.placed.size(), 2u);
    const SketchControl* full = loader.placed[0].control;
    EXPECT_EQ(full->GetId(), "slot");
    EXPECT_EQ(full->GetType(), "placeholder");
    EXPECT_EQ(full->GetLink(), "inLevel");
    // mod is cut to an integer, 2.9 to 2, whereas the entries of values keep their fractions.
    EXPECT_EQ(full->GetMod(), 2);
    EXPECT_EQ(full->GetValues(), (std::vector<float>{1.0f, 2.5f, -3.0f}));
    // Coordinates are truncated toward zero, not rounded down: 10.9 becomes 10 and -4.7 becomes
    // -4, where floor would give -5.
    EXPECT_EQ((std::array{loader.placed[0].x, loader.placed[0].y, loader.placed[0].w, loader.placed[0].h}),
              (std::array{10, -4, 30, 20}));

    const SketchControl* empty = loader.placed[1].control;
    EXPECT_EQ(empty->GetId(), "");
    EXPECT_EQ(empty->GetLink(), "");
    EXPECT_EQ(empty->GetMod(), 0);
    EXPECT_TRUE(empty->GetValues().empty());
    EXPECT_EQ((std::array{loader.placed[1].x, loader.placed[1].y, loader.placed[1].w, loader.placed[1].h}),
              (std::array{0, 0, 0, 0}));

    ASSERT_EQ(loader.GetControls().size(), 2u);
    // The loader keeps controls in file order, and the pointer passed to AddLoadedChild is the
    // same object. The pointers in placed do not own anything, so they must not be used after the
    // loader is gone.
    EXPECT_EQ(loader.GetControls()[0].get(), full);
}

TEST(GUIDefinitionLoader, NumbersFromADamagedFileNeitherOverflowNorTurnIntoGarbage)
{
    RecordingLoader loader;
    // Out-of-range numbers are clamped to the limits of int, and 0/0, which has no integer value,
    // becomes 0. A plain cast from double would be undefined behaviour for these. Such a value
    // does not make the load fail.
    ASSERT_TRUE(loader.LoadString(R"({ { type = "placeholder", mod = 1e300, x = -1e300, y = 0/0, w = "12" } })", "p"));
    ASSERT_EQ(loader.placed.size(), 1u);
    EXPECT_EQ(loader.placed[0].control->GetMod(), std::numeric_limits<int>::max());
    EXPECT_EQ(loader.placed[0].x, std::numeric_limits<int>::min());
    EXPECT_EQ(loader.placed[0].y, 0);
    EXPECT_EQ(loader.placed[0].w, 0); // a string is not a number
}

// A control is filed under its link, its type plus link, and its id. A mod adds ":m" and the
// number to the link keys, so "a" with link inLevel and mod 2 answers to "inLevel:m2" and
// "placeholder:inLevel:m2".
TEST(GUIDefinitionLoader, FilesControlsUnderLinkTypeAndKindKeys)
{
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({
        { id = "a", type = "placeholder", link = "inLevel", mod = 2 },
        { id = "b", type = "placeholder", link = "inLevel", mod = 0 },
        { id = "c", type = "placeholder", link = "inLevel" },
        { id = "d", type = "placeholder", link = "inLevel" },
        { id = "e", type = "placeholder", mod = 3 },
        { id = "a", type = "placeholder", link = "outLeft" },
    })",
                                  "p"));
    // Get() answers a shared dummy for an unknown name, so a missing key shows up as a wrong id
    // and not as a null dereference.
    const auto idOf = [&](const std::string& name) { return loader.Get(name)->GetId(); };
    struct Case
    {
        const char* name;
        const char* id;
    };
    // An explicit mod of 0 still adds its suffix, so "b" is found under "inLevel:m0" and leaves
    // plain "inLevel" free for "c", although GetMod() is 0 for both. The first entry spells out
    // Case so that the element type of the list can be deduced.
    for (const Case& c : {
             Case{"inLevel:m2", "a"},
             {"inLevel:m0", "b"},
             {"inLevel", "c"}, // a later placeholder does not replace the first
             {"placeholder:inLevel", "c"},
             {"placeholder:inLevel:m2", "a"},
             {"", "e"}, // without link the mod adds nothing
             {"placeholder:", "e"},
             {"outLeft", "a"},
             {"a", "a"}, // the first control with an id keeps it
             {"d", "d"},
         })
    {
        EXPECT_EQ(idOf(c.name), c.id) << c.name;
    }
}

// Normally the first control on a link keeps the plain key. Here lamp takes "inMode" first, knob
// replaces it, shown does not, button replaces knob, and jack does not, which leaves button. The
// controls that lost the plain key stay reachable through their kind, such as "led:inMode".
TEST(GUIDefinitionLoader, AKnobOrPushButtonTakesOverItsLinkKeyFromEarlierControls)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({
        { id = "lamp", type = "led-green", link = "inMode" },
        { id = "knob", type = "2x-knob-modern", link = "inMode" },
        { id = "shown", type = "text-display-center", link = "inMode" },
        { id = "button", type = "push-button-green", link = "inMode" },
        { id = "jack", type = "jack-grey", link = "inMode" },
        { id = "amount", type = "1x-knob-dark-grey", link = "inMode", mod = 1 },
        { id = "amountJack", type = "jack-grey", link = "inMode", mod = 1 },
    })",
                                  "p"));
    const auto idOf = [&](const std::string& name) { return loader.Get(name)->GetId(); };
    // The prefix can be a kind shared by several types or the exact type name: "knob:inMode" and
    // "2x-knob-modern:inMode" find the same control. A mod starts a separate key, so "amount" does
    // not compete with "button".
    for (const auto& [name, id] : {
             std::pair{"inMode", "button"}, // the last knob or push button on the link
             std::pair{"led:inMode", "lamp"},
             std::pair{"knob:inMode", "knob"},
             std::pair{"2x-knob-modern:inMode", "knob"},
             std::pair{"push-button:inMode", "button"},
             std::pair{"text:inMode", "shown"},
             std::pair{"jack:inMode", "jack"},
             std::pair{"inMode:m1", "amount"}, // a later jack does not take over
             std::pair{"jack:inMode:m1", "amountJack"},
         })
    {
        EXPECT_EQ(idOf(name), id) << name;
    }
}

TEST(GUIDefinitionLoader, TheNamedSettersReachAKnob)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({
        { id = "level", type = "3x-knob-modern", link = "inLevel" },
        { id = "depth", type = "2x-knob-vintage", link = "inDepth" },
    })",
                                  "p"));
    // Casting to a reference throws std::bad_cast if the lookup ended in the dummy, so a wrong
    // name cannot pass unnoticed. One knob is fetched by link and the other by id.
    auto& level = dynamic_cast<KnobBase&>(*loader.Get("inLevel"));
    auto& depth = dynamic_cast<KnobBase&>(*loader.Get("depth"));

    // The calls mix link and id names for the same knobs. Empty output proves that every name was
    // found and that no setter fell back to the unimplemented default.
    EXPECT_EQ(CapturedErrors([&] {
                  loader.SetRange("inLevel", 0.0, 10.0, 2.0);
                  loader.SetDivision("inLevel", 50.0, 500.0);
                  loader.SetQuantizationStep("level", 0.5);
                  loader.SetAudioTaper("inLevel", 1);
                  loader.SetupLikeAttenuverter("inDepth");
              }),
              "");
    EXPECT_DOUBLE_EQ(level.GetMaximum(), 10.0);
    EXPECT_DOUBLE_EQ(level.GetDefaultValue(), 2.0);
    // Increments are stored as a share of the range, so the step of 0.5 over 0 to 10 gives 0.05.
    // SetQuantizationStep replaces the increment left by SetDivision; swapping those two calls
    // would change what is checked here.
    EXPECT_DOUBLE_EQ(level.GetNormalIncrement(), 0.5 / 10.0); // the quantisation step came last
    EXPECT_DOUBLE_EQ(level.GetQuantizationStep(), 0.5);
    EXPECT_EQ(level.GetTaper(), 1);

    // SetupLikeAttenuverter sets range, taper and increments in one call. The fine increment is a
    // hundredth of the normal one, and the points per step come to 450 * 0.005 = 2.25.
    EXPECT_DOUBLE_EQ(depth.GetMinimum(), -5.0);
    EXPECT_DOUBLE_EQ(depth.GetMaximum(), 5.0);
    EXPECT_EQ(depth.GetTaper(), 6);
    EXPECT_DOUBLE_EQ(depth.GetNormalIncrement(), 0.005);
    EXPECT_DOUBLE_EQ(depth.GetFineIncrement(), 0.00005);
    EXPECT_DOUBLE_EQ(depth.GetPointsPerStep(), 450 * 0.005);
}

TEST(GUIDefinitionLoader, ReportsEachErrorAndKeepsWhatWasBuilt)
{
    // parsed is LoadString's return value, kept the number of controls left afterwards, and
    // message the start of the expected error output.
    struct Case
    {
        const char* text;
        bool parsed;
        std::size_t kept;
        const char* message;
    };
    // An unknown or absent type is reported and skipped, and the load still succeeds. A syntax
    // error keeps nothing, because the whole text is parsed before controls are built. A bad
    // record further on stops the load with false but leaves the earlier controls: with "values =
    // 4" in the second record, the first control stays and the second is dropped.
    for (const Case& c : {
             Case{R"({ { type = "knobby" }, { type = "placeholder" } })", true, 1,
                  "GUIDefinitionLoader::InternalLoad: could not create control of type knobby from my.orx-gui\n"},
             {R"({ { id = "x" } })", true, 0,
              "GUIDefinitionLoader::InternalLoad: could not create control of type  from my.orx-gui\n"},
             {R"({ { type = "placeholder" }, { type = "placeholder" )", false, 0,
              "GUIDefinitionLoader::LoadString parse error: Llon::Deserialize:"},
             {R"("text")", false, 0, "GUIDefinitionLoader::LoadString parse error: Llon: trying to get table size on "},
             {R"({ { type = "placeholder" }, 5 })", false, 1,
              "GUIDefinitionLoader::LoadString parse error: Llon: trying to index "},
             {R"({ { type = "placeholder" }, { type = "placeholder", values = 4 } })", false, 1,
              "GUIDefinitionLoader::LoadString parse error: Conversion expected a table\n"},
             {R"({ { type = "placeholder" }, { type = "placeholder", values = { 1, "2" } } })", false, 1,
              "GUIDefinitionLoader::LoadString parse error: Conversion expected a number\n"},
         })
    {
        // A fresh loader per case, so the counts start from zero.
        RecordingLoader loader;
        bool parsed = false;
        const std::string errors = CapturedErrors([&] { parsed = loader.LoadString(c.text, "my.orx-gui"); });
        EXPECT_EQ(parsed, c.parsed) << c.text;
        EXPECT_EQ(loader.GetControls().size(), c.kept) << c.text;
        // A dropped record must not have been placed either, or the receiver of AddLoadedChild
        // would hold a control the loader does not keep.
        EXPECT_EQ(loader.placed.size(), c.kept) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test. It leaves
        // open how the parser's own messages end.
        EXPECT_EQ(errors.rfind(c.message, 0), 0u) << c.text << "\n" << errors;
    }
}

TEST(GUIDefinitionLoader, UnknownNamesGetTheDummyOrDoNothingAndSayWhichOperationMissed)
{
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({ { id = "slot", type = "placeholder", link = "inVal1" } })", "p"));

    std::string errors = CapturedErrors([&] {
        EXPECT_EQ(loader.Get("nothing"), &SketchDummyControl::GetShared());
        // The index counts from 0 but the names count from 1: Get("inVal", 0) looks up "inVal1"
        // and Get("inVal", 1) looks up "inVal2", which is missing here.
        EXPECT_EQ(loader.Get("inVal", 0)->GetId(), "slot");
        EXPECT_EQ(loader.Get("inVal", 1), &SketchDummyControl::GetShared());
    });
    EXPECT_EQ(errors, "GUIDefinitionLoader::Get: could not find control named nothing\n"
                      "GUIDefinitionLoader::Get: could not find control named inVal2\n");

    // The setters name themselves in their message, so the expected lines follow the order of
    // these calls.
    errors = CapturedErrors([&] {
        loader.SetRange("x", 0, 1, 0);
        loader.SetValueIncrement("x", 1, 1);
        loader.SetDivision("x", 1, 1);
        loader.SetQuantizationStep("x", 1);
        loader.SetupBubble("x", nullptr, nullptr, nullptr);
        loader.SetFormatter("x", nullptr);
        loader.SetAudioTaper("x", 1);
        loader.SetupLikeAttenuverter("x");
        // The indexed variant looks its control up through Get(), so the report names Get and the
        // complete name: index 4 gives "x5".
        loader.SetupBubbleIndexed("x", 4, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(errors, "GUIDefinitionLoader::SetRange: could not find control named x\n"
                      "GUIDefinitionLoader::SetValueIncrement: could not find control named x\n"
                      "GUIDefinitionLoader::SetDivision: could not find control named x\n"
                      "GUIDefinitionLoader::SetQuantizationStep: could not find control named x\n"
                      "GUIDefinitionLoader::SetupBubble: could not find control named x\n"
                      "GUIDefinitionLoader::SetFormatter: could not find control named x\n"
                      "GUIDefinitionLoader::SetAudioTaper: could not find control named x\n"
                      "GUIDefinitionLoader::SetupLikeAttenuverter: could not find control named x\n"
                      "GUIDefinitionLoader::Get: could not find control named x5\n");
}

TEST(GUIDefinitionLoader, TheDummyAndThePlaceholderOnlyReportEverySetter)
{
    RecordingLoader loader;
    ASSERT_TRUE(loader.LoadString(R"({ { type = "placeholder", link = "slot" } })", "p"));
    // The cast gives both list elements the type SketchControl*, which deducing the type of a
    // braced list requires.
    for (SketchControl* control : {static_cast<SketchControl*>(&SketchDummyControl::GetShared()), loader.Get("slot")})
    {
        std::string errors = CapturedErrors([&] {
            // Each setter has to return the control it was called on, even when it merely reports,
            // or a chain would break off. Both SetRange overloads write the same line, which is
            // why it is expected twice.
            SketchControl& same = control->SetRange(0, 1)
                                      .SetRange(0, 1, 0)
                                      .SetValueIncrement(1, 1)
                                      .SetDivision(1, 1)
                                      .SetQuantizationStep(1)
                                      .SetTaper(1)
                                      .SetupBubble(nullptr, nullptr, nullptr)
                                      .SetFormatter(nullptr);
            EXPECT_EQ(&same, control);
            control->SetupControl(nullptr);
        });
        EXPECT_EQ(errors, "SketchControl: called unimplemented SetRange\n"
                          "SketchControl: called unimplemented SetRange\n"
                          "SketchControl: called unimplemented SetValueIncrement\n"
                          "SketchControl: called unimplemented SetDivision\n"
                          "SketchControl: called unimplemented SetQuantizationStep\n"
                          "SketchControl: called unimplemented SetTaper\n"
                          "SketchControl: called unimplemented SetupBubble\n"
                          "SketchControl: called unimplemented SetFormatter\n"
                          "SketchControl: called unimplemented SetupControl\n");
    }
    EXPECT_EQ(SketchDummyControl::GetShared().GetTypeName(), "dummy");
    EXPECT_EQ(loader.Get("slot")->GetTypeName(), "placeholder");
    // The loader's own setters reach a found control unchanged.
    EXPECT_EQ(CapturedErrors([&] { loader.SetFormatter("slot", nullptr); }),
              "SketchControl: called unimplemented SetFormatter\n");
}

// Gives each test an empty place for definition files on disk and removes it afterwards.
class DefinitionFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test name in the path keeps tests of this fixture from sharing a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("voltarium-definitions-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a loader opens it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    std::filesystem::path folder;
};

TEST_F(DefinitionFolder, LoadsByNameAndReportsAMissingFileByItsName)
{
    Write("filter.orx-gui", R"({ { type = "placeholder", id = "screen" } })");
    // A directory with the right name and extension must be treated like a missing file.
    std::filesystem::create_directory(folder / "folder.orx-gui");

    RecordingLoader loader;
    // Load() takes the name without its extension and looks for "filter.orx-gui" in the given
    // folder.
    EXPECT_TRUE(loader.Load("filter", folder.string()));
    EXPECT_EQ(loader.Get("screen")->GetTypeName(), "placeholder");

    // Starts as true so that a false afterwards must come from Load().
    bool loaded = true;
    EXPECT_EQ(CapturedErrors([&] { loaded = loader.Load("missing", folder.string()); }),
              "Could not find GUI definition missing.orx-gui\n");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(CapturedErrors([&] { loaded = loader.Load("folder", folder.string()); }),
              "Could not find GUI definition folder.orx-gui\n");
    EXPECT_FALSE(loaded);

    Write("broken.orx-gui", R"({ { type = "nope" } })");
    const std::string errors = CapturedErrors([&] { loader.Load("broken", folder.string()); });
    // Errors found inside a file give its full path, whereas a missing file is reported by its
    // bare file name.
    EXPECT_NE(errors.find("from " + (folder / "broken.orx-gui").string() + "\n"), std::string::npos) << errors;
}

// The process-wide folder can be set once only, so one test covers it.
TEST_F(DefinitionFolder, TheDefaultFolderIsSetOnceAndLoadsFindTheirFileThere)
{
    Write("mixer.orx-gui", R"({ { type = "placeholder", id = "meter" } })");
    GUIDefinitionLoader::SetDefaultFolder("");
    GUIDefinitionLoader::SetDefaultFolder(folder.string());
    // A second folder is refused with a message that contains the refused path, and the first one
    // stays in force. The setting outlives this test while TearDown deletes the folder, so the
    // other tests here pass their folder explicitly or load from a string.
    const std::string errors = CapturedErrors([] { GUIDefinitionLoader::SetDefaultFolder("/elsewhere"); });
    EXPECT_NE(errors.find("/elsewhere"), std::string::npos);
    EXPECT_EQ(GUIDefinitionFolders::GetDefaultFolder(), folder.string());

    RecordingLoader loader;
    EXPECT_TRUE(loader.Load("mixer"));
    EXPECT_EQ(loader.Get("meter")->GetTypeName(), "placeholder");
}

} // namespace
} // namespace VoltariumGUI
