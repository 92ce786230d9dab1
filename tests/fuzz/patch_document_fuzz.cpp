// libFuzzer target for the patch reader: any bytes are read as patch text into a new document. Loading must never
// crash, hang or trip a sanitizer, and whatever loads without an error must save as text that loads again without
// a single message.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/document.h"
#include "engine/support/build_data_folders.h"
#include "engine/support/every_type_panels.h"

namespace
{

const Voltarium::Document::ProgramInfo kProgram{"Voltarium KX-4", 0x20002};

/** The framework's GUI side and the build tree's data folders for the real panels, once for the whole run (this
    thread is the message thread). */
void SetUpOnce()
{
    // Never shut down: at exit the framework's own statics may already be gone.
    static const auto* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    static const bool ready = [] {
        EngineTest::UseBuildDataFolders();
        EngineTest::RegisterStandInPanelsForEveryType();
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Voltarium::Document document(48000.0, text, nullptr, kProgram);
    if (document.HasErrors())
        return 0;

    const std::string saved = document.Serialize();
    Voltarium::Document reread(48000.0, saved, nullptr, kProgram);
    if (!reread.GetLoadMessages().empty())
    {
        std::fprintf(stderr, "A saved patch does not load cleanly: %d %s\n%s\n", reread.GetLoadMessages()[0].code,
                     reread.GetLoadMessages()[0].text.c_str(), saved.c_str());
        std::abort();
    }
    return 0;
}
